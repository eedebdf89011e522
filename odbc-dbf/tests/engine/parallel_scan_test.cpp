// A table large enough to be read in parts on several threads: the join with a kept journal,
// COUNT(*), the rows of a join and a single-table DELETE give what one thread in file order
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// 12,000 records of 770 bytes (9 MiB); record i holds its number and document i % 1500, and is
// deleted already when i % 11 == 0. The journal holds documents 0..999, the even ones old.
constexpr int kRecords = 12000, kDocs = 1500, kJournal = 1000;

std::string Doc(int d) {
    std::string id = std::to_string(d);
    return std::string(9 - id.size(), ' ') + id;
}
bool Gone(int i) {
    return i % 11 == 0;
}
bool JoinsOld(int i) {
    const int d = i % kDocs;
    return d < kJournal && d % 2 == 0;
}
bool OldItself(int i) {
    return i % 3 == 0;
}

struct BigBase {
    TempDir dir;
    BigBase() {
        std::vector<dbf::RecordDef> journal;
        for (int d = 0; d < kJournal; ++d)
            journal.push_back({{Doc(d), d % 2 == 0 ? "20040101" : "20060101"}});
        dbf::WriteTable(dir.File("1SJOURN.DBF"), {{"IDDOC", 'C', 9}, {"DATE", 'D', 8}}, journal);
        std::vector<dbf::RecordDef> big;
        const std::string pad(250, 'x');
        for (int i = 0; i < kRecords; ++i)
            big.push_back({{Doc(i % kDocs), OldItself(i) ? "20030101" : "20070101",
                            std::to_string(i), pad, pad, pad},
                           Gone(i)});
        dbf::WriteTable(dir.File("BIG.DBF"),
                        {{"IDDOC", 'C', 9},
                         {"DATE", 'D', 8},
                         {"N", 'N', 6},
                         {"B", 'C', 250},
                         {"C", 'C', 250},
                         {"D", 'C', 250}},
                        big);
        // Settled files, so that the journal's keys are kept and BIG is probed as it is read.
        Settle();
    }
};

const std::string kJoin =
    " FROM `1SJOURN` j, BIG b WHERE j.IDDOC = b.IDDOC AND j.DATE < {d '2005-01-01'}";

}  // namespace

TEST(ParallelScan, PartsGiveWhatOneThreadGives) {
    BigBase b;
    dbf::Database db(b.dir.Path());
    // The rows in the order of the journal's records, then of BIG's.
    std::string rows;
    int joined = 0;
    for (int d = 0; d < kJournal; ++d)
        for (int i = d; i < kRecords; i += kDocs)
            if (!Gone(i) && JoinsOld(i)) ++joined, rows += std::to_string(i) + ";";
    for (int pass = 0; pass < 2; ++pass) {  // the first keeps the journal's keys
        EXPECT_EQ(db.Execute("SELECT COUNT(*)" + kJoin).rows.rows.at(0).at(0).text,
                  std::to_string(joined));
        std::string got;
        for (const auto& row : db.Execute("SELECT b.N" + kJoin).rows.rows) got += row[0].text + ";";
        EXPECT_TRUE(got == rows) << "the join's rows differ or are out of file order";
    }

    EXPECT_EQ(db.Execute("DELETE b.*" + kJoin).rowsAffected, joined);
    std::string flags;
    for (int i = 0; i < kRecords; ++i) flags += Gone(i) || JoinsOld(i) ? '*' : ' ';
    EXPECT_TRUE(Flags(b.dir.File("BIG.DBF")) == flags);

    int64_t more = 0;
    for (int i = 0; i < kRecords; ++i)
        if (flags[i] == ' ' && OldItself(i)) flags[i] = '*', ++more;
    EXPECT_EQ(db.Execute("DELETE FROM BIG WHERE DATE < {d '2005-01-01'}").rowsAffected, more);
    EXPECT_TRUE(Flags(b.dir.File("BIG.DBF")) == flags);
}

