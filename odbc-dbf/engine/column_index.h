#pragma once
// Record numbers of a table by the stored bytes of one text column: a 16-bit print of each
// record's text. Filling it writes two bytes a record in order, so that it costs next to nothing
// beside the read that feeds it; sealed, the records are grouped by print, so that a lookup
// names only the records of its own print (the analysis looks up one journal row per document
// kind, and a working base has hundreds of kinds), each to be read and tested.
#include <cstdint>
#include <memory>
#include <string_view>

namespace dbf::engine {

class ColumnIndex {
  public:
    ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount);
    // Every record is added once; records of different parts may be added from several threads.
    void Add(uint32_t recno, const char* record) { prints_[recno] = Print(record + offset_); }
    // Once every record is added, before the first lookup.
    void Seal();
    // Calls visit(recno), in record order, for every record whose column may hold `stored` (the
    // column's width in bytes, padded with spaces).
    template <class Visit>
    void ForEachCandidate(std::string_view stored, Visit&& visit) const {
        const uint16_t want = Print(stored.data());
        for (uint32_t i = starts_[want]; i < starts_[want + 1u]; ++i) visit(recnos_[i]);
    }
    uint32_t Offset() const { return offset_; }
    uint32_t Width() const { return width_; }

  private:
    uint16_t Print(const char* bytes) const;
    static constexpr uint32_t kPrints = 1u << 16;
    uint32_t offset_, width_, count_;
    std::unique_ptr<uint16_t[]> prints_;  // by record, until sealed
    std::unique_ptr<uint32_t[]> starts_;  // kPrints + 1: where each print's records start
    std::unique_ptr<uint32_t[]> recnos_;  // by print, each print's in record order
};

}  // namespace dbf::engine
