// Which records a statement reaches, on small hand-made tables: the join with the journal, kept
// kinds, the cut-off day itself, blank dates, records already deleted, and how values compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

const std::string kCut = "2005-01-01";

std::string Id(int n) {
    return "     " + std::to_string(n) + "   ";
}

// The journal and one header table:
//   journal  0: doc 1 "  3S" 2004-12-31   1: doc 2 "  3S" 2005-01-01 (the cut-off day)
//            2: doc 3 "  3S" blank         3: doc 4 "   C" 2004-06-01, already deleted
//            4: doc 5 "   C" 2003-01-01    5,6: doc 6 "   C" 2004-01-01 and 2004-01-02 (twice)
//            7: doc 7 "   C" 2006-01-01
//   DH12     docs 1, 2, 3, 4, 5 (already deleted), 6, 7, 8 (no journal row)
struct JournalBase {
    TempDir dir;
    dbf::Database db{dir.Path()};
    JournalBase() {
        dbf::WriteTable(dir.File("1SJOURN.DBF"),
                        {{"IDDOC", 'C', 9}, {"IDDOCDEF", 'C', 4}, {"DATE", 'D', 8}},
                        {{{Id(1), "  3S", "20041231"}},
                         {{Id(2), "  3S", "20050101"}},
                         {{Id(3), "  3S", "        "}},
                         {{Id(4), "   C", "20040601"}, true},
                         {{Id(5), "   C", "20030101"}},
                         {{Id(6), "   C", "20040101"}},
                         {{Id(6), "   C", "20040102"}},
                         {{Id(7), "   C", "20060101"}}},
                        {2001, 2, 3});
        std::vector<dbf::RecordDef> heads;
        for (int i = 1; i <= 8; ++i) heads.push_back({{Id(i), std::to_string(i * 50)}, i == 5});
        dbf::WriteTable(dir.File("DH12.DBF"), {{"IDDOC", 'C', 9}, {"SP1", 'N', 10, 2}}, heads,
                        {2001, 2, 3});
    }
};

}  // namespace

TEST(DeleteSemantics, TwoTableDeletes) {
    struct Case {
        std::string sql;
        std::string table;
        int64_t count;
        std::string flags;
    };
    const std::string journalTarget =
        "DELETE `1SJOURN`.* FROM `1SJOURN.DBF` `1SJOURN`, `DH12.dbf` `DH12` WHERE "
        "`1SJOURN`.IDDOC =`DH12`.IDDOC AND ((`1SJOURN`.DATE<{d '2005-01-01'}))";
    const Case cases[] = {
        // Doc 1 only is old and live; doc 6 has two journal rows and is marked once.
        {HeaderStatement("DH12", kCut), "DH12.DBF", 2, "*   **  "},
        {MovementsStatement("DH12", "", kCut), "DH12.DBF", 2, "*   **  "},
        {MovementsStatement("DH12", KeptTerm("  3S"), kCut), "DH12.DBF", 1, "    **  "},
        {MovementsStatement("DH12", KeptTerm("  3S") + KeptTerm("   C"), kCut), "DH12.DBF", 0,
         "    *   "},
        // A kind kept without its leading spaces is a different kind.
        {MovementsStatement("DH12", KeptTerm("3S"), kCut), "DH12.DBF", 2, "*   **  "},
        {MovementsStatement("DH12", KeptTerm(""), kCut), "DH12.DBF", 2, "*   **  "},
        // The journal as the target: both of doc 6's rows go, doc 5 has no live header.
        {journalTarget, "1SJOURN.DBF", 3, "*  * ** "},
        {JournalStatement("", kCut), "1SJOURN.DBF", 4, "*  **** "},
        {JournalStatement(KeptTerm("  3S"), kCut), "1SJOURN.DBF", 3, "   **** "},
        {JournalStatement(KeptTerm("  3S") + KeptTerm("   C"), kCut), "1SJOURN.DBF", 0, "   *    "},
    };
    for (const auto& c : cases) {
        JournalBase b;
        EXPECT_EQ(b.db.Execute(c.sql).rowsAffected, c.count) << c.sql;
        EXPECT_EQ(Flags(b.dir.File(c.table)), c.flags) << c.sql;
    }
}

