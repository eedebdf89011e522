// Joins on text keys of every width around the packed key's word edges, the two sides of
// different widths: keys that differ in their first, middle or last byte, or only by trailing
// spaces, pair exactly as text equality without trailing spaces says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

std::string RightTrimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Texts of at most `width` bytes, padded to it, that differ from each other in one place.
std::vector<std::string> Keys(int width) {
    std::vector<std::string> keys;
    const std::string full(static_cast<size_t>(width), 'k');
    for (int at : {0, width / 2, width - 1}) {
        std::string k = full;
        k[static_cast<size_t>(at)] = 'z';
        keys.push_back(k);
    }
    keys.push_back(full);
    keys.push_back(full.substr(0, static_cast<size_t>(width - 1)) + " ");  // shorter by one
    keys.push_back("k" + std::string(static_cast<size_t>(width - 1), ' '));
    return keys;
}

}  // namespace

TEST(JoinKeys, TextKeysOfEveryWidthPairAsTrimmedEquality) {
    const int widths[] = {1, 7, 8, 9, 12, 13, 16, 17, 20};
    for (int wa : widths) {
        for (int wb : widths) {
            TempDir dir;
            const auto a = Keys(wa), b = Keys(wb);
            std::vector<dbf::RecordDef> ra, rb;
            for (const auto& k : a) ra.push_back({{k}});
            for (const auto& k : b) rb.push_back({{k}});
            dbf::WriteTable(dir.File("A.DBF"), {{"K", 'C', wa}}, ra, {2001, 2, 3});
            dbf::WriteTable(dir.File("B.DBF"), {{"K", 'C', wb}}, rb, {2001, 2, 3});
            int64_t expected = 0;
            for (const auto& x : a)
                for (const auto& y : b) expected += RightTrimmed(x) == RightTrimmed(y);
            dbf::Database db(dir.Path());
            const auto r = db.Execute("SELECT COUNT(*) FROM `A.DBF` a, `B.DBF` b WHERE a.K = b.K");
            ASSERT_EQ(r.rows.rows.size(), 1u);
            EXPECT_EQ(r.rows.rows[0][0].text, std::to_string(expected))
                << "widths " << wa << " and " << wb;
        }
    }
}
