#include "engine/join_sides.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/dense_keys.h"
#include "engine/settled.h"

namespace dbf::engine {

namespace {

// The side's keys when the cache holds them; otherwise what storing them later needs.
JoinSide CachedKeys(const Plan& plan, int side, const BoundColumn& column, size_t stride,
                    KeyCache* cache) {
    JoinSide s;
    if (!cache || side == plan.target) return s;
    const PlannedTable& t = plan.tables[side];
    s.identity = t.table->Identity();  // before the scan: a change during it misses later
    s.signature = KeySignature(t.table->Path(), column, stride, t.filters) + "|" +
                  std::to_string(t.table->RecordCount());
    if (auto hit = cache->Find<KeySet>(s.signature, s.identity)) s.set = hit, s.kept = true;
    return s;
}

void ScanKeys(const Plan& plan, int side, const BoundColumn& column, size_t stride, KeyCache* cache,
              JoinSide& s) {
    const PlannedTable& t = plan.tables[side];
    // In parts on threads of their own, each filling a column on its own stack (columns side by
    // side would pass their cache lines between the cores at every key); the first part's is
    // sized for all, and the others' keys follow it there in record order.
    const int parts = PartsFor(*t.table);
    std::vector<std::optional<KeyColumn>> pieces(static_cast<size_t>(parts));
    InParts(t.table->RecordCount(), parts, [&](int part, uint32_t from, uint32_t to) {
        KeyColumn mine(column, stride);
        mine.Reserve(part == 0 ? t.table->RecordCount() : to - from);
        ScanFiltered(
            plan, side, [&](uint32_t r, const char* rec) { return mine.Add(r, rec), true; }, from,
            to);
        pieces[static_cast<size_t>(part)].emplace(std::move(mine));
    });
    KeyColumn keys = std::move(*pieces[0]);
    for (size_t p = 1; p < pieces.size(); ++p) keys.Append(*pieces[p]);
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

}  // namespace

JoinSides::JoinSides(const Plan& plan, KeyCache* keyCache, JoinOutput output,
                     const PathChoice& path)
    : plan_(plan),
      col0_(plan.joinKey->first),
      col1_(plan.joinKey->second),
      stride_(KeyColumn::StrideFor(col0_, col1_)) {
    KeyCache* cache = path.Allows(Path::KeyCache) ? keyCache : nullptr;
    auto& sides = sides_;
    sides[0] = CachedKeys(plan, 0, col0_, stride_, cache);
    sides[1] = CachedKeys(plan, 1, col1_, stride_, cache);
    // A side the cache may keep is read first: once kept, its index serves this statement as
    // it will the next ones, and the other side need not be held.
    if (!sides[0].kept && !sides[1].kept)
        for (int i = 0; i < 2; ++i)
            if (!sides[i].signature.empty()) {
                ScanKeys(plan, i, Column(i), stride_, cache, sides[i]);
                break;
            }
    // With one side's index kept (the cleaning joins every document table with the same
    // journal keys), the other side is probed as it is read, never held. Otherwise both are read
    // and the smaller one is built on.
    streaming_ = sides[0].kept != sides[1].kept;
    buildSide_ = sides[0].kept ? 0 : 1;
    if (!streaming_) {
        for (int i = 0; i < 2; ++i)
            if (!sides[i].set) ScanKeys(plan, i, Column(i), stride_, cache, sides[i]);
        buildSide_ = sides[0].set->keys.Size() <= sides[1].set->keys.Size() ? 0 : 1;
        // A side whose keys only its index holds can only be built on.
        if (sides[1 - buildSide_].set->keys.Dropped()) {
            if (!sides[buildSide_].set->keys.Dropped()) {
                buildSide_ = 1 - buildSide_;
            } else {
                const int p = 1 - buildSide_;
                sides[p] = JoinSide{};
                ScanKeys(plan, p, Column(p), stride_, nullptr, sides[p]);
            }
        }
    }
    KeySet& buildSet = *sides[buildSide_].set;
    // Membership alone (the target is the probed side, or every build key is distinct and only
    // pairs are counted) is asked of the dense set when the keys fit one: its probes stay in the
    // cache and no hash index need be built.
    const bool counting = output == JoinOutput::Count;
    const bool membership = (output == JoinOutput::Marks && !TargetIsBuild()) || counting;
    dense_ = membership && path.Allows(Path::DenseKeys) ? buildSet.Dense() : nullptr;
    if (dense_ && counting && !dense_->Unique()) dense_ = nullptr;
    index_ = dense_ ? nullptr : &buildSet.Index();
    parts_ = streaming_ ? PartsFor(*plan.tables[ProbeSide()].table) : 1;
}

// Read in parts on threads of their own. Each record's number is stored and kept or not by its
// test's result: the result is as random as the dates, and a branch on it would mostly be
// mispredicted.
std::vector<uint32_t> JoinSides::DenseMatches() const {
    const int side = ProbeSide();
    const DenseKeys& dense = *dense_;
    if (!streaming_) {
        std::vector<uint32_t> found;
        const KeyColumn& keys = sides_[side].set->keys;
        for (size_t i = 0; i < keys.Size(); ++i)
            if (dense.Contains(keys.Key(i))) found.push_back(keys.Recno(i));
        return found;
    }
    const PlannedTable& t = plan_.tables[side];
    const uint32_t records = t.table->RecordCount();
    const uint32_t length = t.table->RecordLength();
    std::vector<OfPart<std::vector<uint32_t>>> found(parts_);
    // A text key wide enough is tested where it lies in the record, not packed first.
    const BoundColumn& column = Column(side);
    const std::optional<DenseKeys::TextProbe> text =
        column.cls == ValueClass::Text && column.type != 'L'
            ? dense.ForText(static_cast<size_t>(column.width))
            : std::nullopt;
    InParts(records, parts_, [&](int part, uint32_t from, uint32_t to) {
        const KeyColumn maker(column, stride_);
        const RecordFilter filter(t.filters, side);
        std::vector<uint64_t> key(maker.Words());
        // Not zeroed: only the pages the matches reach are touched.
        const std::unique_ptr<uint32_t[]> out(new uint32_t[to - from]);
        size_t n = 0;
        t.table->ScanChunks(
            [&](uint32_t first, uint32_t count, const char* rec) {
                if (text) {
                    // In locals: the filter's calls would have them read back from memory on
                    // every record, and a 32-bit build has too few registers to spare.
                    const DenseKeys::TextProbe probe = *text;
                    const uint32_t at = column.offset;
                    const bool filtered = !filter.Empty();
                    uint32_t* const o = out.get();
                    size_t m = n;
                    for (uint32_t i = 0; i < count; ++i, rec += length) {
                        o[m] = first + i;
                        m += *rec != '*' && (!filtered || filter.Passes(rec)) &&
                             dense.ContainsText(probe, rec + at);
                    }
                    n = m;
                    return true;
                }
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

}  // namespace dbf::engine
