#pragma once
// The keys of one join side as a bit set, when they fit one densely: each byte of the packed key
// takes few values across the side (document ids are a few base-36 digits among fixed spaces), so
// the bytes read as the digits of a mixed-radix number that numbers the bits. A probe is then a
// few table look-ups and one bit that stays in the cache, where a hash probe misses it. Only for
// membership: which keys repeat is not kept, only whether any does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/hash_join.h"

namespace dbf::engine {

class DenseKeys {
  public:
    // The set of the column's keys, or null when they would not fit a small dense set.
    static std::unique_ptr<DenseKeys> Build(const KeyColumn& keys);

    // Whether `key` (packed as the column's keys, Words() words) is one of the set's.
    bool Contains(const uint64_t* key) const {
        for (size_t w = 0; w < words_; ++w)
            if ((key[w] & fixedMask_[w]) != fixedBytes_[w]) return false;
        return HasNumberOf(reinterpret_cast<const unsigned char*>(key));
    }
    // How to test a text field of some width in place, without packing its key: its first and
    // last eight bytes against the bytes every key has alike there.
    struct TextProbe {
        size_t width = 0;
        uint64_t headMask = 0, headBytes = 0, tailMask = 0, tailBytes = 0;
    };
    // Set when every key is a text of at most two words' bytes past which all are spaces, so that
    // a field of `width` bytes (8 or more) holds the whole of its key.
    std::optional<TextProbe> ForText(size_t width) const;
    // Contains() of the field's key, its bytes read where they are.
    bool ContainsText(const TextProbe& probe, const char* field) const {
        uint64_t head, tail;
        std::memcpy(&head, field, sizeof head);
        std::memcpy(&tail, field + probe.width - sizeof tail, sizeof tail);
        if ((head & probe.headMask) != probe.headBytes ||
            (tail & probe.tailMask) != probe.tailBytes)
            return false;
        return HasNumberOf(reinterpret_cast<const unsigned char*>(field));
    }
    // No key appears twice: a count of matching probes is then a count of pairs.
    bool Unique() const { return unique_; }

  private:
    // Numbers and words in 32 bits: a 32-bit build then tests a key with plain adds and one
    // shift, where 64-bit ones take pairs of instructions and a register pair each.
    static constexpr uint32_t kMaxBits = uint32_t{1} << 27;  // sits in the caches beside a scan
    // A byte no key has there: never a member. Any sum holding one is kMaxBits or more, and even
    // kMaxDigits of them stay below 2^32.
    static constexpr uint32_t kAbsent = kMaxBits;
    static constexpr size_t kMaxDigits = 24;
    static_assert(uint64_t{kAbsent} * (kMaxDigits + 1) <= UINT32_MAX);
    struct Digit {
        size_t at = 0;        // byte of the packed key
        uint32_t value[256];  // the byte's digit times its place value, or kAbsent
    };
    // The number the digits make of the key's bytes.
    uint32_t NumberOf(const unsigned char* bytes) const {
        uint32_t number = 0;
        for (const Digit& d : digits_) number += d.value[bytes[d.at]];
        return number;
    }
    // Whether that number is a member; the bytes every key has alike tested already.
    bool HasNumberOf(const unsigned char* bytes) const {
        const uint32_t number = NumberOf(bytes);
        return number < bits_ && ((set_[number / 32] >> (number % 32)) & 1u) != 0;
    }

    size_t words_ = 0;
    std::vector<uint64_t> fixedMask_;   // per word: the bytes every key has alike
    std::vector<uint64_t> fixedBytes_;  // and what they hold
    std::vector<Digit> digits_;
    uint32_t bits_ = 0;  // the product of the digits' radixes
    std::vector<uint32_t> set_;
    bool unique_ = true;
};

}  // namespace dbf::engine
