#pragma once
// A scan of one table with its filters, and how many threads a scan of a table pays for.
#include <cstdint>
#include <vector>

#include "engine/planner.h"
#include "engine/predicate.h"

namespace dbf::engine {

// What one part of a scan on threads adds to, on a cache line of its own: parts' totals side by
// side would pass their line between the cores on every change.
template <class T>
struct alignas(64) OfPart {
    T value{};
};

// Whether the records pass every term.
bool Passes(const std::vector<const BoundExpr*>& terms, const char* const* records);

// Scans one table with its filters; visit(recno, record) returns false to stop. `firstChunk`
// as for Table::ScanChunks, for a scan that expects to stop early.
template <class Visit>
void ScanFiltered(const Plan& plan, int index, Visit&& visit, uint32_t from = 0,
                  uint32_t to = UINT32_MAX, uint32_t firstChunk = 0) {
    const PlannedTable& t = plan.tables[index];
    const RecordFilter filter(t.filters, index);
    const uint32_t length = t.table->RecordLength();
    t.table->ScanChunks(
        [&](uint32_t first, uint32_t n, const char* rec) {
            for (uint32_t i = 0; i < n; ++i, rec += length) {
                if (*rec == '*' || !filter.Passes(rec)) continue;
                if (!visit(first + i, rec)) return false;
            }
            return true;
        },
        from, to, firstChunk);
}

// How many parts a scan of the table is split in, each on a thread of its own.
int PartsFor(const Table& table);

}  // namespace dbf::engine
