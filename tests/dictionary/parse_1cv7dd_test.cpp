/*
 * Pins down how Parse_1Cv7DD turns T= and F= lines into DDTable records: which tables are kept,
 * how names and titles are split and trimmed, and what comes back when nothing is kept. Most tests
 * pass text to the fixture's Read, which encodes it, writes it to a scratch file and leaves the
 * parsed result in the shared tables member for the assertions. Tests that need a missing file,
 * raw bytes or a failing read call the parser directly.
 */
#include "dictionary/parse_1cv7dd.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/codepage.h"
#include "platform/textfile.h"
#include "tests/support/scratch_dir.h"

namespace {

class DictionaryTest : public ::testing::Test {
  protected:
    // Writes the lines as the base keeps them: Windows-1251, CR LF.
    void Read(const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the parser opens the file. Binary mode keeps each CR and LF as given.
        std::ofstream(path, std::ios::binary) << Utf8ToAnsi(text);
        tables = Parse_1Cv7DD(path);
    }
    void ExpectOneEmptyRecord() const {
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].Name, "");
        EXPECT_EQ(tables[0].Title, "");
        EXPECT_EQ(tables[0].Aux, 0);
        EXPECT_TRUE(tables[0].Fields.empty());
    }

    TempDir dir;
    // Has to stay below dir: members are initialised in declaration order and this one calls
    // dir.File.
    std::string path = dir.File("1Cv7.DD");
    std::vector<DDTable> tables;
};

}  // namespace

TEST_F(DictionaryTest, ExampleKeepsOnlyTheDocumentTable) {
    Read(
        "T=1SJOURN|Журнал\r\n"
        "F=IDDOC|Документ\r\n"
        "T=DH123    |Накладная    |DH123\r\n"
        "F=SP45  |Сумма\r\n"
        "F=SP46  |Склад\r\n"
        "T=SC12|Номенклатура\r\n"
        "F=SP7|Цена\r\n");
    ASSERT_EQ(tables.size(), 1u);
    const DDTable& t = tables[0];
    EXPECT_EQ(t.Name, "DH123");
    EXPECT_EQ(t.Title, "Накладная");
    EXPECT_EQ(t.DocKind, "");
    ASSERT_EQ(t.Fields.size(), 2u);
    EXPECT_EQ(t.Fields[0].Name, "SP45");
    EXPECT_EQ(t.Fields[0].Title, "Сумма");
    EXPECT_EQ(t.Fields[1].Name, "SP46");
    EXPECT_EQ(t.Fields[1].Title, "Склад");
}

TEST_F(DictionaryTest, NothingToStoreLeavesOneEmptyRecord) {
    tables = Parse_1Cv7DD(dir.File("missing.DD"));
    ExpectOneEmptyRecord();
    // In turn: an empty file, a field before any table, tables that are all skipped, and prefixes
    // in lower case, which do not count.
    for (const char* text : {"", "junk\r\nF=SP1|x\r\n", "T=1SCONST|a\r\nF=x\r\nT=SC1|b\r\n",
                             "t=DH1|lower case\r\nf=SP1|x\r\n"}) {
        Read(text);
        ExpectOneEmptyRecord();
    }
}

TEST_F(DictionaryTest, LineKindsAndSplitting) {
    Read(
        "F=SP0|before any table\r\n"
        "T=RG5\r"  // no bar; a lone CR ends the line
        "T=1SJOURN|skipped\n"
        "F=SP9|of a skipped table\r\n"
        "junk does not clear the skip mark\r\n"
        "F=SP8|still skipped\r\n"
        "T= RA7 | Движения |\r\n"
        "F=SP1\r\n"
        "F=|\r\n");
    // Only RG5 and RA7 survive. The fields after 1SJOURN must not land in RG5, the last table kept
    // before it.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].Name, "RG5");
    EXPECT_EQ(tables[0].Title, "");
    ASSERT_EQ(tables[0].Fields.size(), 1u);  // no field lines: one empty field
    EXPECT_EQ(tables[0].Fields[0].Name, "");

    const DDTable& ra = tables[1];
    EXPECT_EQ(ra.Name, "RA7");
    EXPECT_EQ(ra.Title, "Движения");
    // A field line without a bar is all name, and "F=|" still counts as a field, with an empty
    // name.
    ASSERT_EQ(ra.Fields.size(), 2u);
    EXPECT_EQ(ra.Fields[0].Name, "SP1");
    EXPECT_EQ(ra.Fields[1].Name, "");
}

TEST_F(DictionaryTest, EachReadStartsAfresh) {
    Read("T=DH1|a\r\nT=DH2|b\r\n");
    tables[0].DocKind = "  3S";
    Read("T=DT3|c\r\n");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].Name, "DT3");
    EXPECT_EQ(tables[0].DocKind, "");
}

TEST_F(DictionaryTest, JunkNeverBreaksTheReader) {
    // The explicit length 8 carries the bytes past the embedded NUL, where the literal would
    // otherwise end.
    std::string junk = std::string("T=DH\0\xFF|\x98", 8) + "\r\n";
    junk += "F=" + std::string(100000, '|') + "\r\n";
    junk += "T=" + std::string(300000, 'x');
    std::ofstream(path, std::ios::binary) << junk;
    tables = Parse_1Cv7DD(path);
    ASSERT_EQ(tables.size(), 2u);
    // Five bytes: D, H, NUL and the two UTF-8 bytes of я, which is 0xFF in Windows-1251. The title
    // byte 0x98 has no character there and becomes "?".
    EXPECT_EQ(tables[0].Name, std::string("DH\0я", 5));
    EXPECT_EQ(tables[0].Title, "?");
    EXPECT_EQ(tables[1].Name.size(), 300000u);
}

#ifndef _WIN32
TEST_F(DictionaryTest, ReadFailureRaises) {
    // This path opens but cannot be read from its start, so it raises, unlike a missing file,
    // which gives one empty record.
    EXPECT_THROW(tables = Parse_1Cv7DD("/proc/self/mem"), TextFileError);
}
#endif
