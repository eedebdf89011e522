#pragma once
// The folder of a base: which files are its tables and which file a name in a statement means.
// Names match case-insensitively, so `DH12.dbf` finds DH12.DBF and `1sjourn` finds 1SJOURN.DBF.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/folder.h"

namespace dbf::engine {

struct TableFile {
    std::string path;      // full path
    std::string fileName;  // as on disk, e.g. "1SJOURN.DBF"
    std::string name;      // without the extension, e.g. "1SJOURN"
};

// Not safe for concurrent use, as the Database that holds it.
class Catalog {
  public:
    // Raises Error("08001") when the folder is missing or unreadable.
    explicit Catalog(std::string directory);

    const std::string& Directory() const { return directory_; }
    std::vector<TableFile> Tables() const;
    // `written` is X or X.dbf. Raises Error("42S02") when no file matches, and Error("HY000") when
    // two files differ only in case.
    TableFile Resolve(std::string_view written) const;

  private:
    // The folder's tables as last listed. A base has thousands of files and a statement names
    // one or two: the listing is kept while the folder's modification time stays what it was
    // (adding, removing or renaming a file moves it), and only when that time was already old
    // enough to move on the next change.
    struct Listing {
        std::vector<TableFile> tables;  // as the folder lists them
        // By upper-case file name, the first of the tables of that name; `sameName` leads from
        // each to the next (two files may differ only in case).
        std::unordered_map<std::string, uint32_t> byUpper;
        std::vector<uint32_t> sameName;
        int64_t stampNs = 0;
        bool reusable = false;
    };
    Listing MakeListing(std::vector<FolderEntry>& entries, std::optional<int64_t> stampNs) const;
    const Listing& Current(bool relist) const;
    static constexpr uint32_t kNoTable = UINT32_MAX;

    std::string directory_;
    mutable std::optional<Listing> listing_;
};

// Whether two paths name one folder (a trailing slash or a link do not make another).
bool SameFolder(std::string_view a, std::string_view b);

}  // namespace dbf::engine
