#pragma once
// Join keys of a table read once and kept by the Database for the statements that follow: the
// cleaning joins every document table with the same filtered journal, and the analysis looks
// up one journal row per document kind. An entry is used only
// while the file is unchanged (same inode, size, modification and change times, record count)
// and this Database has not written it; only files whose times would move on the next write are
// kept at all.
#include <memory>
#include <string>
#include <vector>

#include "dbf/file.h"
#include "engine/column_index.h"
#include "engine/dense_keys.h"
#include "engine/hash_join.h"

namespace dbf::engine {

// The keys of one side and, once asked for, the hash index over them and their dense set.
struct KeySet {
    explicit KeySet(KeyColumn k) : keys(std::move(k)) {}
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;
    const KeyIndex& Index() {
        if (!index) {
            index = std::make_unique<KeyIndex>(keys);
            keys.DropKeys();  // the index holds them
        }
        return *index;
    }
    // Null when the keys do not fit a dense set, or the index was built first and holds them
    // alone; then only the index answers.
    const DenseKeys* Dense() {
        if (!denseDecided) {
            dense = DenseKeys::Build(keys);
            denseDecided = true;
        }
        return dense.get();
    }
    KeyColumn keys;
    std::unique_ptr<KeyIndex> index;
    std::unique_ptr<DenseKeys> dense;
    bool denseDecided = false;
};

class KeyCache {
  public:
    // An entry is of the type its signature implies (KeySet or ColumnIndex).
    template <class T>
    std::shared_ptr<T> Find(const std::string& signature, const FileIdentity& file) const {
        return std::static_pointer_cast<T>(FindAny(signature, file));
    }
    void Store(const std::string& path, const std::string& signature, const FileIdentity& file,
               std::shared_ptr<void> value);
    void Clear() { entries_.clear(); }
    // Drops every entry of the file at `path`: this process is about to write it.
    void Forget(const std::string& path);

  private:
    std::shared_ptr<void> FindAny(const std::string& signature, const FileIdentity& file) const;
    struct Entry {
        std::string path;
        std::string signature;
        FileIdentity file;
        std::shared_ptr<void> value;
    };
    static constexpr size_t kMaxEntries = 6;
    std::vector<Entry> entries_;  // most recent last
};

// A text that tells apart every way of filtering a table and taking its keys.
std::string KeySignature(const std::string& path, const BoundColumn& key, size_t stride,
                         const std::vector<const BoundExpr*>& filters);
// A text that tells apart every way of filtering a table of `records` records: under it the
// cache keeps a KeySet that holds every live record passing those filters (its keys are never
// NULL), which answers a DELETE with those filters alone.
std::string RowsSignature(const std::string& path, const std::vector<const BoundExpr*>& filters,
                          uint32_t records);

}  // namespace dbf::engine
