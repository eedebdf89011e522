#pragma once
// A query's result rows, built from the records of the plan's tables.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/database.h"
#include "engine/planner.h"

namespace dbf::engine {

using Pair = std::pair<uint32_t, uint32_t>;  // record numbers in table 0 and table 1

// A field of a record as the driver shows it (see Cell).
Cell MakeCell(const Field& field, const char* record);

class RowBuilder {
  public:
    explicit RowBuilder(Plan& plan) : plan_(plan) {}

    void Add(const char* const* records, ResultSet& out) const;

    bool CountsOnly() const {
        return !plan_.projection.empty() && plan_.projection.front().countStar;
    }

  private:
    Plan& plan_;
};

// Both tables' records of each pair, read back by number (used for residual terms and output).
class PairReader {
  public:
    explicit PairReader(const Plan& plan) : plan_(plan) {}
    const char* const* Read(const Pair& p);

  private:
    const Plan& plan_;
    std::string buf_[2];
    const char* recs_[2] = {nullptr, nullptr};
};

}  // namespace dbf::engine
