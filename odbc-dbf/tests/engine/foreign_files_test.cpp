// Tables written by other software (python3-dbf in dBASE III, FoxPro and Visual FoxPro form, in
// Windows-1251 and cp866, with memo files; a dBASE 7 file): read, matched and deleted from, and
// read back by python3-dbf and dbfread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// A Python script, started through the shell, writes the tables into a new folder for each test,
// and the tests compare what Database reads from them with fixed texts. Run returns the script's
// output, Tables adds the interpreter and script path, and Row flattens one result row into a line
// that is easy to compare. The delete test goes the other way too: after Database has marked rows,
// the script reads the same files and prints what it finds.
std::string Run(const std::string& command) {
    std::string out;
    // Error output is joined to the normal output, so a Python traceback breaks the comparison and
    // appears in the failure text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    // A script that fails silently would otherwise pass the check for empty output. The number is
    // the raw wait status, so on Linux exit code 1 shows as 256.
    if (status != 0) out += "\nexit status " + std::to_string(status);
    return out;
}

std::string Tables(const std::string& args) {
    return Run("/usr/bin/python3 " DBFODBC_PYTHON_TABLES " " + args);
}

// Trailing spaces are cut so that the padding of text fields stays out of the expected lines. NULL
// is spelled out to keep it apart from an empty value: "Smith|-7|NULL|F|" has a NULL date and an
// empty memo.
std::string Row(const dbf::ResultSet& rs, size_t row) {
    std::string out;
    for (const dbf::Cell& c : rs.rows.at(row)) {
        if (!out.empty()) out += "|";
        if (c.null) {
            out += "NULL";
            continue;
        }
        std::string t = c.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        out += t.size() > 100 ? "<long>" : t;  // the long memo is checked whole on its own
    }
    return out;
}

// The note has 40 * 16 = 640 characters, more than one 512-byte block of a dBASE III memo file
// even at one byte each. It ends in a space, so comparing the whole text also shows that the
// memo's end is not trimmed.
const std::string kNote = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "Длинная заметка ";
    return s;
}();

class ForeignFiles : public ::testing::Test {
  protected:
    // A fatal failure in SetUp skips the test body, so no test runs on tables that were only
    // partly written.
    void SetUp() override { ASSERT_EQ(Tables("write " + dir_.Path()), ""); }
    TempDir dir_;
};

}  // namespace

TEST_F(ForeignFiles, DbaseAndFoxProTablesReadWithTheirMemos) {
    dbf::Database db(dir_.Path());
    // Both code pages are held to the same expected texts, so the names must come out in the
    // encoding of this source whatever the file uses.
    for (const char* name : {"db3_1251", "db3_866", "fp_1251", "fp_866"}) {
        SCOPED_TRACE(name);
        const auto r = db.Execute(std::string("SELECT * FROM ") + name).rows;
        ASSERT_EQ(r.rows.size(), 3u);
        std::string kinds;
        for (const auto& c : r.columns) kinds += c.type;
        EXPECT_EQ(kinds, "CNDLM");
        EXPECT_EQ(r.columns[4].kind, dbf::FieldKind::Memo);
        EXPECT_EQ(Row(r, 0), "Петров|42|2004-05-01|T|<long>");
        EXPECT_EQ(r.rows[0][4].text, kNote);
        EXPECT_EQ(Row(r, 1), "Smith|-7|NULL|F|");
        EXPECT_EQ(Row(r, 2), "Иванов|5|2006-01-02|F|Коротко");
        // One row matches by name and another, Петров, by its true OK field, which gives 2. The
        // Cyrillic literal must match in either code page.
        EXPECT_EQ(db.Execute(std::string("SELECT COUNT(*) FROM ") + name +
                             " WHERE NAME = 'Иванов' OR OK = 1")
                      .rows.rows[0][0]
                      .text,
                  "2");
    }
}

