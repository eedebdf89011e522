#include "engine/column_index.h"

#include <cstring>

namespace dbf::engine {

ColumnIndex::ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount)
    : offset_(offset),
      width_(width),
      count_(recordCount),
      // Every record's print is written as it is added: no need to clear them first.
      prints_(std::make_unique_for_overwrite<uint16_t[]>(recordCount)) {}

namespace {

// Inlined into the loop that fills the index, where a call per record was a third of the cost.
[[gnu::always_inline]] inline uint16_t PrintOf(const char* bytes, uint32_t width) {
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
    return static_cast<uint16_t>(h >> 48);
}

}  // namespace

uint16_t ColumnIndex::Print(const char* bytes) const {
    return PrintOf(bytes, width_);
}

void ColumnIndex::AddRecords(uint32_t first, uint32_t n, const char* records, uint32_t length) {
    // A chunk at a time, so that the members stay in registers.
    uint16_t* out = prints_.get() + first;
    const char* column = records + offset_;
    for (uint32_t i = 0; i < n; ++i, column += length) out[i] = PrintOf(column, width_);
}

void ColumnIndex::Group() {
    // A counting sort: stable, so each print's records stay in record order.
    starts_ = std::make_unique<uint32_t[]>(kPrints + 1);
    for (uint32_t r = 0; r < count_; ++r) ++starts_[prints_[r] + 1u];
    for (uint32_t p = 0; p < kPrints; ++p) starts_[p + 1] += starts_[p];
    // Each print's start serves as its cursor, which ends at the next print's start: shifted
    // back by one, no copy of the starts is needed.
    recnos_ = std::make_unique_for_overwrite<uint32_t[]>(count_);
    for (uint32_t r = 0; r < count_; ++r) recnos_[starts_[prints_[r]]++] = r;
    std::memmove(starts_.get() + 1, starts_.get(), kPrints * sizeof(uint32_t));
    starts_[0] = 0;
    prints_.reset();
}

}  // namespace dbf::engine
