#include "engine/executor.h"

#ifndef _WIN32
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "dbf/parts.h"
#include "dbf/value.h"
#include "engine/dense_keys.h"
#include "engine/hash_join.h"

namespace dbf::engine {

namespace {

using Pair = std::pair<uint32_t, uint32_t>;  // record numbers in table 0 and table 1

// What one part of a scan on threads adds to, on a cache line of its own: parts' totals side by
// side would pass their line between the cores on every change.
template <class T>
struct alignas(64) OfPart {
    T value{};
};

bool Passes(const std::vector<const BoundExpr*>& terms, const char* const* records) {
    for (const BoundExpr* t : terms)
        if (Evaluate(*t, records) != Tri::True) return false;
    return true;
}

// Scans one table with its filters; visit(recno, record) returns false to stop.
template <class Visit>
void ScanFiltered(const Plan& plan, int index, Visit&& visit, uint32_t from = 0,
                  uint32_t to = UINT32_MAX) {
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
        from, to);
}

// The cores this process may run on (fewer than the machine's under taskset or a container).
unsigned CoresAllowed() {
#ifndef _WIN32
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// How many threads a scan of the table pays for: one per MiB (a thread costs tens of microseconds;
// a MiB of records takes a core about a millisecond), as many as the machine has, at most 8 (beyond
// that the page cache's bandwidth, not the CPU, bounds a scan).
int PartsFor(const Table& table) {
    const uint64_t bytes = static_cast<uint64_t>(table.RecordCount()) * table.RecordLength();
    const uint64_t byBytes = bytes / (1u << 20);
    const unsigned cores = CoresAllowed();
    return static_cast<int>(std::clamp<uint64_t>(std::min<uint64_t>(byBytes, cores), 1, 8));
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

// How long a file's times may stay put while it is written: the clock the kernel stamps files
// with ticks every few milliseconds (its resolution, 1 to 10 ms), so a write within the tick of
// the last one may leave them unchanged. Three ticks, and never less than 10 ms.
int64_t StampTickNs() {
    static const int64_t tick = [] {
        int64_t ns = 100'000'000;  // no coarse clock to ask: a tenth of a second
#ifdef CLOCK_REALTIME_COARSE
        timespec res{};
        if (clock_getres(CLOCK_REALTIME_COARSE, &res) == 0)
            ns = std::max<int64_t>(10'000'000, 3 * (res.tv_sec * 1'000'000'000 + res.tv_nsec));
#endif
        return ns;
    }();
    return tick;
}

// Whether a later write by anyone must move the file's times: a file last changed longer ago
// than the stamps' tick is safe, so that even a base copied or restored just before a statement
// has its keys kept. File systems that keep whole seconds get the same rule in seconds.
bool IsSettled(const FileIdentity& file) {
    constexpr int64_t kSecondNs = 1'000'000'000;
    const bool coarse = file.modifiedNs % kSecondNs == 0 && file.changedNs % kSecondNs == 0;
    const int64_t settleNs = coarse ? 2 * kSecondNs : StampTickNs();
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t changed = std::max(file.modifiedNs, file.changedNs);
    return changed <= now - settleNs;
}

struct Side {
    std::shared_ptr<KeySet> set;
    bool kept = false;  // in the cache: later statements reuse its index
    std::string signature;
    FileIdentity identity;
};

// The side's keys when the cache holds them; otherwise what storing them later needs.
Side CachedKeys(const Plan& plan, int side, const BoundColumn& column, size_t stride,
                KeyCache* cache) {
    Side s;
    if (!cache || side == plan.target) return s;
    const PlannedTable& t = plan.tables[side];
    s.identity = t.table->Identity();  // before the scan: a change during it misses later
    s.signature = KeySignature(t.table->Path(), column, stride, t.filters) + "|" +
                  std::to_string(t.table->RecordCount());
    if (auto hit = cache->Find<KeySet>(s.signature, s.identity)) s.set = hit, s.kept = true;
    return s;
}

void ScanKeys(const Plan& plan, int side, const BoundColumn& column, size_t stride, KeyCache* cache,
              Side& s) {
    const PlannedTable& t = plan.tables[side];
    KeyColumn keys(column, stride);
    keys.Reserve(t.table->RecordCount());
    ScanFiltered(plan, side, [&](uint32_t r, const char* rec) { return keys.Add(r, rec), true; });
    s.set = std::make_shared<KeySet>(std::move(keys));
    // A file changed within the last tick may change again without its times moving.
    s.kept = !s.signature.empty() && IsSettled(s.identity);
    if (!s.kept) return;
    cache->Store(t.table->Path(), s.signature, s.identity, s.set);
    // The journal's own DELETE has the filters of the joins' journal side.
    if (s.set->keys.NeverNull())
        cache->Store(t.table->Path(),
                     RowsSignature(t.table->Path(), t.filters, t.table->RecordCount()), s.identity,
                     s.set);
}

// The records of the probe side whose keys the dense set holds, in record order, read in `parts`
// on threads of their own. Each record's number is stored and kept or not by its test's result:
// the result is as random as the dates, and a branch on it would mostly be mispredicted.
std::vector<uint32_t> DenseMatches(const Plan& plan, int side, const BoundColumn& column,
                                   size_t stride, const DenseKeys& dense, int parts) {
    const PlannedTable& t = plan.tables[side];
    const uint32_t records = t.table->RecordCount();
    const uint32_t length = t.table->RecordLength();
    std::vector<OfPart<std::vector<uint32_t>>> found(parts);
    InParts(records, parts, [&](int part, uint32_t from, uint32_t to) {
        const KeyColumn maker(column, stride);
        const RecordFilter filter(t.filters, side);
        std::vector<uint64_t> key(maker.Words());
        // Not zeroed: only the pages the matches reach are touched.
        const std::unique_ptr<uint32_t[]> out(new uint32_t[to - from]);
        size_t n = 0;
        t.table->ScanChunks(
            [&](uint32_t first, uint32_t count, const char* rec) {
                for (uint32_t i = 0; i < count; ++i, rec += length) {
                    if (*rec == '*' || !filter.Passes(rec) || !maker.Make(rec, key.data()))
                        continue;
                    out[n] = first + i;
                    n += dense.Contains(key.data()) ? 1 : 0;
                }
                return true;
            },
            from, to);
        found[part].value.assign(out.get(), out.get() + n);
    });
    std::vector<uint32_t> all;
    size_t total = 0;
    for (const auto& f : found) total += f.value.size();
    all.reserve(total);
    for (const auto& f : found) all.insert(all.end(), f.value.begin(), f.value.end());
    return all;
}

// Either appends the target's matching records to `directMarks` in record order, each once, or
// counts the pairs into `count`, or (both null) returns the pairs in file order.
std::vector<Pair> HashJoin(const Plan& plan, KeyCache* cache, std::vector<uint32_t>* directMarks,
                           int64_t* count) {
    const BoundColumn& col0 = plan.joinKey->first;
    const BoundColumn& col1 = plan.joinKey->second;
    const size_t stride = KeyColumn::StrideFor(col0, col1);
    Side sides[2] = {CachedKeys(plan, 0, col0, stride, cache),
                     CachedKeys(plan, 1, col1, stride, cache)};
    // A side the cache may keep is read first: once kept, its index serves this statement as
    // it will the next ones, and the other side need not be held.
    if (!sides[0].kept && !sides[1].kept)
        for (int i = 0; i < 2; ++i)
            if (!sides[i].signature.empty()) {
                ScanKeys(plan, i, i == 0 ? col0 : col1, stride, cache, sides[i]);
                break;
            }
    // With one side's index kept (the cleaning joins every document table with the same
    // journal keys), the other side is probed as it is read, never held. Otherwise both are read
    // and the smaller one is built on.
    const bool streaming = sides[0].kept != sides[1].kept;
    int buildSide = sides[0].kept ? 0 : 1;
    if (!streaming) {
        for (int i = 0; i < 2; ++i)
            if (!sides[i].set) ScanKeys(plan, i, i == 0 ? col0 : col1, stride, cache, sides[i]);
        buildSide = sides[0].set->keys.Size() <= sides[1].set->keys.Size() ? 0 : 1;
        // A side whose keys only its index holds can only be built on.
        if (sides[1 - buildSide].set->keys.Dropped()) {
            if (!sides[buildSide].set->keys.Dropped()) {
                buildSide = 1 - buildSide;
            } else {
                const int p = 1 - buildSide;
                sides[p] = Side{};
                ScanKeys(plan, p, p == 0 ? col0 : col1, stride, nullptr, sides[p]);
            }
        }
    }
    const bool buildOn0 = buildSide == 0;
    const int probeSide = 1 - buildSide;
    KeySet& buildSet = *sides[buildSide].set;
    const KeyColumn& build = buildSet.keys;
    // Membership alone (the target is the probed side, or every build key is distinct and only
    // pairs are counted) is asked of the dense set when the keys fit one: its probes stay in the
    // cache and no hash index need be built.
    const bool targetIsBuild = plan.target == buildSide;
    const bool membership = (directMarks && !targetIsBuild) || count;
    const DenseKeys* dense = membership ? buildSet.Dense() : nullptr;
    if (dense && count && !dense->Unique()) dense = nullptr;
    const KeyIndex* index = dense ? nullptr : &buildSet.Index();

    // Calls probe(part, recno, key, hash) for every record of the probe side with a key (hash
    // 0 without an index). A streamed side large enough is read in parts on threads of their
    // own; each part's calls come from one thread, in record order.
    const int parts = streaming ? PartsFor(*plan.tables[probeSide].table) : 1;
    const auto forEachProbe = [&](auto&& probe) {
        if (!streaming) {
            const KeyColumn& keys = sides[probeSide].set->keys;
            for (size_t i = 0; i < keys.Size(); ++i)
                probe(0, keys.Recno(i), keys.Key(i), index ? index->HashOf(keys.Key(i)) : 0);
            return;
        }
        const uint32_t records = plan.tables[probeSide].table->RecordCount();
        InParts(records, parts, [&](int part, uint32_t from, uint32_t to) {
            // In batches: each key's slot is fetched while the others are hashed.
            constexpr size_t kBatch = 16;
            const KeyColumn maker(probeSide == 0 ? col0 : col1, stride);
            const size_t words = maker.Words();
            std::vector<uint64_t> keys(kBatch * words);
            uint32_t recnos[kBatch];
            uint64_t hashes[kBatch];
            size_t n = 0;
            const auto flush = [&] {
                for (size_t i = 0; i < n; ++i) probe(part, recnos[i], &keys[i * words], hashes[i]);
                n = 0;
            };
            ScanFiltered(
                plan, probeSide,
                [&](uint32_t r, const char* rec) {
                    if (!maker.Make(rec, &keys[n * words])) return true;
                    if (!index) return probe(part, r, &keys[0], uint64_t{0}), true;
                    recnos[n] = r;
                    hashes[n] = index->HashOf(&keys[n * words]);
                    index->Prefetch(hashes[n]);
                    if (++n == kBatch) flush();
                    return true;
                },
                from, to);
            flush();
        });
    };

    std::vector<Pair> pairs;
    if (dense) {
        std::vector<uint32_t> found;
        if (streaming)
            found =
                DenseMatches(plan, probeSide, probeSide == 0 ? col0 : col1, stride, *dense, parts);
        else
            for (size_t i = 0; i < sides[probeSide].set->keys.Size(); ++i)
                if (dense->Contains(sides[probeSide].set->keys.Key(i)))
                    found.push_back(sides[probeSide].set->keys.Recno(i));
        if (count)
            *count += static_cast<int64_t>(found.size());
        else
            directMarks->insert(directMarks->end(), found.begin(), found.end());
        return pairs;
    }
    if (directMarks) {
        // A DELETE with nothing left to test: mark each matching target record once. Entries
        // with equal keys share a chain, which is walked only the first time.
        std::vector<bool> walked(targetIsBuild ? build.Size() : 0, false);
        std::vector<bool> marked(targetIsBuild ? plan.tables[plan.target].table->RecordCount() : 0,
                                 false);
        std::vector<OfPart<std::vector<uint32_t>>> found(parts);
        forEachProbe([&](int part, uint32_t recno, const uint64_t* key, uint64_t hash) {
            const uint32_t head = index->Head(key, hash);
            if (head == 0) return;
            if (!targetIsBuild) {
                found[part].value.push_back(recno);
            } else if (!walked[head - 1]) {
                walked[head - 1] = true;
                for (uint32_t e = head; e != 0; e = index->Next(e))
                    marked[build.Recno(e - 1)] = true;
            }
        });
        // The probe side's parts are consecutive and each in record order: together, in order.
        for (const auto& f : found)
            directMarks->insert(directMarks->end(), f.value.begin(), f.value.end());
        for (size_t r = 0; r < marked.size(); ++r)
            if (marked[r]) directMarks->push_back(static_cast<uint32_t>(r));
        return pairs;
    }
    if (count) {
        // COUNT(*) with nothing left to test: chain lengths, each counted once (in one part).
        std::vector<uint32_t> length(parts == 1 ? build.Size() : 0, 0);
        std::vector<OfPart<int64_t>> counts(parts);
        forEachProbe([&](int part, uint32_t, const uint64_t* key, uint64_t hash) {
            const uint32_t head = index->Head(key, hash);
            if (head == 0) return;
            uint32_t n = parts == 1 ? length[head - 1] : 0;
            if (n == 0) {
                for (uint32_t e = head; e != 0; e = index->Next(e)) ++n;
                if (parts == 1) length[head - 1] = n;
            }
            counts[part].value += n;
        });
        for (const auto& c : counts) *count += c.value;
        return pairs;
    }
    std::vector<OfPart<std::vector<Pair>>> found(parts);
    forEachProbe([&](int part, uint32_t recno, const uint64_t* key, uint64_t hash) {
        for (uint32_t e = index->Head(key, hash); e != 0; e = index->Next(e))
            found[part].value.emplace_back(buildOn0 ? build.Recno(e - 1) : recno,
                                           buildOn0 ? recno : build.Recno(e - 1));
    });
    for (auto& f : found) pairs.insert(pairs.end(), f.value.begin(), f.value.end());
    if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Without an equality between the tables: every filtered pair, in file order of both.
template <class Visit>
void NestedLoop(const Plan& plan, Visit&& visit) {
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

StatementResult Finish(Plan& plan, std::vector<uint32_t>& marks, KeyCache* cache) {
    StatementResult result;
    // Whatever happens below, keys kept of this file are stale from here on.
    if (cache) cache->Forget(plan.tables[plan.target].table->Path());
    // Marks usually come in record order already.
    if (!std::is_sorted(marks.begin(), marks.end())) std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    Table& target = *plan.tables[plan.target].table;
    target.MarkDeleted(marks, PartsFor(target));
    result.rowsAffected = static_cast<int64_t>(marks.size());
    return result;
}

// A filter `column = 'text'` on a text column: the stored bytes it asks for (the text padded to
// the column's width), or nothing.
std::optional<std::pair<const BoundColumn*, std::string>> EqualityOnText(const PlannedTable& t) {
    for (const BoundExpr* e : t.filters) {
        if (e->kind != BoundExpr::Kind::Compare || e->op != sql::CompareOp::Eq ||
            e->left.isColumn == e->right.isColumn)
            continue;
        const BoundOperand& col = e->left.isColumn ? e->left : e->right;
        const BoundOperand& lit = e->left.isColumn ? e->right : e->left;
        if (col.column.type != 'C' || lit.text.size() > static_cast<size_t>(col.column.width))
            continue;
        std::string stored = lit.text;
        stored.resize(static_cast<size_t>(col.column.width), ' ');
        return std::make_pair(&col.column, std::move(stored));
    }
    return std::nullopt;
}

// Visits the records of a single-table query, taking the records an equality asks for from a
// kept index of the column when there is one, and keeping one for the next statements when the
// file allows (the analysis looks up one journal row per document kind). False: no index, the
// caller scans.
template <class Visit>
bool VisitByIndex(const Plan& plan, KeyCache* cache, Visit&& visit) {
    const PlannedTable& t = plan.tables[0];
    const auto equality = cache ? EqualityOnText(t) : std::nullopt;
    if (!equality) return false;
    const BoundColumn& column = *equality->first;
    const FileIdentity identity = t.table->Identity();
    const std::string signature = "eq|" + std::to_string(t.table->Path().size()) + ":" +
                                  t.table->Path() + "|" + std::to_string(column.offset) + ":" +
                                  std::to_string(column.width) + "|" +
                                  std::to_string(t.table->RecordCount());
    const RecordFilter filter(t.filters, 0);
    const auto answer = [&](const ColumnIndex& index) {
        // Candidates only: a deleted record or another text with the same print is read and
        // turned away here.
        std::vector<uint32_t> recnos;
        index.ForEachCandidate(equality->second, [&](uint32_t r) { recnos.push_back(r); });
        std::string record;
        for (uint32_t r : recnos) {
            t.table->Read(r, record);
            if (record[0] != '*' && filter.Passes(record.data()) && !visit(record.data())) break;
        }
    };
    if (auto index = cache->Find<ColumnIndex>(signature, identity)) {
        answer(*index);
        return true;
    }
    if (!IsSettled(identity)) return false;
    // One scan fills the index, which then answers the query as it will the next ones.
    auto index = std::make_shared<ColumnIndex>(column.offset, static_cast<uint32_t>(column.width),
                                               t.table->RecordCount());
    const uint32_t length = t.table->RecordLength();
    InParts(t.table->RecordCount(), PartsFor(*t.table), [&](int, uint32_t from, uint32_t to) {
        t.table->ScanChunks(
            [&](uint32_t first, uint32_t n, const char* rec) {
                for (uint32_t i = 0; i < n; ++i, rec += length) index->Add(first + i, rec);
                return true;
            },
            from, to);
    });
    answer(*index);
    cache->Store(t.table->Path(), signature, identity, std::move(index));
    return true;
}

StatementResult RunSingle(Plan& plan, KeyCache* cache) {
    StatementResult result;
    if (plan.kind == sql::Statement::Kind::Delete) {
        // The records a join already read with these very filters, the file unchanged since.
        const PlannedTable& t = plan.tables[0];
        if (cache && !plan.never)
            if (const auto kept = cache->Find<KeySet>(
                    RowsSignature(t.table->Path(), t.filters, t.table->RecordCount()),
                    t.table->Identity())) {
                std::vector<uint32_t> marks = kept->keys.Recnos();
                return Finish(plan, marks, cache);
            }
        const int parts = PartsFor(*plan.tables[0].table);
        std::vector<std::vector<uint32_t>> found(parts);
        if (!plan.never)
            InParts(plan.tables[0].table->RecordCount(), parts,
                    [&](int part, uint32_t from, uint32_t to) {
                        // Filled on the thread's own stack: the parts' vectors side by side
                        // share cache lines, which every push would pass between the cores.
                        std::vector<uint32_t> mine;
                        ScanFiltered(
                            plan, 0,
                            [&](uint32_t r, const char*) { return mine.push_back(r), true; }, from,
                            to);
                        found[part] = std::move(mine);
                    });
        std::vector<uint32_t> marks = std::move(found[0]);
        for (int p = 1; p < parts; ++p) marks.insert(marks.end(), found[p].begin(), found[p].end());
        return Finish(plan, marks, cache);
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
    const auto add = [&](const char* rec) {
        const char* recs[2] = {rec, nullptr};
        rows.Add(recs, result.rows);
        return limit < 0 || static_cast<int64_t>(result.rows.rows.size()) < limit;
    };
    if (!VisitByIndex(plan, cache, add))
        ScanFiltered(plan, 0, [&](uint32_t, const char* rec) { return add(rec); });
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
                HashJoin(plan, cache, &marks, nullptr);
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
    if (deleting) return Finish(plan, marks, cache);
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
    return plan.tables.size() == 1 ? RunSingle(plan, cache) : RunPair(plan, cache);
}

}  // namespace dbf::engine
