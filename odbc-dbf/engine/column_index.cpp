#include "engine/column_index.h"

#include <cstring>

namespace dbf::engine {

ColumnIndex::ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount)
    : offset_(offset),
      width_(width),
      count_(recordCount),
      // Every record's print is written as it is added: no need to clear them first.
      prints_(std::make_unique_for_overwrite<uint16_t[]>(recordCount)) {}

uint16_t ColumnIndex::Print(const char* bytes) const {
    // A word at a time: a multiply per byte in a row would be the whole cost of a scan that
    // fills the index.
    uint64_t h = 0x9e3779b97f4a7c15ull;
    const auto mix = [&](uint64_t w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    };
    uint32_t i = 0;
    for (; i + 8 <= width_; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        mix(w);
    }
    if (i < width_) {
        uint64_t w = 0;
        if (width_ >= 8) {
            std::memcpy(&w, bytes + width_ - 8, 8);  // the last eight bytes, the new ones high
            w >>= (8 - (width_ - i)) * 8;
        } else {
            for (uint32_t k = 0; k < width_; ++k)
                w |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[k])) << (k * 8);
        }
        mix(w);
    }
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return static_cast<uint16_t>(h >> 48);
}

}  // namespace dbf::engine
