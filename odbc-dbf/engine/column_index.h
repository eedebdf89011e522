#pragma once
// Record numbers of a table by the stored bytes of one text column, hashed: a lookup names the
// few records whose column may hold a given text, each to be read and tested. Four bytes per
// record and a quarter of that for the buckets; the texts themselves stay in the file.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dbf::engine {

class ColumnIndex {
  public:
    ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount);
    void Add(uint32_t recno, const char* record) {
        uint32_t& head = heads_[Bucket(record + offset_)];
        next_[recno] = head;
        head = recno + 1;
    }
    // Calls visit(recno) for every record added whose column may hold `stored` (the column's
    // width in bytes, padded with spaces), latest first.
    template <class Visit>
    void ForEachCandidate(std::string_view stored, Visit&& visit) const {
        for (uint32_t r = heads_[Bucket(stored.data())]; r != 0; r = next_[r - 1]) visit(r - 1);
    }
    uint32_t Offset() const { return offset_; }
    uint32_t Width() const { return width_; }

  private:
    size_t Bucket(const char* bytes) const;
    uint32_t offset_, width_;
    std::vector<uint32_t> heads_;  // recno + 1 of the bucket's latest record, 0 none
    std::vector<uint32_t> next_;   // by recno: recno + 1 of the bucket's previous one, 0 end
    size_t mask_ = 0;
};

}  // namespace dbf::engine
