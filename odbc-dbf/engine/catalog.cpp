#include "engine/catalog.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "dbf/ascii.h"
#include "dbf/error.h"
#include "engine/settled.h"

namespace dbf::engine {

namespace fs = std::filesystem;

namespace {

bool HasDbfExtension(std::string_view s) {
    return s.size() > 4 && EqualsNoCase(s.substr(s.size() - 4), ".dbf");
}

int64_t SinceEpochNs(fs::file_time_type t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

[[noreturn]] void CannotRead(const std::string& directory, const std::string& why) {
    throw Error("HY000", "the folder of the tables '" + directory + "' cannot be read: " + why);
}

void SortByName(std::vector<TableFile>& tables) {
    std::sort(tables.begin(), tables.end(),
              [](const TableFile& a, const TableFile& b) { return a.fileName < b.fileName; });
}

#ifdef _WIN32
std::vector<TableFile> ListTables(const std::string& directory) {
    std::vector<TableFile> out;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code typeEc;
        if (!HasDbfExtension(file) || !it->is_regular_file(typeEc)) continue;
        out.push_back({it->path().string(), file, file.substr(0, file.size() - 4)});
    }
    if (ec) CannotRead(directory, ec.message());
    SortByName(out);
    return out;
}
#else
// Through readdir: std::filesystem builds and parses a path for every entry, most of the cost
// of listing a folder of thousands of files.
std::vector<TableFile> ListTables(const std::string& directory) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), &closedir);
    if (!dir) CannotRead(directory, std::generic_category().message(errno));
    const std::string prefix = directory.back() == '/' ? directory : directory + "/";
    std::vector<TableFile> out;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        const std::string file = entry->d_name;
        if (!HasDbfExtension(file)) continue;
        std::string path = prefix + file;
        // A link counts as what it names, as a file system that gives no type does.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) out.push_back({std::move(path), file, file.substr(0, file.size() - 4)});
    }
    if (errno != 0) CannotRead(directory, std::generic_category().message(errno));
    SortByName(out);
    return out;
}
#endif

}  // namespace

bool SameFolder(std::string_view a, std::string_view b) {
    std::error_code ec;
    if (fs::equivalent(fs::path(a), fs::path(b), ec)) return true;
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

Catalog::Catalog(std::string directory) : directory_(std::move(directory)) {
    std::error_code ec;
    if (directory_.empty() || !fs::is_directory(directory_, ec))
        throw Error("08001", "the folder of the tables '" + directory_ + "' does not exist");
    fs::directory_iterator it(directory_, ec);
    if (ec)
        throw Error("08001", "the folder of the tables '" + directory_ +
                                 "' cannot be read: " + ec.message());
}

const Catalog::Listing& Catalog::Current(bool relist) const {
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(directory_, ec);
    if (!relist && !ec && listing_ && listing_->reusable &&
        listing_->stampNs == SinceEpochNs(stamp))
        return *listing_;
    Listing l;
    l.tables = ListTables(directory_);
    for (size_t i = 0; i < l.tables.size(); ++i)
        l.byUpper[UpperAscii(l.tables[i].fileName)].push_back(i);
    if (!ec) {
        // Taken before the listing: a change during it leaves a time that differs.
        l.stampNs = SinceEpochNs(stamp);
        const int64_t nowNs = SinceEpochNs(fs::file_time_type::clock::now());
        l.reusable = IsSettled(l.stampNs, l.stampNs, nowNs);
    }
    listing_ = std::move(l);
    return *listing_;
}

std::vector<TableFile> Catalog::Tables() const {
    return Current(false).tables;
}

TableFile Catalog::Resolve(std::string_view written) const {
    const std::string wanted =
        HasDbfExtension(written) ? std::string(written) : std::string(written) + ".dbf";
    const std::string key = UpperAscii(wanted);
    const Listing* l = &Current(false);
    auto found = l->byUpper.find(key);
    // A name the kept listing lacks is looked for again in a fresh one.
    if (found == l->byUpper.end() && l->reusable) {
        l = &Current(true);
        found = l->byUpper.find(key);
    }
    if (found == l->byUpper.end())
        throw Error("42S02", "unknown table " + std::string(written) + ": no file " + wanted +
                                 " in " + directory_);
    const std::vector<size_t>& matches = found->second;
    if (matches.size() > 1) {
        for (size_t i : matches)
            if (l->tables[i].fileName == wanted) return l->tables[i];
        throw Error("HY000", "table " + std::string(written) +
                                 " is ambiguous: " + l->tables[matches[0]].fileName + " and " +
                                 l->tables[matches[1]].fileName);
    }
    return l->tables[matches[0]];
}

}  // namespace dbf::engine
