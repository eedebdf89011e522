// Text files on Windows: wide paths for names outside the ANSI code page, and the replace that
// must leave the old file whole when Windows refuses it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/textfile.h"
#include "platform/wide_win.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(Utf8ToWide(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(WindowsTextFile, NamesInAnyScriptAreReadAndReplaced) {
    TempDir dir;
    // Greek and CJK have no place in Windows-1251: only the wide calls reach such a file.
    const std::string path = dir.File("Отчет Ωμέγα 報告.log");
    WriteTextLinesAtomic(path, {"Дата=2005-01-01"});
    WriteTextLinesAtomic(path, {"Дата=2006-01-01", ""});
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadBytes(path), "\xC4\xE0\xF2\xE0=2006-01-01\r\n\r\n");
    EXPECT_EQ(ReadTextLines(path), (std::vector<std::string>{"Дата=2006-01-01", ""}));
    AppendText(path, "ещё\r\n");
    EXPECT_EQ(ReadTextLines(path).back(), "ещё");
    TruncateFile(path);
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(WindowsTextFile, ReplacingAFileThatIsOpenWithoutSharingFailsAndKeepsIt) {
    TempDir dir;
    const std::string path = dir.File("Kelvarnost.ini");
    WriteTextLinesAtomic(path, {"old"});
    {
        // Opened the way a Windows editor may hold it: no delete sharing, so no rename over it.
        HANDLE h = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_THROW(WriteTextLinesAtomic(path, {"new"}), TextFileError);
        ::CloseHandle(h);
    }
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_FALSE(FileExists(path + ".tmp"));
}
