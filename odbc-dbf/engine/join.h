#pragma once
// The hash join of a plan's two tables on its key, in the three forms a statement asks for. None
// writes; the caller marks.
#include <cstdint>
#include <vector>

#include "engine/key_cache.h"
#include "engine/planner.h"
#include "engine/rows.h"

namespace dbf::engine {

// A DELETE with nothing left to test: appends the target's matching records to `marks` in record
// order, each once.
void JoinMarks(const Plan& plan, KeyCache* cache, std::vector<uint32_t>& marks);

// COUNT(*) with nothing left to test: adds the number of pairs to `count`.
void JoinCount(const Plan& plan, KeyCache* cache, int64_t& count);

// Every pair of records with equal keys, in file order.
std::vector<Pair> JoinPairs(const Plan& plan, KeyCache* cache);

}  // namespace dbf::engine
