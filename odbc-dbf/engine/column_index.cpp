#include "engine/column_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dbf::engine {

namespace {

// Inlined into the loop that fills the index, where a call per record was a third of the cost.
[[gnu::always_inline]] inline uint32_t PrintOf(const char* bytes, uint32_t width) {
    // A word at a time: a multiply per byte in a row would be the whole cost of a scan that
    // fills the index.
    uint64_t h = 0x9e3779b97f4a7c15ull;
    const auto mix = [&](uint64_t w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    };
    uint32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        mix(w);
    }
    if (i < width) {
        uint64_t w = 0;
        if (width >= 8) {
            std::memcpy(&w, bytes + width - 8, 8);  // the last eight bytes, the new ones high
            w >>= (8 - (width - i)) * 8;
        } else {
            for (uint32_t k = 0; k < width; ++k)
                w |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[k])) << (k * 8);
        }
        mix(w);
    }
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h >> 32);
}

}  // namespace

ColumnIndex::ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount, int parts)
    : offset_(offset),
      width_(width),
      shift_(
          static_cast<uint32_t>(16 - std::min(16, static_cast<int>(std::bit_width(recordCount))))),
      // Each part writes its own records' links as it adds them: no need to clear them first.
      next_(std::make_unique_for_overwrite<uint32_t[]>(recordCount)),
      checks_(std::make_unique_for_overwrite<uint16_t[]>(recordCount)),
      heads_(static_cast<size_t>(std::max(parts, 1))) {}

uint32_t ColumnIndex::Print(const char* bytes) const {
    return PrintOf(bytes, width_);
}

void ColumnIndex::AddRecords(int part, uint32_t first, uint32_t n, const char* records,
                             uint32_t length) {
    auto& heads = heads_.at(static_cast<size_t>(part));
    if (!heads) {
        // Made on the part's own thread, whose first touch of the pages is then in parallel.
        const size_t chains = size_t{1} << (16 - shift_);
        heads = std::make_unique_for_overwrite<uint32_t[]>(chains);
        std::fill_n(heads.get(), chains, kEnd);
    }
    // A chunk at a time, so that the members stay in registers.
    uint32_t* const chains = heads.get();
    uint32_t* const next = next_.get();
    uint16_t* const checks = checks_.get();
    const uint32_t shift = shift_;
    const char* column = records + offset_;
    for (uint32_t r = first; r < first + n; ++r, column += length) {
        const uint32_t print = PrintOf(column, width_);
        const uint32_t bucket = (print >> 16) >> shift;
        next[r] = chains[bucket];
        chains[bucket] = r;
        checks[r] = static_cast<uint16_t>(print);
    }
}

}  // namespace dbf::engine
