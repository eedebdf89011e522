#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "dbf/folder.h"

namespace dbf {

// Through readdir: std::filesystem builds and parses a path for every entry, most of the cost
// of listing a folder of thousands of files. Paths are made only for the files wanted.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
        error = std::generic_category().message(errno);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A link counts as what it names, as a file system that gives no type does.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            regular = stat(PathIn(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        entries.push_back({std::move(name), regular});
    }
    if (errno != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    return true;
}

std::string PathIn(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsFolder(const std::string& folder) {
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace dbf
