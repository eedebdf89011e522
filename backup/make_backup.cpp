#include <filesystem>
#include <memory>
#include <system_error>

#include "backup/backup.h"
#include "backup/paths.h"
#include "backup/table_files.h"
#include "platform/clock.h"

namespace backup {

namespace {

// Room for the manifest and the folder entries beside the copies.
constexpr uint64_t kSlackBytes = 1 << 20;

std::string Stamp(std::time_t t, const char* format) {
    const std::tm tm = LocalTime(t);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

std::string Megabytes(uint64_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " МБ";
}

// The root, made when missing; a root that is a file, or cannot be made, is refused.
void PrepareRoot(const std::string& root) {
    if (root.empty()) throw BackupError("не задана папка для резервных копий");
    std::error_code ec;
    const auto status = std::filesystem::status(FsPath(root), ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            throw BackupError("папка для резервных копий " + root + " - это не папка");
        return;
    }
    std::filesystem::create_directories(FsPath(root), ec);
    if (ec)
        throw BackupError("не удалось создать папку для резервных копий " + root + ": " +
                          ErrorReason(ec));
}

// A new folder under root: the name, or the name with -2, -3, ... when two runs share a second.
std::string CreateFolder(const std::string& root, const std::string& name) {
    for (int n = 1; n < 100; ++n) {
        std::string candidate = Join(root, n == 1 ? name : name + "-" + std::to_string(n));
        std::error_code ec;
        if (std::filesystem::create_directory(FsPath(candidate), ec)) return candidate;
        if (ec) throw BackupError("не удалось создать папку " + candidate + ": " + ErrorReason(ec));
    }
    throw BackupError("в " + root + " слишком много резервных копий с именем " + name);
}

struct Source {
    std::string name;  // as on disk
    bool table;        // a .DBF: held with the driver's lock
    uint64_t size;
};

// A file of the new folder; nothing else may stand at its name.
std::unique_ptr<TargetFile> CreateIn(FileOps& ops, const std::string& folder,
                                     const std::string& name) {
    const std::string path = Join(folder, name);
    std::unique_ptr<TargetFile> file = ops.CreateNew(path);
    if (!file) throw BackupError("не удалось создать " + path + ": такой файл уже есть");
    return file;
}

// Whoever made the folder removes it again when the backup fails.
class PartialFolder {
  public:
    explicit PartialFolder(std::string path) : path_(std::move(path)) {}
    ~PartialFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(FsPath(path_), ec);
    }
    PartialFolder(const PartialFolder&) = delete;
    PartialFolder& operator=(const PartialFolder&) = delete;
    void Keep() { path_.clear(); }

  private:
    std::string path_;
};

}  // namespace

std::string BaseFolderName(const std::string& baseDir) {
    std::filesystem::path p = FsPath(baseDir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return Utf8(p.filename());
}

std::string BackupFolderName(const std::string& baseDir, std::time_t when) {
    return BaseFolderName(baseDir) + "-" + Stamp(when, "%Y%m%d-%H%M%S");
}

BackupDone MakeBackup(const BackupRequest& request, const CopyProgress& progress, FileOps& ops) {
    const std::string& base = request.baseDir;
    const std::time_t now = request.now ? request.now : std::time(nullptr);

    std::vector<Source> sources;
    uint64_t total = 0;
    auto add = [&](const std::string& name, bool table) {
        std::error_code ec;
        const uint64_t size = std::filesystem::file_size(FsPath(Join(base, name)), ec);
        if (ec)
            throw BackupError("не удалось прочитать " + Join(base, name) + ": " + ErrorReason(ec));
        sources.push_back({name, table, size});
        total += size;
    };
    for (const TableFiles& t : FindTableFiles(base, request.tables)) {
        if (t.dbf.empty()) continue;  // no such table: its statement fails on its own
        add(t.dbf, true);
        for (const std::string& f : t.more) add(f, false);
    }
    const std::string dd = FindFileNoCase(base, kDictionaryFile);
    if (dd.empty()) throw BackupError("в папке базы " + base + " нет файла " + kDictionaryFile);
    add(dd, false);

    // A table that someone writes to now is refused before anything is written.
    for (const Source& s : sources)
        if (s.table) ops.Open(Join(base, s.name), true);

    PrepareRoot(request.root);
    const uint64_t free = ops.FreeSpace(request.root);
    if (free < total + kSlackBytes)
        throw BackupError("недостаточно места для резервной копии в " + request.root + ": нужно " +
                          Megabytes(total + kSlackBytes) + ", свободно " + Megabytes(free));

    BackupDone done;
    done.folder = CreateFolder(request.root, BackupFolderName(base, now));
    PartialFolder partial(done.folder);
    // The copies are no more open to others than the base: the folder takes the base folder's
    // access, each file its original's.
    KeepAccess(base, done.folder);
    done.manifest.base = base;
    // Links in the base's path may point elsewhere by the time of a restore.
    done.manifest.resolved = ResolvedFolder(base);
    done.manifest.identity = FolderIdentity(base);
    done.manifest.created = Stamp(now, "%Y-%m-%d %H:%M:%S");

    CopyJob job;
    job.total = total;
    job.progress = progress;
    job.flushEach = false;
    // The table's file stays held while its index and memo files are copied after it: the
    // driver writes those only under that lock. A few tables are copied at once, each with its
    // own files: hashing them one after another takes longer than the disk.
    std::vector<std::pair<size_t, size_t>> groups;  // [first, last) of sources
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].table || groups.empty())
            groups.emplace_back(i, i + 1);
        else
            groups.back().second = i + 1;
    }
    done.manifest.files.resize(sources.size());
    std::vector<WrittenCopy> copies(sources.size());
    CopyEach(groups.size(), job, [&](size_t g, CopyJob& own) {
        std::unique_ptr<SourceFile> held;
        for (size_t i = groups[g].first; i < groups[g].second; ++i) {
            const Source& s = sources[i];
            std::unique_ptr<SourceFile> source = ops.Open(Join(base, s.name), s.table);
            const std::unique_ptr<TargetFile> target = CreateIn(ops, done.folder, s.name);
            ManifestEntry& e = done.manifest.files[i];
            e.file = s.name;
            e.size = source->Size();
            WrittenCopy& copy = copies[i];
            copy.path = Join(done.folder, s.name);
            copy.size = e.size;
            e.sha256 = CopyHashed(*source, target.get(), s.name, own,
                                  ChecksByChunks(e.size, total) ? &copy.chunks : nullptr);
            copy.sha256 = e.sha256;
            KeepAccess(Join(base, s.name), Join(done.folder, s.name));
            if (s.table) held = std::move(source);
        }
    });
    CheckCopies(ops, copies);

    {
        const std::unique_ptr<TargetFile> manifest = CreateIn(ops, done.folder, kManifestTempName);
        const std::string text = ManifestText(done.manifest);
        manifest->Write(text.data(), text.size());
        manifest->Finish();
        KeepAccess(Join(base, dd), Join(done.folder, kManifestTempName));
    }
    ops.RenameOver(Join(done.folder, kManifestTempName), Join(done.folder, kManifestName));
    ops.SyncDirectory(done.folder);
    ops.SyncDirectory(request.root);
    partial.Keep();
    done.bytes = job.done;
    return done;
}

}  // namespace backup