TEST(DeleteSemantics, ResidualTermsOnPairs) {
    JournalBase b;
    const std::string from = " FROM `1SJOURN.DBF` j, `DH12.dbf` h WHERE j.IDDOC = h.IDDOC AND ";
    // Old or large: docs 1, 5 is deleted, 6 (twice), 7 (SP1 350 > 300); 8 has no journal row.
    EXPECT_EQ(b.db.Execute("SELECT COUNT(*)" + from + "(j.DATE < {d '2005-01-01'} OR h.SP1 > 300)")
                  .rows.rows[0][0]
                  .text,
              "4");
    const auto rows = b.db.Execute("SELECT TOP 2 h.IDDOC, j.DATE" + from +
                                   "(j.DATE < {d '2005-01-01'} OR h.SP1 > 300)");
    ASSERT_EQ(rows.rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows.rows[0][0].text, Id(1));
    EXPECT_EQ(rows.rows.rows[1][1].text, "2004-01-01");
    EXPECT_EQ(b.db.Execute("DELETE h.*" + from + "(j.DATE < {d '2005-01-01'} OR h.SP1 > 300)")
                  .rowsAffected,
              3);
    EXPECT_EQ(Flags(b.dir.File("DH12.DBF")), "*   *** ");
    // Without an equality the tables pair up by the other terms.
    EXPECT_EQ(b.db.Execute("SELECT COUNT(*) FROM `1SJOURN.DBF` j, `DH12.dbf` h WHERE j.IDDOC < "
                           "h.IDDOC AND h.SP1 = 100")
                  .rows.rows[0][0]
                  .text,
              "1");
}

TEST(DeleteSemantics, MarksOnlyFlagsAndTheHeaderDate) {
    JournalBase b;
    const std::string path = b.dir.File("DH12.DBF");
    const std::string before = ReadBytes(path);
    ASSERT_EQ(b.db.Execute(HeaderStatement("DH12", kCut)).rowsAffected, 2);
    const std::string after = ReadBytes(path);
    ASSERT_EQ(before.size(), after.size());
    const size_t header = 32 + 2 * 32 + 1, length = 1 + 9 + 10;
    std::set<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.insert(i);
    std::set<size_t> allowed = {1, 2, 3, header + 0 * length, header + 5 * length};
    for (size_t i : changed) EXPECT_TRUE(allowed.count(i)) << "byte " << i << " changed";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(static_cast<unsigned char>(after[1]), local.tm_year % 256);
    EXPECT_EQ(static_cast<int>(after[2]), local.tm_mon + 1);
    EXPECT_EQ(static_cast<int>(after[3]), local.tm_mday);

    // A statement that marks nothing leaves the file as it was, date included.
    const std::string unchanged = ReadBytes(b.dir.File("1SJOURN.DBF"));
    EXPECT_EQ(b.db.Execute(JournalStatement("", "2000-01-01")).rowsAffected, 0);
    EXPECT_EQ(ReadBytes(b.dir.File("1SJOURN.DBF")), unchanged);

    // DELETE FROM without WHERE takes every live record.
    EXPECT_EQ(b.db.Execute("DELETE FROM dh12").rowsAffected, 5);
    EXPECT_EQ(Flags(path), "********");
}

TEST(DeleteSemantics, Comparisons) {
    TempDir dir;
    dbf::WriteTable(dir.File("T.DBF"),
                    {{"K", 'N', 2}, {"C", 'C', 5}, {"N", 'N', 7, 2}, {"D", 'D', 8}, {"L", 'L', 1}},
                    {{{"0", "  3S ", "10.00", "20050101", "T"}},
                     {{"1", "3S   ", "9.50", "        ", "F"}},
                     {{"2", "ab", "-1.00", "20041231", "?"}},
                     {{"3", "", "", "20050102", " "}},
                     {{"4", "ab", "1", "20000101", "T"}, true}});
    dbf::Database db(dir.Path());
    const std::pair<const char*, const char*> cases[] = {
        {"C = '  3S'", "0"},  // leading spaces count, trailing ones do not
        {"C = '3S'", "1"},
        {"C = '3S   '", "1"},
        {"C = ''", "3"},
        {"C < 'b'", "0123"},
        {"C >= 'ab'", "2"},
        {"N > 9.6", "0"},  // as numbers, not texts
        {"N = 10", "0"},
        {"N < -0.5", "2"},
        {"N <> 10", "12"},  // a blank number is NULL
        {"D < {d '2005-01-01'}", "2"},
        {"D <= {D '2005-01-01'}", "02"},
        {"NOT D < {d '2005-01-01'}", "03"},  // NOT of NULL is still not true
        {"D < {d '2005-01-01'} OR N = 10", "02"},
        {"NOT (D >= {d '2005-01-01'} AND N > 0)", "2"},
        {"L = 'T'", "0"},
        {"L <> 'T'", "1"},
        // Several <> on one text column are one test; padding, other terms between them, a
        // literal longer than the field and another column do not change what each means.
        {"C <> '3S' AND C <> 'ab'", "03"},
        {"C <> '3S   ' AND N > -5 AND C <> 'ab'", "0"},
        {"C <> '  3S' AND C <> '' AND K < 3", "12"},
        {"C <> '3S    x' AND C <> 'ab'", "013"},
        {"C <> 'ab' AND L <> 'T' AND C <> 'ab'", "1"},  // a blank logical is NULL
        {"C <> '3S' OR C <> '  3S'", "0123"},
        {"1 = 1", "0123"},
        {"1 = 2", ""},
        {"'a' = 'a  '", "0123"},
        {"t.K > 1 and not t.k > 2", "2"},
    };
    for (const auto& [cond, expected] : cases) {
        const auto r = db.Execute(std::string("SELECT K FROM T t WHERE ") + cond);
        std::string got;
        for (const auto& row : r.rows.rows) got += row[0].text;
        EXPECT_EQ(got, expected) << cond;
    }
}

