// The application directory is the executable's, with a backslash.
#include <gtest/gtest.h>

#include "platform/app_dir.h"
#include "platform/textfile.h"

TEST(WindowsAppDir, IsTheFolderOfTheExecutable) {
    SetApplicationDirectory("");
    const std::string dir = ApplicationDirectory();
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_NE(dir[dir.size() - 2], '\\');
    EXPECT_TRUE(FileExists(dir + "platform-win-tests.exe")) << dir;
}
