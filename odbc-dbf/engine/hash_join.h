#pragma once
// The join keys of one side of a two-table statement, packed: one fixed-width key per record that
// passed the side's filters, and its record number. Nothing else of the records is kept.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/predicate.h"

namespace dbf::engine {

class KeyColumn {
  public:
    // Keys of `column` packed to `stride` bytes, a whole number of 8-byte words whose last four
    // bytes stay zero for the index (texts padded with spaces, so that trailing spaces do not
    // matter); `stride` is shared by both sides.
    KeyColumn(const BoundColumn& column, size_t stride)
        : column_(column),
          words_(stride / sizeof(uint64_t)),
          wordwise_(column.cls == ValueClass::Text && column.type != 'L' && column.width >= 8) {}
    static size_t StrideFor(const BoundColumn& a, const BoundColumn& b);

    // Appends the record's key; false (nothing appended) when the key is NULL.
    bool Add(uint32_t recno, const char* record);
    // Writes the record's key to `out` (Words() words); false when it is NULL.
    bool Make(const char* record, uint64_t* out) const {
        if (!wordwise_) return MakeOther(record, out);
        // Whole words, so that the hash reads back what was stored: bytes stored one by one over
        // a word stall the word's load until they land. The last part word is the field's last
        // eight bytes shifted down, which stay within the record.
        static_assert(std::endian::native == std::endian::little);
        constexpr uint64_t kSpaces = 0x2020202020202020ull;
        const char* src = record + column_.offset;
        const auto width = static_cast<size_t>(column_.width);
        const size_t full = width / 8, tail = width % 8;
        size_t i = 0;
        for (; i < full; ++i) std::memcpy(&out[i], src + i * 8, 8);
        if (tail != 0) {
            uint64_t last;
            std::memcpy(&last, src + width - 8, 8);
            out[i++] = (last >> ((8 - tail) * 8)) | (kSpaces << (tail * 8));
        }
        for (; i < words_; ++i) out[i] = kSpaces;
        out[words_ - 1] &= 0xFFFFFFFFull;
        return true;
    }
    // Room for `records` keys up front: the pages are taken only as keys fill them, and no
    // growth copies the keys held so far.
    void Reserve(size_t records) {
        keys_.reserve(records * words_);
        recnos_.reserve(records);
    }
    // Appends the keys of `other`, of the same column, after these.
    void Append(const KeyColumn& other) {
        keys_.insert(keys_.end(), other.keys_.begin(), other.keys_.end());
        recnos_.insert(recnos_.end(), other.recnos_.begin(), other.recnos_.end());
    }
    size_t Size() const { return recnos_.size(); }
    size_t Words() const { return words_; }
    const uint64_t* Key(size_t i) const { return keys_.data() + i * words_; }
    // Frees the keys once an index holds them; the record numbers stay.
    void DropKeys() {
        keys_ = {};
        dropped_ = true;
    }
    bool Dropped() const { return dropped_; }
    uint32_t Recno(size_t i) const { return recnos_[i]; }
    const std::vector<uint32_t>& Recnos() const { return recnos_; }
    // Whether the keys are stored texts (and so no key can be NULL).
    bool IsText() const { return column_.cls == ValueClass::Text && column_.type != 'L'; }
    // Whether every record given to Add() was added (no key can be NULL).
    bool NeverNull() const { return IsText(); }

  private:
    bool MakeOther(const char* record, uint64_t* out) const;

    BoundColumn column_;
    size_t words_;
    bool wordwise_;  // a text stored as is, at least a word wide
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> recnos_;
    bool dropped_ = false;
};

// An open-addressing index over the keys of one side; equal keys are chained. Each slot holds
// its key beside the chain's head, so that a probe reads one place.
class KeyIndex {
  public:
    explicit KeyIndex(const KeyColumn& build);
    // The chain of entries with `key` (Words() words): Head() is entry + 1 of its first, 0 when
    // none; Next() of entry + 1 gives the next one the same way.
    uint32_t Head(const uint64_t* key) const { return Head(key, Hash(key, words_)); }
    // The same in two steps, so that many probes can have their slots on the way at once.
    uint64_t HashOf(const uint64_t* key) const { return Hash(key, words_); }
    void Prefetch(uint64_t hash) const { __builtin_prefetch(slots_ + SlotOf(hash) * words_); }
    uint32_t Head(const uint64_t* key, uint64_t hash) const {
        return static_cast<uint32_t>(Slot(key, hash)[words_ - 1] >> 32);
    }
    uint32_t Next(uint32_t entry) const { return next_[entry - 1]; }

  private:
    static constexpr uint64_t kKeyBits = 0xFFFFFFFFull;  // of a key's last word

    const uint64_t* Slot(const uint64_t* key, uint64_t hash) const {
        switch (words_) {
            case 1:
                return Find<1>(key, hash);
            case 2:
                return Find<2>(key, hash);
            default:
                return Find<0>(key, hash);
        }
    }
    // The hash's high bits scaled to the capacity, which need not be a power of two.
    size_t SlotOf(uint64_t hash) const {
#ifdef __SIZEOF_INT128__
        return static_cast<size_t>((static_cast<unsigned __int128>(hash) * capacity_) >> 64);
#else
        // No 128-bit product (32-bit builds): the capacity fits in 32 bits, so the hash's high
        // half scaled by it does too.
        return static_cast<size_t>(((hash >> 32) * static_cast<uint64_t>(capacity_)) >> 32);
#endif
    }
    static uint64_t Hash(const uint64_t* key, size_t words) {
        // Each word folded in and mixed.
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (size_t i = 0; i < words; ++i) {
            h = (h ^ key[i]) * 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 29);
    }
    // W: the key's words when known at compile time, 0 for any. A slot is the key's words with
    // the chain's head in the last word's free high half (0: empty).
    template <size_t W>
    const uint64_t* Find(const uint64_t* key, uint64_t hash) const {
        const size_t words = W ? W : words_;
        size_t slot = SlotOf(hash);
        for (;;) {
            const uint64_t* s = slots_ + slot * words;
            const uint64_t last = s[words - 1];
            if ((last >> 32) == 0) return s;
            bool equal = (last & kKeyBits) == key[words - 1];
            for (size_t i = 0; i + 1 < words; ++i) equal &= s[i] == key[i];
            if (equal) return s;
            if (++slot == capacity_) slot = 0;
        }
    }

    // Probes land anywhere in the slots: on huge pages when large, a probe rarely needs a page
    // walk as well as its cache line.
    struct Free {
        void operator()(uint64_t* p) const { std::free(p); }
    };
    size_t words_;
    std::unique_ptr<uint64_t[], Free> slotMemory_;
    uint64_t* slots_ = nullptr;
    std::vector<uint32_t> next_;  // entry + 1 of the next equal key, 0 end
    size_t capacity_ = 0;
};

}  // namespace dbf::engine
