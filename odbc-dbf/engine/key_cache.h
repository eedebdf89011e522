#pragma once
// Join keys of a table read once and kept by the Database for the statements that follow: the
// cleaning joins every document table with the same filtered journal. An entry is used only
// while the file is unchanged (same inode, size, modification and change times, record count),
// and only files unchanged for a few seconds are kept at all.
#include <memory>
#include <string>
#include <vector>

#include "dbf/file.h"
#include "engine/hash_join.h"

namespace dbf::engine {

// The keys of one side and, once built, the hash index over them.
struct KeySet {
    explicit KeySet(KeyColumn k) : keys(std::move(k)) {}
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;
    const KeyIndex& Index() {
        if (!index) index = std::make_unique<KeyIndex>(keys);
        return *index;
    }
    KeyColumn keys;
    std::unique_ptr<KeyIndex> index;
};

class KeyCache {
  public:
    std::shared_ptr<KeySet> Find(const std::string& signature, const FileIdentity& file) const;
    void Store(const std::string& signature, const FileIdentity& file,
               std::shared_ptr<KeySet> keys);
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        std::string signature;
        FileIdentity file;
        std::shared_ptr<KeySet> keys;
    };
    static constexpr size_t kMaxEntries = 4;
    std::vector<Entry> entries_;  // most recent last
};

// A text that tells apart every way of filtering a table and taking its keys.
std::string KeySignature(const std::string& path, const BoundColumn& key, size_t stride,
                         const std::vector<const BoundExpr*>& filters);

}  // namespace dbf::engine