TEST(DeleteSemantics, SelectShapes) {
    JournalBase b;
    const auto all = b.db.Execute("select * from `1sjourn`");
    ASSERT_EQ(all.rows.rows.size(), 7u);  // the deleted row is invisible
    ASSERT_EQ(all.rows.columns.size(), 3u);
    EXPECT_EQ(all.rows.columns[0].name, "IDDOC");
    EXPECT_EQ(all.rows.columns[2].type, 'D');
    EXPECT_EQ(all.rows.rows[0][0].text, Id(1));
    EXPECT_EQ(all.rows.rows[0][2].text, "2004-12-31");
    EXPECT_TRUE(all.rows.rows[2][2].null);

    const auto top = b.db.Execute(
        "SELECT TOP 3 h.*, j.IDDOCDEF FROM DH12.dbf h, `1SJOURN` j "
        "WHERE h.IDDOC = j.IDDOC");
    ASSERT_EQ(top.rows.rows.size(), 3u);
    ASSERT_EQ(top.rows.columns.size(), 3u);
    EXPECT_EQ(top.rows.rows[0][1].text, "50");
    EXPECT_EQ(top.rows.rows[2][2].text, "  3S");
    EXPECT_EQ(b.db.Execute("SELECT TOP 0 * FROM DH12").rows.rows.size(), 0u);
    EXPECT_EQ(b.db.Execute("SELECT COUNT(*) FROM DH12 WHERE SP1 > 100").rows.rows[0][0].text, "5");

    EXPECT_EQ(b.db.TableNames(), (std::vector<std::string>{"1SJOURN", "DH12"}));
    const auto cols = b.db.Columns("dh12.DBF");
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[1].name, "SP1");
    EXPECT_EQ(cols[1].width, 10);
    EXPECT_EQ(cols[1].decimals, 2);
    EXPECT_THROW(b.db.Columns("DH13"), dbf::Error);
}

// The journal's keys are kept between statements; a change to the file by anyone must show.
TEST(DeleteSemantics, KeptJournalKeysFollowTheFile) {
    JournalBase b;
    const std::string journal = b.dir.File("1SJOURN.DBF");
    Settle();
    const std::string count =
        "SELECT COUNT(*) FROM `1SJOURN.DBF` j, DH12 h WHERE j.IDDOC = h.IDDOC AND "
        "j.DATE < {d '2005-01-01'}";
    EXPECT_EQ(b.db.Execute(count).rows.rows[0][0].text, "3");  // docs 1 and 6 (twice)
    EXPECT_EQ(b.db.Execute(count).rows.rows[0][0].text, "3");

    dbf::Database other(b.dir.Path());
    ASSERT_EQ(other.Execute("DELETE FROM `1SJOURN` WHERE IDDOC = '     6'").rowsAffected, 2);
    EXPECT_EQ(b.db.Execute(count).rows.rows[0][0].text, "1");
    EXPECT_EQ(b.db.Execute(HeaderStatement("DH12", kCut)).rowsAffected, 1);
    b.db.SetKeyCache(false);
    EXPECT_EQ(b.db.Execute(count).rows.rows[0][0].text, "0");
}

