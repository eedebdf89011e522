#include "engine/executor.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "dbf/value.h"
#include "engine/hash_join.h"

namespace dbf::engine {

namespace {

using Pair = std::pair<uint32_t, uint32_t>;  // record numbers in table 0 and table 1

bool Passes(const std::vector<const BoundExpr*>& terms, const char* const* records) {
    for (const BoundExpr* t : terms)
        if (Evaluate(*t, records) != Tri::True) return false;
    return true;
}

bool PassesFilters(const PlannedTable& t, int index, const char* record) {
    const char* records[2] = {nullptr, nullptr};
    records[index] = record;
    return Passes(t.filters, records);
}

// Scans one table with its filters.
void ScanFiltered(const Plan& plan, int index,
                  const std::function<bool(uint32_t, const char*)>& visit) {
    const PlannedTable& t = plan.tables[index];
    t.table->Scan([&](uint32_t recno, const char* rec) {
        if (!PassesFilters(t, index, rec)) return true;
        return visit(recno, rec);
    });
}

class RowBuilder {
  public:
    explicit RowBuilder(Plan& plan) : plan_(plan) {}

    void Add(const char* const* records, ResultSet& out) const {
        std::vector<Cell> row;
        row.reserve(plan_.projection.size());
        for (const auto& p : plan_.projection)
            row.push_back(
                MakeCell(plan_.tables[p.table].table->Fields()[p.field], records[p.table]));
        out.rows.push_back(std::move(row));
    }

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
    const char* const* Read(const Pair& p) {
        plan_.tables[0].table->Read(p.first, buf_[0]);
        plan_.tables[1].table->Read(p.second, buf_[1]);
        recs_[0] = buf_[0].data();
        recs_[1] = buf_[1].data();
        return recs_;
    }

