#include "engine/column_index.h"

namespace dbf::engine {

ColumnIndex::ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount)
    : offset_(offset), width_(width), next_(recordCount, 0) {
    // About four records a bucket: a lookup reads a few records, and the index stays small.
    size_t capacity = 16;
    while (capacity * 4 < recordCount) capacity <<= 1;
    heads_.assign(capacity, 0);
    mask_ = capacity - 1;
}

size_t ColumnIndex::Bucket(const char* bytes) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a, then mixed down to the low bits
    for (uint32_t i = 0; i < width_; ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h) & mask_;
}

}  // namespace dbf::engine