// TOP n reads from a small first chunk on, each next one larger: whatever n and wherever the
// matching records lie, the rows are the first n a whole scan gives.
TEST(ParallelScan, TopTakesTheFirstRowsAcrossGrowingReads) {
    BigBase b;
    dbf::Database db(b.dir.Path());
    const std::string where = " N FROM BIG WHERE DATE < {d '2005-01-01'}";
    std::vector<std::string> all;
    for (const auto& row : db.Execute("SELECT" + where).rows.rows) all.push_back(row[0].text);
    ASSERT_EQ(all.size(), 3636u);
    EXPECT_EQ(db.Execute("SELECT COUNT(*) " + where.substr(3)).rows.rows.at(0).at(0).text, "3636");
    for (const size_t n : {1u, 31u, 33u, 500u, 3636u, 5000u}) {
        const auto rows = db.Execute("SELECT TOP " + std::to_string(n) + where).rows.rows;
        ASSERT_EQ(rows.size(), std::min(n, all.size())) << "TOP " << n;
        for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i][0].text, all[i]) << "TOP " << n;
    }
    // The only match is the last record but one, far past the first reads.
    const auto last = db.Execute("SELECT TOP 1 N FROM BIG WHERE N = 11998").rows.rows;
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0][0].text, "11998");
}

// BIG first: its keys are the ones read and kept, in parts; the pairs come in BIG's record order.
TEST(ParallelScan, KeysReadInPartsGiveWhatOneThreadGives) {
    BigBase b;
    dbf::Database db(b.dir.Path());
    const std::string join =
        " FROM BIG b, `1SJOURN` j WHERE b.IDDOC = j.IDDOC AND b.DATE < {d '2005-01-01'}";
    std::string rows;
    int joined = 0;
    for (int i = 0; i < kRecords; ++i)
        if (!Gone(i) && OldItself(i) && i % kDocs < kJournal)
            ++joined, rows += std::to_string(i) + ";";
    for (int pass = 0; pass < 2; ++pass) {  // the first reads BIG's keys, the second reuses them
        EXPECT_EQ(db.Execute("SELECT COUNT(*)" + join).rows.rows.at(0).at(0).text,
                  std::to_string(joined));
        std::string got;
        for (const auto& row : db.Execute("SELECT b.N" + join).rows.rows) got += row[0].text + ";";
        EXPECT_TRUE(got == rows) << "the join's rows differ or are out of file order";
    }
}

// Parts of several MiB each hand their finished stretches to the disk while they mark on: every
// flag lands, in the stretches handed on and at the parts' borders, and no other byte changes.
TEST(ParallelScan, MarksInLargePartsLandWhole) {
    for (const int parts : {2, 3}) {
        BigBase b;
        const std::string path = b.dir.File("BIG.DBF");
        std::string expected = ReadBytes(path);
        std::vector<uint32_t> marks;
        std::string flags = Flags(path);
        for (int i = 0; i < kRecords; ++i)
            if (!Gone(i) && (i % 7 != 0 || (i > 5000 && i < 5100)))
                marks.push_back(i), flags[i] = '*';
        const auto header = static_cast<size_t>(static_cast<unsigned char>(expected[8]) |
                                                static_cast<unsigned char>(expected[9]) << 8);
        {
            dbf::Table table(path, "BIG", dbf::Table::Access::Write);
            for (const uint32_t r : marks)
                expected[header + size_t{table.RecordLength()} * r] = '*';
            table.MarkDeleted(marks, parts);
        }
        const std::string after = ReadBytes(path);
        expected.replace(1, 3, after.substr(1, 3));  // the date of the change
        EXPECT_TRUE(Flags(path) == flags) << parts << " parts";
        EXPECT_TRUE(after == expected) << parts << " parts: a byte besides the flags changed";
    }
}
