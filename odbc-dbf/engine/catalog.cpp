#include "engine/catalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dbf/ascii.h"
#include "dbf/error.h"
#include "dbf/folder.h"
#include "dbf/utf8_path.h"

namespace dbf::engine {

namespace fs = std::filesystem;

namespace {

bool HasDbfExtension(std::string_view s) {
    return s.size() > 4 && EqualsNoCase(s.substr(s.size() - 4), ".dbf");
}

}  // namespace

bool SameFolder(std::string_view a, std::string_view b) {
    std::error_code ec;
    if (fs::equivalent(Utf8Path(a), Utf8Path(b), ec)) return true;
    return Utf8Path(a).lexically_normal() == Utf8Path(b).lexically_normal();
}

Catalog::Catalog(std::string directory) : directory_(std::move(directory)) {
    if (directory_.empty() || !IsFolder(directory_))
        throw Error("08001", "the folder of the tables '" + directory_ + "' does not exist");
    std::vector<FolderEntry> entries;
    if (std::string error; !ListFolder(directory_, entries, error))
        throw Error("08001",
                    "the folder of the tables '" + directory_ + "' cannot be read: " + error);
}

std::vector<TableFile> Catalog::Tables() const {
    std::vector<FolderEntry> entries;
    if (std::string error; !ListFolder(directory_, entries, error))
        throw Error("HY000",
                    "the folder of the tables '" + directory_ + "' cannot be read: " + error);
    std::vector<TableFile> out;
    for (auto& e : entries) {
        if (!HasDbfExtension(e.name) || !e.regular) continue;
        std::string stem = e.name.substr(0, e.name.size() - 4);
        out.push_back({std::move(e.path), std::move(e.name), std::move(stem)});
    }
    std::sort(out.begin(), out.end(),
              [](const TableFile& a, const TableFile& b) { return a.fileName < b.fileName; });
    return out;
}

TableFile Catalog::Resolve(std::string_view written) const {
    const std::string wanted =
        HasDbfExtension(written) ? std::string(written) : std::string(written) + ".dbf";
    std::vector<TableFile> matches;
    for (auto& t : Tables())
        if (EqualsNoCase(t.fileName, wanted)) matches.push_back(std::move(t));
    if (matches.empty())
        throw Error("42S02", "unknown table " + std::string(written) + ": no file " + wanted +
                                 " in " + directory_);
    if (matches.size() > 1) {
        for (auto& m : matches)
            if (m.fileName == wanted) return m;
        throw Error("HY000", "table " + std::string(written) + " is ambiguous: " +
                                 matches[0].fileName + " and " + matches[1].fileName);
    }
    return matches[0];
}

}  // namespace dbf::engine
