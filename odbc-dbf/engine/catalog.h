#pragma once
// The folder of a base: which files are its tables and which file a name in a statement means.
// Names match case-insensitively, so `DH12.dbf` finds DH12.DBF and `1sjourn` finds 1SJOURN.DBF.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf::engine {

struct TableFile {
    std::string path;      // full path
    std::string fileName;  // as on disk, e.g. "1SJOURN.DBF"
    std::string name;      // without the extension, e.g. "1SJOURN"
};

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
    std::string directory_;
};

// Whether two paths name one folder (a trailing slash or a link do not make another).
bool SameFolder(std::string_view a, std::string_view b);

}  // namespace dbf::engine
