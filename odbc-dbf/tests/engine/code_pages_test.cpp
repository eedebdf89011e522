// Each table's text is read and matched in its own code page: the language driver byte, or the
// connection's CodePage for files that name none (or for all, when forced).
#include <gtest/gtest.h>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// "Петров" in the two Cyrillic code pages.
constexpr char kPetrov1251[] = "\xCF\xE5\xF2\xF0\xEE\xE2";
constexpr char kPetrov866[] = "\x8F\xA5\xE2\xE0\xAE\xA2";

void WritePeople(const std::string& path, const std::string& petrov, unsigned char languageDriver) {
    dbf::WriteTable(path, {{"NAME", 'C', 10}, {"N", 'N', 2}},
                    {{{petrov, "1"}}, {{"Smith", "2"}}, {{petrov, "3"}, true}}, {2004, 5, 1});
    std::string bytes = ReadBytes(path);
    bytes[29] = static_cast<char>(languageDriver);
    WriteBytes(path, bytes);
}

}  // namespace

TEST(CodePages, TextIsUtf8WhateverTheFilesCodePage) {
    struct Case {
        const char* stored;
        unsigned char languageDriver;
        dbf::CodePageSetting setting;
        const char* shown;  // the first name as the engine returns it
    };
    const dbf::CodePageSetting none;
    const Case cases[] = {
        {kPetrov1251, 0xC9, none, "Петров"},
        {kPetrov866, 0x26, none, "Петров"},
        {kPetrov866, 0x65, none, "Петров"},
        {kPetrov1251, 0x00, none, "Петров"},  // no code page named: Windows-1251
        {kPetrov866, 0x00, dbf::CodePageSetting::Parse("866"), "Петров"},
        {kPetrov866, 0xC9, dbf::CodePageSetting::Parse("force:cp866"), "Петров"},
        {kPetrov866, 0x65, dbf::CodePageSetting::Parse("1251"), "Петров"},  // the file's own wins
        {kPetrov1251, 0xC9, dbf::CodePageSetting::Parse("FORCE:1252"),
         "\xC3\x8F\xC3\xA5\xC3\xB2"
         "\xC3\xB0\xC3\xAE\xC3\xA2"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WritePeople(dir.File("P.DBF"), c.stored, c.languageDriver);
        dbf::Database db(dir.Path(), c.setting);
        const std::string label = std::to_string(c.languageDriver) + " " + c.setting.codePage;
        const auto all = db.Execute("SELECT NAME FROM P");
        ASSERT_EQ(all.rows.rows.size(), 2u) << label;
        EXPECT_EQ(all.rows.rows[0][0].text, std::string(c.shown) + "    ") << label;
        // The literal is written in the table's code page, so it matches what is stored; the
        // deleted record stays out.
        const auto count = [&](const std::string& where) {
            return db.Execute("SELECT COUNT(*) FROM P WHERE " + where).rows.rows[0][0].text;
        };
        EXPECT_EQ(count("NAME = '" + std::string(c.shown) + "'"), "1") << label;
        EXPECT_EQ(count("NAME <> '" + std::string(c.shown) + "'"), "1") << label;
        EXPECT_EQ(count("NAME = 'Smith'"), "1") << label;
    }
}

TEST(CodePages, TextTheTablesCodePageCannotHoldMatchesNothing) {
    TempDir dir;
    WritePeople(dir.File("P.DBF"), kPetrov1251, 0xC9);
    dbf::Database db(dir.Path());
    const auto count = [&](const std::string& where) {
        return db.Execute("SELECT COUNT(*) FROM P WHERE " + where).rows.rows[0][0].text;
    };
    EXPECT_EQ(count("NAME = '東京'"), "0");
    EXPECT_EQ(count("NAME <> '東京'"), "2");
    try {
        db.Execute("SELECT * FROM P WHERE NAME < '東京'");
        ADD_FAILURE() << "an order with an unwritable text";
    } catch (const dbf::Error& e) {
        EXPECT_EQ(e.sqlstate(), "22018") << e.what();
    }
}

TEST(CodePages, UnknownCodePageSettingIsRefused) {
    EXPECT_THROW(dbf::CodePageSetting::Parse("no-such-page"), dbf::Error);
    EXPECT_THROW(dbf::CodePageSetting::Parse("force:"), dbf::Error);
    EXPECT_EQ(dbf::CodePageSetting::Parse(" 866 ").codePage, "CP866");
}
