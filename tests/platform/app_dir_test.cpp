/*
 * Checks which folder the program uses for its own files and that the path ends in exactly one
 * separator. One test switches the global setting between a given directory and the computed one;
 * the other passes executable folders straight to ApplicationDirectoryFor, with the user's
 * configuration folder redirected to a scratch one.
 */
#include "platform/app_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch_dir.h"

#ifndef _WIN32
#include "platform/app_dir_posix.h"
#endif

TEST(AppDir, EndsInOneSeparator) {
    const std::string sep(1, PathSeparator());
    SetApplicationDirectory("");
    const std::string computed = ApplicationDirectory();
    ASSERT_FALSE(computed.empty());
    EXPECT_EQ(computed.back(), PathSeparator());
    EXPECT_NE(computed.substr(computed.size() - 2), sep + sep);
    EXPECT_TRUE(std::filesystem::is_directory(computed));

    SetApplicationDirectory("base");
    EXPECT_EQ(ApplicationDirectory(), "base" + sep);
    SetApplicationDirectory("base" + sep);
    EXPECT_EQ(ApplicationDirectory(), "base" + sep);
    SetApplicationDirectory("");
    EXPECT_EQ(ApplicationDirectory(), computed);
}

#ifndef _WIN32
TEST(AppDir, NotWritableExecutableDirectoryFallsBackToUserConfig) {
    TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // only tells an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);

    EXPECT_EQ(ApplicationDirectoryFor(dir.Path()), dir.Path() + "/");
    EXPECT_EQ(ApplicationDirectoryFor("/"), "/");  // the root keeps its one separator
    const std::string fallback = ApplicationDirectoryFor(dir.File("missing"));
    EXPECT_EQ(fallback, dir.Path() + "/Kelvarnost/");
    EXPECT_TRUE(std::filesystem::is_directory(fallback));
    EXPECT_EQ(ApplicationDirectoryFor("/usr/bin"), fallback);  // installed, whoever runs it

    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif
