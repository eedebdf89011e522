#pragma once
// Record numbers of a table by the stored bytes of one text column: a 16-bit print of each
// record's text, in record order. A lookup compares the prints eight at a time and names the
// records whose print matches, each to be read and tested; filling it writes two bytes a record
// in order, so that it costs next to nothing beside the read that feeds it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace dbf::engine {

class ColumnIndex {
  public:
    ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount);
    // Every record is added once; records of different parts may be added from several threads.
    void Add(uint32_t recno, const char* record) { prints_[recno] = Print(record + offset_); }
    // Calls visit(recno), in record order, for every record whose column may hold `stored` (the
    // column's width in bytes, padded with spaces).
    template <class Visit>
    void ForEachCandidate(std::string_view stored, Visit&& visit) const {
        using Prints = uint16_t __attribute__((vector_size(16)));
        const uint16_t want = Print(stored.data());
        const Prints wanted = Prints{} + want;
        uint32_t r = 0;
        for (; r + 8 <= count_; r += 8) {
            Prints some;
            std::memcpy(&some, &prints_[r], sizeof some);
            const auto equal = some == wanted;
            uint64_t halves[2];
            std::memcpy(halves, &equal, sizeof halves);
            if ((halves[0] | halves[1]) == 0) continue;
            for (uint32_t k = r; k < r + 8; ++k)
                if (prints_[k] == want) visit(k);
        }
        for (; r < count_; ++r)
            if (prints_[r] == want) visit(r);
    }
    uint32_t Offset() const { return offset_; }
    uint32_t Width() const { return width_; }

  private:
    uint16_t Print(const char* bytes) const;
    uint32_t offset_, width_, count_;
    std::unique_ptr<uint16_t[]> prints_;
};

}  // namespace dbf::engine