TEST(DeleteSemantics, KeptIndexAnswersEqualitiesAndFollowsTheFile) {
    JournalBase b;
    const std::string journal = b.dir.File("1SJOURN.DBF");
    Settle();
    const auto dates = [](dbf::Database& db, const std::string& where) {
        std::string out;
        for (const auto& row : db.Execute("SELECT * FROM `1SJOURN` WHERE " + where).rows.rows)
            out += row[2].text + ";";
        return out;
    };
    struct Case {
        std::string where;
        std::string dates;  // of the rows, in file order
    };
    const Case cases[] = {
        {"iddoc='" + Id(6) + "'", "2004-01-01;2004-01-02;"},
        {"iddoc='     6'", "2004-01-01;2004-01-02;"},  // trailing spaces do not matter
        {"'     6' = iddoc AND DATE > {d '2004-01-01'}", "2004-01-02;"},
        {"iddoc='     4'", ""},  // deleted already
        {"iddoc='     9'", ""},
        {"iddoc='     66'", ""},
        {"iddoc='" + Id(3) + "'", ";"},  // the blank date
    };
    dbf::Database scanning(b.dir.Path());
    scanning.SetKeyCache(false);
    for (int pass = 0; pass < 2; ++pass)  // the first fills the index, the second uses it
        for (const auto& c : cases) {
            EXPECT_EQ(dates(b.db, c.where), c.dates) << c.where << " pass " << pass;
            EXPECT_EQ(dates(scanning, c.where), c.dates) << c.where;
        }
    EXPECT_EQ(b.db.Execute("SELECT TOP 1 * FROM `1SJOURN` WHERE iddoc='     6'").rows.rows.size(),
              1u);

    // Another writer gives record 7 (doc 7) the key of doc 6, in place, and deletes doc 6's first
    // row.
    std::string bytes = ReadBytes(journal);
    const size_t header = 32 + 3 * 32 + 1, length = 1 + 9 + 4 + 8;
    bytes.replace(header + 7 * length + 1, 9, Id(6));
    bytes[header + 5 * length] = '*';
    WriteBytes(journal, bytes);
    EXPECT_EQ(dates(b.db, cases[0].where), "2004-01-02;2006-01-01;");
    Settle();
    EXPECT_EQ(dates(b.db, cases[0].where), "2004-01-02;2006-01-01;");
    EXPECT_EQ(dates(b.db, cases[0].where), "2004-01-02;2006-01-01;");
}

// The kept index chains records by a short print of the text, which many texts share: 70,000
// distinct documents must collide, and each lookup still gives its own row alone. The table is
// large enough to be read in parts on several threads; a text in the first record and the last
// two gives the three rows, in record order.
TEST(DeleteSemantics, KeptIndexTellsApartTextsOfTheSamePrint) {
    TempDir dir;
    constexpr int kDocs = 70000;
    const auto id = [](int n) {
        const std::string digits = std::to_string(n);
        return std::string(6 - digits.size(), ' ') + digits + "   ";
    };
    const std::string pad(40, 'p');
    std::vector<dbf::RecordDef> journal;
    for (int n = 0; n < kDocs; ++n) journal.push_back({{id(n), std::to_string(n), pad}});
    for (int n = kDocs; n < kDocs + 2; ++n) journal.push_back({{id(0), std::to_string(n), pad}});
    dbf::WriteTable(dir.File("1SJOURN.DBF"), {{"IDDOC", 'C', 9}, {"N", 'N', 6}, {"P", 'C', 40}},
                    journal);
    Settle();
    dbf::Database db(dir.Path());
    for (int n = 0; n < kDocs; n += 37) {
        const auto rows = db.Execute(KindStatement(id(n))).rows.rows;
        std::string got;
        for (const auto& row : rows) got += row[1].text + ";";
        const std::string want = std::to_string(n) + ";";
        EXPECT_EQ(got, n == 0 ? want + std::to_string(kDocs) + ";" + std::to_string(kDocs + 1) + ";"
                              : want);
    }
}

// The journal's own DELETE after the joins: the records they kept for the journal's side with the
// same filters are the ones to mark, unless the file changed since; either way the flags are
// those a scan of the file gives.
TEST(DeleteSemantics, JournalDeleteAfterTheJoinsMarksWhatAScanWould) {
    struct Case {
        const char* what;
        std::string kept;  // the kept kinds' terms of the movements and the journal
        bool changed;      // another writer moves doc 7 before the cut-off in between
        std::string flags;
    };
    const Case cases[] = {
        {"as the joins left it", "", false, "*  **** "},
        {"kinds kept", KeptTerm("  3S"), false, "   **** "},
        {"changed since", "", true, "*  *****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalBase b;
        Settle();
        const std::string join = c.kept.empty() ? HeaderStatement("DH12", kCut)
                                                : MovementsStatement("DH12", c.kept, kCut);
        b.db.Execute(join);  // keeps the journal's side
        const std::string journal = b.dir.File("1SJOURN.DBF");
        if (c.changed) {
            std::string bytes = ReadBytes(journal);
            const size_t header = 32 + 3 * 32 + 1, length = 1 + 9 + 4 + 8;
            bytes.replace(header + 7 * length + 1 + 9 + 4, 8, "20040505");
            WriteBytes(journal, bytes);
        }
        const int64_t marked = b.db.Execute(JournalStatement(c.kept, kCut)).rowsAffected;
        EXPECT_EQ(Flags(journal), c.flags);
        // Record 3 was deleted before.
        EXPECT_EQ(marked, std::count(c.flags.begin(), c.flags.end(), '*') - 1);
    }
}
