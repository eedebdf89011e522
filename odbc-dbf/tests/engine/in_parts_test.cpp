// Work split in parts: each range is run exactly once, whichever thread takes it, and a part's
// failure reaches the caller only after every part has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "dbf/parts.h"

namespace {

TEST(InParts, EveryItemOnceAcrossParts) {
    for (const int parts : {1, 2, 3, 8, 40}) {
        constexpr size_t kItems = 1000;
        std::vector<std::atomic<int>> seen(kItems);
        std::vector<std::atomic<int>> ran(static_cast<size_t>(parts));
        dbf::InParts(kItems, parts, [&](int part, size_t from, size_t to) {
            ++ran[static_cast<size_t>(part)];
            for (size_t i = from; i < to; ++i) ++seen[i];
        });
        for (size_t i = 0; i < kItems; ++i) ASSERT_EQ(seen[i].load(), 1) << parts << " parts";
        for (const auto& r : ran) ASSERT_EQ(r.load(), 1) << parts << " parts";
    }
}

TEST(InParts, AFailureWaitsForTheOtherParts) {
    std::atomic<int> ended{0};
    EXPECT_THROW(dbf::InParts(8, 8,
                              [&](int part, int, int) {
                                  if (part == 3) throw std::runtime_error("one range failed");
                                  ++ended;
                              }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 7);
}

TEST(InParts, NestedSplitsEnd) {
    std::atomic<int> inner{0};
    dbf::InParts(4, 4, [&](int, int, int) { dbf::InParts(4, 4, [&](int, int, int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 16);
}

}  // namespace
