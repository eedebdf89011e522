#pragma once
// Record numbers of a table by the stored bytes of one text column: a 16-bit print of each
// record's text. Filling it writes two bytes a record in order, so that it costs next to nothing
// beside the read that feeds it. A lookup compares the prints eight at a time; a table looked up
// often (the analysis looks up one journal row per document kind, and a working base has
// hundreds of kinds) has its records grouped by print once, so that each further lookup names
// only the records of its own print. Every candidate is to be read and tested.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace dbf::engine {

class ColumnIndex {
  public:
    ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount);
    // Every record is added once; records of different parts may be added from several threads.
    // The `n` records from `first` on, `length` bytes apart, as a scan hands them over.
    void AddRecords(uint32_t first, uint32_t n, const char* records, uint32_t length);
    // Calls visit(recno), in record order, for every record whose column may hold `stored` (the
    // column's width in bytes, padded with spaces). Not safe to call from several threads.
    template <class Visit>
    void ForEachCandidate(std::string_view stored, Visit&& visit) {
        const uint16_t want = Print(stored.data());
        if (!recnos_ && ++lookups_ > kScansBeforeGrouping) Group();
        if (recnos_) {
            for (uint32_t i = starts_[want]; i < starts_[want + 1u]; ++i) visit(recnos_[i]);
            return;
        }
        using Prints = uint16_t __attribute__((vector_size(16)));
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
    // Grouping costs about ten scans of the prints (measured on 350,000 records); a table looked
    // up a few times is most often looked up many more (once per document kind).
    static constexpr int kScansBeforeGrouping = 4;
    static constexpr uint32_t kPrints = 1u << 16;

    uint16_t Print(const char* bytes) const;
    void Group();
    uint32_t offset_, width_, count_;
    int lookups_ = 0;
    std::unique_ptr<uint16_t[]> prints_;  // by record, until grouped
    std::unique_ptr<uint32_t[]> starts_;  // kPrints + 1: where each print's records start
    std::unique_ptr<uint32_t[]> recnos_;  // by print, each print's in record order
};

}  // namespace dbf::engine
