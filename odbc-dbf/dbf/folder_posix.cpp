#include <filesystem>
#include <system_error>

#include "dbf/folder.h"
#include "dbf/utf8_path.h"

namespace dbf {

namespace fs = std::filesystem;

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(Utf8Path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        entries.push_back({Utf8String(it->path().filename()), Utf8String(it->path()),
                           it->is_regular_file(typeEc)});
    }
    if (ec) error = ec.message();
    return !ec;
}

bool IsFolder(const std::string& folder) {
    std::error_code ec;
    return fs::is_directory(Utf8Path(folder), ec);
}

}  // namespace dbf
