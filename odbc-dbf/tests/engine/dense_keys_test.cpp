// The bit set of a join side's keys: taken only where the keys number densely, it holds exactly
// the side's keys, so that a probe of any other text (a byte never seen at its place, a byte
// where every key has the same one, trailing spaces aside) is no member; and a DELETE through it
// marks what equality says, streamed or not.
#include "engine/dense_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;
using dbf::engine::BoundColumn;
using dbf::engine::DenseKeys;
using dbf::engine::KeyColumn;

namespace {

// A document id as the base keeps it: six base-36 digits right-aligned, then three spaces.
std::string Id(unsigned n) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string digits;
    do digits.insert(digits.begin(), kDigits[n % 36]), n /= 36;
    while (n != 0);
    return std::string(6 - digits.size(), ' ') + digits + "   ";
}

std::string RightTrimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

KeyColumn Keys(const std::vector<std::string>& texts, int width) {
    BoundColumn column;
    column.width = width;
    KeyColumn keys(column, KeyColumn::StrideFor(column, column));
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string record = texts[i];
        record.resize(static_cast<size_t>(width), ' ');
        keys.Add(static_cast<uint32_t>(i), record.data());
    }
    return keys;
}

// The packed key's answer; the field read in place, where the set allows it, gives the same.
bool Contains(const DenseKeys& set, const std::string& text, int width) {
    const KeyColumn probe = Keys({text}, width);
    const bool packed = set.Contains(probe.Key(0));
    if (const auto inPlace = set.ForText(static_cast<size_t>(width))) {
        std::string field = text;
        field.resize(static_cast<size_t>(width), ' ');
        EXPECT_EQ(set.ContainsText(*inPlace, field.data()), packed) << "[" << text << "] in place";
    }
    return packed;
}

}  // namespace

TEST(DenseKeys, HoldsExactlyTheKeysOfTheSide) {
    std::vector<std::string> ids;
    for (unsigned n = 0; n < 5000; n += 2) ids.push_back(Id(n * 7 + 100));
    const auto set = DenseKeys::Build(Keys(ids, 9));
    ASSERT_NE(set, nullptr) << "document ids are dense enough for a bit set";
    EXPECT_TRUE(set->Unique());
    const std::set<std::string> members(ids.begin(), ids.end());
    for (unsigned n = 0; n < 40000; ++n) {
        const std::string id = Id(n);
        EXPECT_EQ(Contains(*set, id, 9), members.count(id) == 1) << "[" << id << "]";
    }
    struct Case {
        const char* what;
        std::string text;
        bool member;
    };
    const std::string some = ids[10];
    const Case cases[] = {
        {"a member", some, true},
        {"a byte no key has at a varying place", some.substr(0, 5) + "a" + some.substr(6), false},
        {"such a byte at every varying place", some.substr(0, 3) + "aaa" + some.substr(6), false},
        {"a byte where every key has a space", "x" + some.substr(1), false},
        {"in the trailing spaces", some.substr(0, 8) + "Z", false},
        {"trailing spaces cut", RightTrimmed(some), true},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Contains(*set, c.text, 9), c.member) << c.what;
    // Probed from a wider column: past the side's own width only spaces match.
    EXPECT_TRUE(Contains(*set, some, 12));
    EXPECT_FALSE(Contains(*set, some + "  x", 12));
    EXPECT_TRUE(set->ForText(9) && set->ForText(12));
    // In place only when the field holds the whole key: not too narrow or too wide to read in
    // two words, and not where a key has more than spaces past it.
    EXPECT_FALSE(set->ForText(7) || set->ForText(17));
    const auto longer = DenseKeys::Build(Keys({Id(1) + " A", Id(2) + " B"}, 12));
    ASSERT_NE(longer, nullptr);
    EXPECT_FALSE(longer->ForText(9));
    EXPECT_TRUE(longer->ForText(12));
    EXPECT_FALSE(Contains(*longer, Id(1), 12));
    EXPECT_TRUE(Contains(*longer, Id(2) + " B", 12));
}

TEST(DenseKeys, RefusesSparseKeysAndTellsRepeats) {
    std::mt19937 rng(7);
    std::vector<std::string> sparse;
    for (int i = 0; i < 2000; ++i) {
        std::string k(12, ' ');
        for (char& ch : k) ch = static_cast<char>('A' + rng() % 26);
        sparse.push_back(k);
    }
    EXPECT_EQ(DenseKeys::Build(Keys(sparse, 12)), nullptr);

    const auto repeated = DenseKeys::Build(Keys({Id(1), Id(2), Id(1)}, 9));
    ASSERT_NE(repeated, nullptr);
    EXPECT_FALSE(repeated->Unique());
    const auto single = DenseKeys::Build(Keys({Id(42)}, 9));
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(Contains(*single, Id(42), 9));
    EXPECT_FALSE(Contains(*single, Id(43), 9));
}

// Through SQL, with the journal's keys dense or sparse, repeated or not, read with the lines
// (files just written) or kept and probed as the lines are read (files settled).
TEST(DenseKeys, DeleteAndCountAgreeWithEquality) {
    for (const bool sparse : {false, true}) {
        for (const bool settled : {false, true}) {
            SCOPED_TRACE(std::string(sparse ? "sparse" : "dense") +
                         (settled ? ", kept" : ", read with the lines"));
            TempDir dir;
            std::mt19937 rng(11);
            const auto key = [&](unsigned n) {
                if (!sparse) return Id(n);
                std::mt19937 r(n);
                std::string k(9, ' ');
                for (char& ch : k) ch = static_cast<char>('0' + r() % 75);
                return k;
            };
            std::vector<dbf::RecordDef> journal;
            std::vector<std::string> old;
            for (unsigned n = 0; n < 300; ++n) {
                const bool isOld = n % 3 != 0;
                journal.push_back({{key(n), isOld ? "20040101" : "20060101"}});
                if (isOld) old.push_back(key(n));
            }
            journal.push_back({{key(5), "20040101"}});  // a document listed twice
            old.push_back(key(5));
            dbf::WriteTable(dir.File("1SJOURN.DBF"), {{"IDDOC", 'C', 9}, {"DATE", 'D', 8}},
                            journal);
            std::vector<dbf::RecordDef> lines;
            std::string expected;
            int64_t pairs = 0;
            for (unsigned i = 0; i < 2000; ++i) {
                std::string k = key(rng() % 400);
                if (i % 17 == 0) k[5] = 'a';  // a byte no id has
                lines.push_back({{k}});
                int64_t n = 0;
                for (const auto& o : old) n += RightTrimmed(o) == RightTrimmed(k);
                pairs += n;
                expected += n > 0 ? '*' : ' ';
            }
            dbf::WriteTable(dir.File("DT1.DBF"), {{"IDDOC", 'C', 9}}, lines);
            if (settled) Settle();
            dbf::Database db(dir.Path());
            const std::string join =
                " FROM `1SJOURN` j, DT1 t WHERE j.IDDOC = t.IDDOC AND j.DATE < {d '2005-01-01'}";
            EXPECT_EQ(db.Execute("SELECT COUNT(*)" + join).rows.rows.at(0).at(0).text,
                      std::to_string(pairs));
            const auto marked = std::count(expected.begin(), expected.end(), '*');
            EXPECT_EQ(db.Execute("DELETE t.*" + join).rowsAffected, marked);
            EXPECT_TRUE(Flags(dir.File("DT1.DBF")) == expected);
        }
    }
}
