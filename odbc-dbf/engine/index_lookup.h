#pragma once
// A single-table query answered from a kept index of a text column its equality names: the
// analysis looks up one journal row per document kind.
#include <functional>

#include "engine/key_cache.h"
#include "engine/planner.h"

namespace dbf::engine {

// Visits the records the query asks for, from a kept index when there is one, keeping one for
// the next statements when the file allows; visit(record) returns false to stop. False: no
// index, the caller scans.
bool VisitByIndex(const Plan& plan, KeyCache* cache,
                  const std::function<bool(const char* record)>& visit);

}  // namespace dbf::engine
