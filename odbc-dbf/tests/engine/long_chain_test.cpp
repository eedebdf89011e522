// WHERE clauses of tens of thousands of AND/OR terms, as a generated statement may have: they
// bind and run like short ones, without a stack that grows per term.
#include <gtest/gtest.h>

#include <string>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

TEST(LongChain, ThousandsOfTermsBindAndEvaluate) {
    TempDir dir;
    dbf::WriteTable(dir.File("T.DBF"), {{"ID", 'C', 6}, {"DATE", 'D', 8}},
                    {{{"1", "20040101"}}, {{"2", "20060101"}}, {{"3", "        "}}});
    dbf::Database db(dir.Path());
    const auto count = [&](const std::string& where) {
        return db.Execute("SELECT COUNT(*) FROM T WHERE " + where).rows.rows.at(0).at(0).text;
    };
    constexpr int kTerms = 60000;
    std::string ors, ands, mixed;
    for (int i = 0; i < kTerms; ++i) {
        const std::string id = "'" + std::to_string(1000 + i) + "'";
        ors += (i ? " OR ID = " : "ID = ") + id;
        ands += (i ? " AND ID <> " : "ID <> ") + id;
        mixed += (i ? " OR ID = " : "ID = ") + id + " AND DATE < {d '2005-01-01'}";
    }
    struct Case {
        std::string where;
        const char* count;
    };
    const Case cases[] = {
        {ors, "0"},
        {ors + " OR ID = '2'", "1"},
        {ands, "3"},
        {ands + " AND DATE < {d '2005-01-01'}", "1"},  // the blank date is unknown, not true
        {"NOT (" + ands + " AND ID = '3')", "2"},
        {mixed + " OR ID = '1' AND DATE < {d '2005-01-01'}", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(count(c.where), c.count) << c.where.substr(0, 80);
}