TEST_F(ForeignFiles, VisualFoxProFieldsReadAsValues) {
    dbf::Database db(dir_.Path());
    for (const char* name : {"vfp_1251", "vfp_866"}) {
        SCOPED_TRACE(name);
        const auto r = db.Execute(std::string("SELECT * FROM ") + name).rows;
        ASSERT_EQ(r.rows.size(), 3u);
        std::vector<dbf::FieldKind> kinds;
        for (const auto& c : r.columns) kinds.push_back(c.kind);
        using K = dbf::FieldKind;
        EXPECT_EQ(kinds, (std::vector<K>{K::Text, K::Integer, K::Timestamp, K::Currency, K::Double,
                                         K::Memo, K::BinaryMemo}));
        // The explicit length 5 keeps the leading NUL of the binary memo; built from the bare
        // literal the string would be empty.
        EXPECT_EQ(Row(r, 0),
                  "Петров|42|2004-05-01 13:45:07|10.5000|5.25|<long>|" + std::string("\0\1bin", 5));
        EXPECT_EQ(r.rows[0][5].text, kNote);
        EXPECT_EQ(Row(r, 1), "Smith|-7|NULL|-1.7500|-0.875||");
        EXPECT_EQ(Row(r, 2), "Иванов|5|2004-05-01 13:45:07|1.2500|0.625|Коротко|");
    }
}

TEST_F(ForeignFiles, DbaseLevel7Reads) {
    dbf::Database db(dir_.Path());
    const auto r = db.Execute("SELECT * FROM db7_866").rows;
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(Row(r, 0), "Петров|42|2.5");
    EXPECT_EQ(Row(r, 1), "Smith|-7|-0.125");
    EXPECT_EQ(r.columns[1].kind, dbf::FieldKind::Integer);
    EXPECT_EQ(r.columns[2].kind, dbf::FieldKind::Double);
}

TEST_F(ForeignFiles, DbaseIVMemoReads) {
    dbf::Database db(dir_.Path());
    const auto r = db.Execute("SELECT * FROM db4_1251").rows;
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][1].text, kNote);
    // The missing memo is NULL here, while the dBASE III and FoxPro tables above give an empty
    // text for Smith.
    EXPECT_EQ(Row(r, 1), "Smith|NULL");
}

TEST_F(ForeignFiles, DeleteMarksOnlyTheRowsAndOtherReadersAgree) {
    dbf::Database db(dir_.Path());
    for (const char* name : {"db3_1251", "db3_866", "fp_1251", "fp_866", "vfp_1251", "vfp_866"}) {
        SCOPED_TRACE(name);
        const std::string table(name);
        // A name that begins with "db3" has its memos in a .dbt file, the others in an .fpt file.
        const std::string memo = dir_.File(table + (table.rfind("db3", 0) == 0 ? ".dbt" : ".fpt"));
        const std::string memoBefore = ReadBytes(memo);
        // ReadBytes returns an empty string for a file it cannot open, so without this check a
        // wrong memo path would make the later comparison pass.
        ASSERT_FALSE(memoBefore.empty());
        EXPECT_EQ(db.Execute("DELETE FROM " + table + " WHERE NAME = 'Петров' OR NAME = 'Smith'")
                      .rowsAffected,
                  2);
        // Rows already marked are skipped, so repeating part of the delete affects none.
        EXPECT_EQ(db.Execute("DELETE FROM " + table + " WHERE NAME = 'Петров'").rowsAffected, 0);
        EXPECT_EQ(ReadBytes(memo), memoBefore);
        // The script reads the files while the Database is still open, so the marks must have
        // reached them by the time Execute returns.
        EXPECT_EQ(Tables("read " + dir_.Path() + " " + table),
                  "dbf live=Иванов deleted=Петров,Smith\n"
                  "dbfread live=Иванов deleted=Петров,Smith\n");
        // The remaining row is now the first one returned, and its memo can still be reached.
        EXPECT_EQ(Row(db.Execute("SELECT NAME, NOTE FROM " + table).rows, 0), "Иванов|Коротко");
    }
}
