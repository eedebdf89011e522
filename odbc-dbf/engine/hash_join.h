#pragma once
// The join keys of one side of a two-table statement, packed: one fixed-width key per record that
// passed the side's filters, and its record number. Nothing else of the records is kept.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/predicate.h"

namespace dbf::engine {

class KeyColumn {
  public:
    // Keys of `column` packed to `stride` bytes (texts padded with spaces, so that trailing
    // spaces do not matter); `stride` is shared by both sides of the join.
    KeyColumn(const BoundColumn& column, size_t stride) : column_(column), stride_(stride) {}
    static size_t StrideFor(const BoundColumn& a, const BoundColumn& b);

    // Appends the record's key; false (nothing appended) when the key is NULL.
    bool Add(uint32_t recno, const char* record);
    size_t Size() const { return recnos_.size(); }
    std::string_view Key(size_t i) const { return {keys_.data() + i * stride_, stride_}; }
    uint32_t Recno(size_t i) const { return recnos_[i]; }

  private:
    BoundColumn column_;
    size_t stride_;
    std::string keys_;
    std::vector<uint32_t> recnos_;
};

// An open-addressing index over the keys of one side; equal keys are chained.
class KeyIndex {
  public:
    explicit KeyIndex(const KeyColumn& build);
    // Calls found(i) for every entry i of the build side whose key equals `key`.
    void ForEachMatch(std::string_view key, const std::function<void(size_t)>& found) const;
    bool Contains(std::string_view key) const;
    // The chain of entries with `key`: Head() is entry + 1 of its first, 0 when none; Next()
    // of entry + 1 gives the next one the same way.
    uint32_t Head(std::string_view key) const { return slots_[Find(key)]; }
    uint32_t Next(uint32_t entry) const { return next_[entry - 1]; }

  private:
    size_t Find(std::string_view key) const;  // slot index; slots_[slot] == 0 when absent
    const KeyColumn& build_;
    std::vector<uint32_t> slots_;  // entry + 1 of the chain's head, 0 empty
    std::vector<uint32_t> next_;   // entry + 1 of the next equal key, 0 end
    size_t mask_ = 0;
};

}  // namespace dbf::engine
