// The generator others build their tests on: deterministic, and shaped as its header says.
#include "tools/demo_base/demo_base.h"

#include <gtest/gtest.h>

#include "odbc-dbf/tests/engine/engine_fixture.h"

using namespace enginetest;

// All three calls differ only in the seed: a and b take 5, c takes 6. Equality alone would also
// pass for a generator that ignores its seed, so the second expectation demands a difference.
TEST(DemoBase, SameSeedSameBytes) {
    TempDir a, b, c;
    demo::GenerateDemoBase(a.Path(), 5, 2);
    demo::GenerateDemoBase(b.Path(), 5, 2);
    demo::GenerateDemoBase(c.Path(), 6, 2);
    EXPECT_EQ(Snapshot(a.Path()), Snapshot(b.Path()));
    EXPECT_NE(Snapshot(a.Path()), Snapshot(c.Path()));
}

TEST(DemoBase, Layout) {
    TempDir dir;
    const auto s = demo::GenerateDemoBase(dir.Path(), 1, 2);
    EXPECT_EQ(s.records.at("1SJOURN"), 200);
    EXPECT_EQ(s.kinds.size(), 10u);
    EXPECT_EQ(s.kinds[4].code, "  3S");
    EXPECT_EQ(s.kinds[4].header, "DH136");
    int withoutLines = 0;
    // empty() adds 0 or 1, so the sum is the number of kinds whose lines is blank.
    for (const auto& k : s.kinds) withoutLines += k.lines.empty();
    EXPECT_EQ(withoutLines, 1);

    const std::string journal = ReadBytes(dir.File("1SJOURN.DBF"));
    EXPECT_EQ(journal[0], 0x03);
    // The cast is needed because char may be signed: 0xC9 would then read as -55 and never equal
    // 201. The 0x03 above is below 0x80 and needs none.
    EXPECT_EQ(static_cast<unsigned char>(journal[29]), 0xC9);
    dbf::Database db(dir.Path());
    const auto cols = db.Columns("1SJOURN");
    std::string layout;
    // One string checks names, types, widths and order at once; a character column IDDOC of width
    // 9 adds "IDDOC C9,".
    for (const auto& c : cols) layout += c.name + " " + c.type + std::to_string(c.width) + ",";
    EXPECT_EQ(layout,
              "IDJOURNAL N4,IDDOC C9,IDDOCDEF C4,APPCODE N2,DATE D8,TIME C6,DOCNO C10,"
              "CLOSED N1,");
    const auto first = db.Execute("SELECT TOP 1 IDDOC, IDDOCDEF FROM 1SJOURN");
    // Values are compared with their padding: 9 characters for IDDOC and 4 for IDDOCDEF, the
    // widths listed above.
    EXPECT_EQ(first.rows.rows[0][0].text, "     1   ");
    EXPECT_EQ(first.rows.rows[0][1].text, "   C");
    EXPECT_EQ(
        db.Execute("SELECT COUNT(*) FROM 1SCONST WHERE OBJID = '     0   '").rows.rows[0][0].text,
        "11");
    for (const auto& [table, n] : s.deleted) {
        if (table.rfind("SC", 0) != 0 && table != "1SCONST") {
            EXPECT_GT(n, 0) << table;
        }
    }

    // The dictionary: Windows-1251, CR LF, the tables the analysis reads.
    const std::string dd = ReadBytes(dir.File("1Cv7.DD"));
    EXPECT_NE(dd.find("T=1SJOURN   |\xC6\xF3\xF0\xED\xE0\xEB"), std::string::npos);  // Журнал
    EXPECT_NE(dd.find("\r\nT=DH136     |"), std::string::npos);
    EXPECT_NE(dd.find("\r\nF=SP1362    |"), std::string::npos);
    EXPECT_NE(dd.find("\r\nT=RA405     |"), std::string::npos);
    EXPECT_NE(dd.find("\r\nT=RG1520    |"), std::string::npos);
    EXPECT_NE(dd.find("\r\nT=SC84      |"), std::string::npos);
    EXPECT_EQ(dd.find("\nT=DT"), std::string::npos);
    size_t bare = 0;
    // An LF is bare at index 0 or after anything but a CR. Testing i == 0 first keeps dd[i - 1]
    // inside the string.
    for (size_t i = 0; i < dd.size(); ++i) bare += dd[i] == '\n' && (i == 0 || dd[i - 1] != '\r');
    EXPECT_EQ(bare, 0u);
}
