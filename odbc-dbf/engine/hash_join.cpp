#include "engine/hash_join.h"

#include <algorithm>
#include <cstring>

namespace dbf::engine {

namespace {

uint64_t Hash(std::string_view key) {
    // FNV-1a, then a final mix so that the low bits index well.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

}  // namespace

size_t KeyColumn::StrideFor(const BoundColumn& a, const BoundColumn& b) {
    switch (a.cls) {
        case ValueClass::Number:
            return sizeof(double);
        case ValueClass::Date:
            return sizeof(int32_t);
        case ValueClass::Text:
            return static_cast<size_t>(std::max(a.width, b.width));
    }
    return 0;
}

bool KeyColumn::Add(uint32_t recno, const char* record) {
    FieldValue v;
    if (!ReadValue(column_, record, v)) return false;
    const size_t at = keys_.size();
    keys_.resize(at + stride_, ' ');
    char* out = keys_.data() + at;
    switch (column_.cls) {
        case ValueClass::Number:
            std::memcpy(out, &v.number, sizeof v.number);
            break;
        case ValueClass::Date:
            std::memcpy(out, &v.date, sizeof v.date);
            break;
        case ValueClass::Text:
            std::memcpy(out, v.text.data(), v.text.size());
            break;
    }
    recnos_.push_back(recno);
    return true;
}

KeyIndex::KeyIndex(const KeyColumn& build) : build_(build), next_(build.Size(), 0) {
    size_t capacity = 16;
    while (capacity < build.Size() * 2) capacity <<= 1;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (size_t i = 0; i < build.Size(); ++i) {
        const size_t slot = Find(build.Key(i));
        next_[i] = slots_[slot];
        slots_[slot] = static_cast<uint32_t>(i + 1);
    }
}

size_t KeyIndex::Find(std::string_view key) const {
    size_t slot = Hash(key) & mask_;
    while (slots_[slot] != 0 && build_.Key(slots_[slot] - 1) != key) slot = (slot + 1) & mask_;
    return slot;
}

void KeyIndex::ForEachMatch(std::string_view key, const std::function<void(size_t)>& found) const {
    for (uint32_t e = slots_[Find(key)]; e != 0; e = next_[e - 1]) found(e - 1);
}

bool KeyIndex::Contains(std::string_view key) const {
    return slots_[Find(key)] != 0;
}

}  // namespace dbf::engine
