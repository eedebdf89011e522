#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "backup/backup.h"
#include "backup/paths.h"
#include "backup/table_files.h"
#include "util/servise.h"

namespace backup {

namespace {

// Room for the folder entries beside the copies.
constexpr uint64_t kRoomToSpare = 1 << 20;

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FsPath(path), ec);
}

// The stamp of a backup folder of this base, with its suffix as a number so that -10 comes
// after -9; false for any other name.
bool BackupKey(const std::string& name, const std::string& baseName,
               std::pair<std::string, int>& key) {
    const std::string prefix = baseName + "-";
    if (name.size() < prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    auto digits = [&](size_t from, size_t n) {
        return rest.size() >= from + n && std::all_of(rest.begin() + from, rest.begin() + from + n,
                                                      [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(0, 8) || rest[8] != '-' || !digits(9, 6)) return false;
    int suffix = 1;
    if (rest.size() > 15) {
        if (rest[15] != '-' || !digits(16, rest.size() - 16) || rest.size() > 19) return false;
        suffix = std::stoi(rest.substr(16));
    }
    key = {rest.substr(0, 15), suffix};
    return true;
}

// The first file of the manifest that a backup never writes: anything but a table, an index or
// memo file of a table in the same manifest, and the dictionary. Empty when there is none.
std::string ForeignFile(const Manifest& m) {
    std::unordered_set<std::string> stems;  // of the tables, upper-case
    for (const ManifestEntry& e : m.files)
        if (IsTableFileName(e.file)) stems.insert(UpperAscii(e.file.substr(0, e.file.size() - 4)));
    for (const ManifestEntry& e : m.files) {
        if (IsTableFileName(e.file) || EqualsNoCase(e.file, kDictionaryFile)) continue;
        const size_t dot = e.file.rfind('.');
        const std::string stem = dot == std::string::npos ? e.file : e.file.substr(0, dot);
        if (!stems.contains(UpperAscii(stem)) || !IsCompanionOf(e.file, stem + ".DBF"))
            return e.file;
    }
    return {};
}

// A table someone writes to is not replaced under them.
// Returns the tables held, so that no one takes them until they are replaced.
std::vector<std::unique_ptr<SourceFile>> CheckNotInUse(FileOps& ops, const std::string& baseDir,
                                                       const std::vector<std::string>& targets) {
    std::vector<std::unique_ptr<SourceFile>> held;
    for (const std::string& name : targets)
        if (IsTableFileName(name) && IsFile(Join(baseDir, name)))
            held.push_back(ops.Open(Join(baseDir, name), true));
    return held;
}

// The temporary copies not yet renamed into place, removed when the restore ends.
struct TempFiles {
    std::vector<std::string> paths;  // empty once renamed
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() {
        for (const std::string& p : paths) {
            std::error_code ec;
            if (!p.empty()) std::filesystem::remove(FsPath(p), ec);
        }
    }
};

// Reads a file of the backup, into target when given one, and raises BackupError unless it is
// what the manifest says.
void CopyChecked(FileOps& ops, const std::string& folder, const ManifestEntry& e,
                 TargetFile* target, CopyJob& job,
                 std::vector<std::string>* chunkHashes = nullptr) {
    const std::string path = Join(folder, e.file);
    if (!IsFile(path)) throw BackupError("в резервной копии нет файла " + e.file);
    const std::unique_ptr<SourceFile> source = ops.Open(path, false);
    if (source->Size() != e.size)
        throw BackupError("файл " + e.file + " резервной копии другого размера, чем в манифесте");
    if (CopyHashed(*source, target, e.file, job, chunkHashes) != e.sha256)
        throw BackupError("файл " + e.file + " резервной копии поврежден: SHA-256 не совпадает");
}

std::string Megabytes(uint64_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " МБ";
}

std::string Normal(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(FsPath(dir), ec);
    if (ec) p = FsPath(dir).lexically_normal();
    std::string s = Utf8(p);
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

}  // namespace

bool SameFolder(const std::string& a, const std::string& b) {
    return Normal(a) == Normal(b);
}

std::string ResolvedFolder(const std::string& dir) {
    return Normal(dir);
}

bool IsBackupOf(const Manifest& m, const std::string& baseDir) {
    if (m.resolved.empty()) return SameFolder(m.base, baseDir);
#ifdef _WIN32
    if (!EqualsNoCase(m.resolved, Normal(baseDir))) return false;
#else
    if (m.resolved != Normal(baseDir)) return false;
#endif
    return m.identity.empty() || m.identity == FolderIdentity(baseDir);
}

std::string FindBackup(const std::string& dir, const std::string& baseDir, FileOps& ops) {
    std::error_code ec;
    const auto status = std::filesystem::status(FsPath(dir), ec);
    if (!std::filesystem::exists(status)) throw BackupError("папки " + dir + " нет");
    if (!std::filesystem::is_directory(status))
        throw BackupError(dir + " - это не папка резервной копии");
    if (IsFile(Join(dir, kManifestName))) return dir;
    if (IsFile(Join(dir, kManifestTempName)))
        throw BackupError("резервная копия " + dir + " не закончена: нет манифеста");

    const std::string baseName = BaseFolderName(baseDir);
    std::vector<std::pair<std::pair<std::string, int>, std::string>> found;
    std::filesystem::directory_iterator it(FsPath(dir), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8(it->path().filename());
        std::pair<std::string, int> key;
        if (!it->is_directory(ec) || !BackupKey(name, baseName, key)) continue;
        if (!IsFile(Join(Utf8(it->path()), kManifestName))) continue;  // one that did not finish
        found.emplace_back(key, Utf8(it->path()));
    }
    if (ec) throw BackupError("не удалось прочитать папку " + dir + ": " + ErrorReason(ec));
    // Another base may have a folder of the same name: its manifest tells. The newest is the
    // one its manifest says was made last; a folder's name may have been given by anyone.
    std::sort(found.rbegin(), found.rend());
    std::string newest, newestTime;
    for (const auto& [key, folder] : found) {
        Manifest m;
        try {
            m = LoadManifest(folder, ops);
        } catch (const BackupError& e) {
            throw BackupError("резервная копия " + folder + " не читается: " + e.what());
        }
        if (!IsBackupOf(m, baseDir)) continue;
        if (newest.empty() || m.created > newestTime) {
            newest = folder;
            newestTime = m.created;
        }
    }
    if (!newest.empty()) return newest;
    throw BackupError("в папке " + dir + " нет законченных резервных копий базы " + baseName);
}

Manifest LoadManifest(const std::string& folder, FileOps& ops) {
    const std::string manifestPath = Join(folder, kManifestName);
    if (!IsFile(manifestPath))
        throw BackupError("в папке " + folder + " нет манифеста резервной копии");
    return ParseManifest(ReadWhole(ops, manifestPath));
}

Manifest VerifyBackup(const std::string& folder, const CopyProgress& progress, FileOps& ops) {
    Manifest m = LoadManifest(folder, ops);
    CopyJob job;
    for (const ManifestEntry& e : m.files) job.total += e.size;
    job.progress = progress;
    for (const ManifestEntry& e : m.files) {
        CopyChecked(ops, folder, e, nullptr, job);
    }
    return m;
}

RestoreOutcome RestoreBackup(const std::string& folder, const Manifest& manifest,
                             const std::string& baseDir, const CopyProgress& progress,
                             FileOps& ops) {
    RestoreOutcome out;
    for (const ManifestEntry& e : manifest.files) out.notRestored.push_back(e.file);
    auto fail = [&](const std::string& error) {
        out.error = error;
        return out;
    };
    if (!IsBackupOf(manifest, baseDir)) {
        const std::string now = Normal(baseDir);
        return fail("резервная копия сделана с базы " + manifest.base +
                    (manifest.resolved.empty() ? "" : " (папка " + manifest.resolved + ")") +
                    ", а источник данных указывает на " + baseDir +
                    (now == manifest.resolved ? " - другую папку по тому же пути"
                                              : " (папка " + now + ")"));
    }
    if (const std::string foreign = ForeignFile(manifest); !foreign.empty())
        return fail("в манифесте резервной копии файл " + foreign +
                    ", а резервная копия содержит только таблицы, их индексы и memo-файлы и " +
                    kDictionaryFile);

    out.leftovers = RemoveLeftovers(baseDir);

    // Every file is copied beside its old one and checked on the way; the copies replace the old
    // files only when all of them matched, so a bad backup changes nothing.
    std::vector<std::string> targets;
    std::vector<std::unique_ptr<SourceFile>> held;
    TempFiles temps;
    CopyJob job;
    for (const ManifestEntry& e : manifest.files) job.total += e.size;
    job.progress = progress;
    job.flushEach = false;
    try {
        // Each file goes back under the name it has in the base now, whatever its case.
        std::vector<std::string> names;
        for (const ManifestEntry& e : manifest.files) names.push_back(e.file);
        const std::vector<std::string> existing = FindFilesNoCase(baseDir, names);
        for (size_t i = 0; i < names.size(); ++i)
            targets.push_back(Join(baseDir, existing[i].empty() ? names[i] : existing[i]));
        CheckNotInUse(ops, baseDir, targets);
        const uint64_t free = ops.FreeSpace(baseDir);
        if (free < job.total + kRoomToSpare)
            throw BackupError("недостаточно места в папке базы " + baseDir + ": нужно " +
                              Megabytes(job.total + kRoomToSpare) + ", свободно " +
                              Megabytes(free));
        // A few files at once: hashing them one after another takes longer than the disk.
        temps.paths.resize(manifest.files.size());
        std::vector<WrittenCopy> copies(manifest.files.size());
        CopyEach(manifest.files.size(), job, [&](size_t i, CopyJob& own) {
            const ManifestEntry& e = manifest.files[i];
            const std::unique_ptr<TargetFile> copy =
                CreateTempBeside(ops, targets[i], temps.paths[i]);
            CopyChecked(ops, folder, e, copy.get(), own,
                        ChecksByChunks(e.size, job.total) ? &copies[i].chunks : nullptr);
            copies[i].path = temps.paths[i];
            copies[i].sha256 = e.sha256;
            copies[i].size = e.size;
            // The file put back has the access of the one it replaces, or of the base's file
            // when the backup was made.
            KeepAccess(IsFile(targets[i]) ? targets[i] : Join(folder, manifest.files[i].file),
                       temps.paths[i]);
        });
        CheckCopies(ops, copies);
        // A program may have opened a table while the copies were written. Held from here on
        // where a held file can be renamed over; on Windows the hold would refuse the rename.
        held = CheckNotInUse(ops, baseDir, targets);
#ifdef _WIN32
        held.clear();
#endif
    } catch (const std::exception& err) {
        return fail(err.what());
    }

    for (size_t i = 0; i < targets.size(); ++i) {
        try {
            ops.RenameOver(temps.paths[i], targets[i]);
        } catch (const std::exception& err) {
            // What was put back stays put back.
            try {
                ops.SyncDirectory(baseDir);
            } catch (const std::exception&) {
            }
            return fail(err.what());
        }
        temps.paths[i].clear();
        out.restored.push_back(manifest.files[i].file);
        out.notRestored.erase(out.notRestored.begin());
    }
    try {
        ops.SyncDirectory(baseDir);
    } catch (const std::exception& err) {
        return fail(err.what());
    }
    return out;
}

}  // namespace backup