  private:
    const Plan& plan_;
    std::string buf_[2];
    const char* recs_[2] = {nullptr, nullptr};
};

bool IsSettled(const FileIdentity& file) {
    constexpr int64_t kSettleNs = 2'000'000'000;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t changed = std::max(file.modifiedNs, file.changedNs);
    return changed <= now - kSettleNs;
}

struct Side {
    std::shared_ptr<KeySet> set;
    bool kept = false;  // in the cache: later statements reuse its index
};

Side SideKeys(const Plan& plan, int side, const BoundColumn& column, size_t stride,
              KeyCache* cache) {
    const PlannedTable& t = plan.tables[side];
    const bool cacheable = cache && side != plan.target;
    std::string signature;
    FileIdentity identity;
    if (cacheable) {
        identity = t.table->Identity();  // before the scan: a change during it misses later
        signature = KeySignature(t.table->Path(), column, stride, t.filters) + "|" +
                    std::to_string(t.table->RecordCount());
        if (auto hit = cache->Find(signature, identity)) return {hit, true};
    }
    KeyColumn keys(column, stride);
    ScanFiltered(plan, side, [&](uint32_t r, const char* rec) { return keys.Add(r, rec), true; });
    auto set = std::make_shared<KeySet>(std::move(keys));
    // A file changed within the last seconds may change again without its times moving (they
    // tick coarsely), so only settled files are kept.
    const bool settled = cacheable && IsSettled(identity);
    if (settled) cache->Store(signature, identity, set);
    return {set, settled};
}

// Either marks the target's matching records in `directMarks`, or counts the pairs into
// `count`, or (both null) returns the pairs in file order.
std::vector<Pair> HashJoin(const Plan& plan, KeyCache* cache, std::vector<bool>* directMarks,
                           int64_t* count) {
    const auto& [col0, col1] = *plan.joinKey;
    const size_t stride = KeyColumn::StrideFor(col0, col1);
    const Side side0 = SideKeys(plan, 0, col0, stride, cache);
    const Side side1 = SideKeys(plan, 1, col1, stride, cache);

    // Build on the smaller side, unless one side's index is kept for the statements to come
    // (the cleaning joins every document table with the same journal keys).
    bool buildOn0 = side0.set->keys.Size() <= side1.set->keys.Size();
    if (side0.kept != side1.kept) buildOn0 = side0.kept;
    KeySet& buildSet = buildOn0 ? *side0.set : *side1.set;
    const KeyColumn& build = buildSet.keys;
    const KeyColumn& probe = buildOn0 ? side1.set->keys : side0.set->keys;
    const KeyIndex& index = buildSet.Index();
    std::vector<Pair> pairs;
    if (directMarks) {
        // A DELETE with nothing left to test: mark each matching target record once. Entries
        // with equal keys share a chain, which is walked only the first time.
        const bool targetIsBuild = (plan.target == 0) == buildOn0;
        std::vector<bool> walked(targetIsBuild ? build.Size() : 0, false);
        for (size_t i = 0; i < probe.Size(); ++i) {
            const uint32_t head = index.Head(probe.Key(i));
            if (head == 0) continue;
            if (!targetIsBuild) {
                (*directMarks)[probe.Recno(i)] = true;
            } else if (!walked[head - 1]) {
                walked[head - 1] = true;
                for (uint32_t e = head; e != 0; e = index.Next(e))
                    (*directMarks)[build.Recno(e - 1)] = true;
            }
        }
        return pairs;
    }
    if (count) {
        // COUNT(*) with nothing left to test: chain lengths, each counted once.
        std::vector<uint32_t> length(build.Size(), 0);
        for (size_t i = 0; i < probe.Size(); ++i) {
            const uint32_t head = index.Head(probe.Key(i));
            if (head == 0) continue;
            if (length[head - 1] == 0)
                for (uint32_t e = head; e != 0; e = index.Next(e)) ++length[head - 1];
            *count += length[head - 1];
        }
        return pairs;
    }
    for (size_t i = 0; i < probe.Size(); ++i) {
        index.ForEachMatch(probe.Key(i), [&](size_t e) {
            pairs.emplace_back(buildOn0 ? build.Recno(e) : probe.Recno(i),
                               buildOn0 ? probe.Recno(i) : build.Recno(e));
        });
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Without an equality between the tables: every filtered pair, in file order of both.
void NestedLoop(const Plan& plan,
                const std::function<bool(const Pair&, const char* const*)>& visit) {
    std::vector<uint32_t> recnos1;
    std::string records1;
    const uint32_t len1 = plan.tables[1].table->RecordLength();
    ScanFiltered(plan, 1, [&](uint32_t r, const char* rec) {
        recnos1.push_back(r);
        records1.append(rec, len1);
        return true;
    });
    ScanFiltered(plan, 0, [&](uint32_t r0, const char* rec0) {
        for (size_t i = 0; i < recnos1.size(); ++i) {
            const char* recs[2] = {rec0, records1.data() + i * len1};
            if (!Passes(plan.residual, recs)) continue;
            if (!visit({r0, recnos1[i]}, recs)) return false;
        }
        return true;
    });
}

StatementResult Finish(Plan& plan, std::vector<uint32_t>& marks) {
    StatementResult result;
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    plan.tables[plan.target].table->MarkDeleted(marks);
    result.rowsAffected = static_cast<int64_t>(marks.size());
    return result;
}

StatementResult RunSingle(Plan& plan) {
    StatementResult result;
    if (plan.kind == sql::Statement::Kind::Delete) {
        std::vector<uint32_t> marks;
        if (!plan.never)
            ScanFiltered(plan, 0,
                         [&](uint32_t r, const char*) { return marks.push_back(r), true; });
        return Finish(plan, marks);
    }
    result.isQuery = true;
    result.rows.columns = plan.columns;
    const RowBuilder rows(plan);
    const int64_t limit = plan.top.value_or(-1);
    if (rows.CountsOnly()) {
        int64_t n = 0;
        if (!plan.never) ScanFiltered(plan, 0, [&](uint32_t, const char*) { return ++n, true; });
        if (limit != 0) result.rows.rows.push_back({Cell{false, std::to_string(n)}});
        return result;
    }
    if (plan.never || limit == 0) return result;
    ScanFiltered(plan, 0, [&](uint32_t, const char* rec) {
        const char* recs[2] = {rec, nullptr};
        rows.Add(recs, result.rows);
        return limit < 0 || static_cast<int64_t>(result.rows.rows.size()) < limit;
    });
    return result;
}

StatementResult RunPair(Plan& plan, KeyCache* cache) {
    const bool deleting = plan.kind == sql::Statement::Kind::Delete;
    StatementResult result;
    result.isQuery = !deleting;
    result.rows.columns = plan.columns;
    const RowBuilder rows(plan);
    const int64_t limit = plan.top.value_or(-1);
    int64_t count = 0;
    std::vector<uint32_t> marks;
    // Returns false once TOP is reached.
    auto emit = [&](const Pair& p, const char* const* recs) {
        if (deleting) {
            marks.push_back(plan.target == 0 ? p.first : p.second);
        } else if (rows.CountsOnly()) {
            ++count;
        } else {
            if (limit >= 0 && static_cast<int64_t>(result.rows.rows.size()) >= limit) return false;
            rows.Add(recs, result.rows);
        }
        return true;
    };

    if (!plan.never) {
        if (plan.joinKey) {
            if (!deleting && rows.CountsOnly() && plan.residual.empty()) {
                HashJoin(plan, cache, nullptr, &count);
            } else if (deleting && plan.residual.empty()) {
                std::vector<bool> direct(plan.tables[plan.target].table->RecordCount(), false);
                HashJoin(plan, cache, &direct, nullptr);
                for (size_t r = 0; r < direct.size(); ++r)
                    if (direct[r]) marks.push_back(static_cast<uint32_t>(r));
            } else {
                PairReader reader(plan);
                for (const Pair& p : HashJoin(plan, cache, nullptr, nullptr)) {
                    const bool needRecords =
                        !plan.residual.empty() || (!deleting && !rows.CountsOnly());
                    const char* const* recs = needRecords ? reader.Read(p) : nullptr;
                    if (!plan.residual.empty() && !Passes(plan.residual, recs)) continue;
                    if (!emit(p, recs)) break;
                }
            }
        } else {
            NestedLoop(plan, emit);
        }
    }
    if (deleting) return Finish(plan, marks);
    if (rows.CountsOnly() && limit != 0)
        result.rows.rows.push_back({Cell{false, std::to_string(count)}});
    return result;
}

}  // namespace

Cell MakeCell(const Field& field, const char* record) {
    const std::string_view raw(record + field.offset, static_cast<size_t>(field.width));
    Cell c;
    switch (field.type) {
        case 'N':
        case 'F': {
            const std::string_view t = Trim(raw);
            c.null = t.empty();
            c.text = t;
            break;
        }
        case 'D': {
            if (Trim(raw).empty()) {
                c.null = true;
            } else if (DecodeDate(raw)) {
                c.text = std::string(raw.substr(0, 4)) + "-" + std::string(raw.substr(4, 2)) + "-" +
                         std::string(raw.substr(6, 2));
            } else {
                c.text = Trim(raw);  // not a date: shown as stored
            }
            break;
        }
        case 'L': {
            const char v = raw[0];
            if (v == 'T' || v == 't' || v == 'Y' || v == 'y')
                c.text = "T";
            else if (v == 'F' || v == 'f' || v == 'N' || v == 'n')
                c.text = "F";
            else
                c.null = true;
            break;
        }
        default:
            c.text = raw;
            break;
    }
    return c;
}

StatementResult Run(Plan& plan, KeyCache* cache) {
    return plan.tables.size() == 1 ? RunSingle(plan) : RunPair(plan, cache);
}

}  // namespace dbf::engine
