#pragma once
// Record numbers of a table by the stored bytes of one text column, for the equality lookups a
// table gets again and again (the analysis looks up one journal row per document kind, and a
// working base has hundreds of kinds). Each record goes into a chain by a 32-bit print of its
// text, so that a lookup names only the records of its own chain and print. The scan that fills it
// runs in parts on several threads; each part keeps chains of its own, so that no two threads write
// one place. Every candidate is to be read and tested.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace dbf::engine {

class ColumnIndex {
  public:
    // `parts`: the parts of the scan that fills it.
    ColumnIndex(uint32_t offset, uint32_t width, uint32_t recordCount, int parts);
    // The `n` records from `first` on, `length` bytes apart, as a scan hands them over: every
    // record once, each part's in ascending order. Parts may add from several threads at once.
    void AddRecords(int part, uint32_t first, uint32_t n, const char* records, uint32_t length);
    // Calls visit(recno), in record order, for every record whose column may hold `stored` (the
    // column's width in bytes, padded with spaces). Once every record is added.
    template <class Visit>
    void ForEachCandidate(std::string_view stored, Visit&& visit) const {
        const uint32_t print = Print(stored.data());
        const uint32_t bucket = (print >> 16) >> shift_;
        const auto check = static_cast<uint16_t>(print);
        std::vector<uint32_t> chain;
        for (const auto& heads : heads_) {
            if (!heads) continue;
            chain.clear();
            for (uint32_t r = heads[bucket]; r != kEnd; r = next_[r])
                if (checks_[r] == check) chain.push_back(r);
            for (auto r = chain.rbegin(); r != chain.rend(); ++r) visit(*r);
        }
    }
    uint32_t Offset() const { return offset_; }
    uint32_t Width() const { return width_; }

  private:
    static constexpr uint32_t kEnd = UINT32_MAX;

    uint32_t Print(const char* bytes) const;
    uint32_t offset_, width_;
    // Chains by the print's high bits: about one record a chain, at most 65,536 chains.
    uint32_t shift_;
    std::unique_ptr<uint32_t[]> next_;  // by record: the part's previous of its chain
    // By record, the print's low half: a chain's records of other texts are turned away without
    // a read of each.
    std::unique_ptr<uint16_t[]> checks_;
    std::vector<std::unique_ptr<uint32_t[]>> heads_;  // by part: each chain's last record
};

}  // namespace dbf::engine
