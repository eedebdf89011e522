#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextFile, EveryKindOfLineEndEndsALine) {
    TempDir dir;
    const struct {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\xC4\xE0\xF2\xE0=1\r\n", {"Дата=1"}},
        {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File("in.txt"), c.bytes);
        EXPECT_EQ(ReadTextLines(dir.File("in.txt")), c.lines) << c.bytes;
    }
}

TEST(TextFile, WritesWindows1251WithCrLf) {
    TempDir dir;
    WriteTextLinesAtomic(dir.File("out.txt"), {"[ПАРАМЕТРЫ]", "DSN=Base1", ""});
    EXPECT_EQ(ReadBytes(dir.File("out.txt")),
              "[\xCF\xC0\xD0\xC0\xCC\xC5\xD2\xD0\xDB]\r\nDSN=Base1\r\n\r\n");
    WriteTextLinesAtomic(dir.File("out.txt"), {});
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt.tmp")));
}

TEST(TextFile, FailedReplacementLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("settings.ini");
    WriteBytes(path, "old\r\n");
    std::filesystem::create_directory(path + ".tmp");  // the temporary file cannot be created
    EXPECT_THROW(WriteTextLinesAtomic(path, {"new"}), TextFileError);
    EXPECT_EQ(ReadBytes(path), "old\r\n");

    std::filesystem::create_directory(dir.File("folder"));  // a file cannot replace a folder
    try {
        WriteTextLinesAtomic(dir.File("folder"), {"new"});
        FAIL() << "no error";
    } catch (const TextFileError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.File("folder")), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("folder.tmp")));
}

TEST(TextFile, AppendAndTruncate) {
    TempDir dir;
    const std::string path = dir.File("report.log");
    AppendText(path, "Отчет\r\n");
    AppendText(path, "x\r\n");
    EXPECT_EQ(ReadBytes(path), "\xCE\xF2\xF7\xE5\xF2\r\nx\r\n");
    TruncateFile(path);
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(TextFile, FailuresCarryTheirDescription) {
    TempDir dir;
    const std::string missing = dir.File("no/such/file.txt");
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists(dir.Path()));  // a folder is no file
    EXPECT_FALSE(FileExists(""));
    for (auto call : {+[](const std::string& p) { ReadTextLines(p); },
                      +[](const std::string& p) { AppendText(p, "x"); },
                      +[](const std::string& p) { TruncateFile(p); },
                      +[](const std::string& p) { WriteTextLinesAtomic(p, {"x"}); }}) {
        try {
            call(missing);
            ADD_FAILURE() << "no error";
        } catch (const TextFileError& e) {
            EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        }
    }
}

#ifndef _WIN32
TEST(TextFile, ReadErrorRaises) {
    // A regular file in /proc whose read fails with EIO.
    EXPECT_THROW(ReadTextLines("/proc/self/mem"), TextFileError);
}
#endif
