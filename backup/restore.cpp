#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "backup/backup.h"
#include "backup/paths.h"
#include "backup/table_files.h"

namespace backup {

namespace {

constexpr char kTempSuffix[] = ".kelvarnost-restore";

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

std::string ReadWhole(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw BackupError("не удалось прочитать " + path);
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw BackupError("ошибка чтения " + path);
    return s.str();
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

std::string FindBackup(const std::string& dir, const std::string& baseDir) {
    std::error_code ec;
    const auto status = std::filesystem::status(FsPath(dir), ec);
    if (!std::filesystem::exists(status)) throw BackupError("папки " + dir + " нет");
    if (!std::filesystem::is_directory(status))
        throw BackupError(dir + " - это не папка резервной копии");
    if (IsFile(Join(dir, kManifestName))) return dir;
    if (IsFile(Join(dir, kManifestTempName)))
        throw BackupError("резервная копия " + dir + " не закончена: нет манифеста");

    const std::string baseName = BaseFolderName(baseDir);
    std::string best;
    std::pair<std::string, int> bestKey;
    std::filesystem::directory_iterator it(FsPath(dir), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8(it->path().filename());
        std::pair<std::string, int> key;
        if (!it->is_directory(ec) || !BackupKey(name, baseName, key)) continue;
        if (!IsFile(Join(Utf8(it->path()), kManifestName))) continue;  // one that did not finish
        if (best.empty() || key > bestKey) {
            best = Utf8(it->path());
            bestKey = key;
        }
    }
    if (ec) throw BackupError("не удалось прочитать папку " + dir + ": " + Reason(ec));
    if (best.empty())
        throw BackupError("в папке " + dir + " нет законченных резервных копий базы " + baseName);
    return best;
}

Manifest VerifyBackup(const std::string& folder, const CopyProgress& progress) {
    const std::string manifestPath = Join(folder, kManifestName);
    if (!IsFile(manifestPath))
        throw BackupError("в папке " + folder + " нет манифеста резервной копии");
    Manifest m = ParseManifest(ReadWhole(manifestPath));
    CopyJob job;
    for (const ManifestEntry& e : m.files) job.total += e.size;
    job.progress = progress;
    for (const ManifestEntry& e : m.files) {
        const std::string path = Join(folder, e.file);
        if (!IsFile(path)) throw BackupError("в резервной копии нет файла " + e.file);
        SourceFile source(path, false);
        if (source.Size() != e.size)
            throw BackupError("файл " + e.file +
                              " резервной копии другого размера, чем в манифесте");
        if (CopyHashed(source, nullptr, e.file, job) != e.sha256)
            throw BackupError("файл " + e.file +
                              " резервной копии поврежден: SHA-256 не совпадает");
    }
    return m;
}

RestoreOutcome RestoreBackup(const std::string& folder, const Manifest& manifest,
                             const std::string& baseDir, const CopyProgress& progress) {
    RestoreOutcome out;
    for (const ManifestEntry& e : manifest.files) out.notRestored.push_back(e.file);
    auto fail = [&](const std::string& error) {
        out.error = error;
        return out;
    };
    if (!SameFolder(manifest.base, baseDir))
        return fail("резервная копия сделана с базы " + manifest.base +
                    ", а источник данных указывает на " + baseDir);

    // Each file goes back under the name it has in the base now, whatever its case.
    std::vector<std::string> targets;
    try {
        for (const ManifestEntry& e : manifest.files) {
            const std::string existing = FindFileNoCase(baseDir, e.file);
            targets.push_back(existing.empty() ? e.file : existing);
        }
        // A table in use is refused before anything is written.
        for (size_t i = 0; i < targets.size(); ++i)
            if (IsTableFileName(targets[i]) && IsFile(Join(baseDir, targets[i])))
                SourceFile(Join(baseDir, targets[i]), true);
    } catch (const BackupError& e) {
        return fail(e.what());
    }

    CopyJob job;
    for (const ManifestEntry& e : manifest.files) job.total += e.size;
    job.progress = progress;
    for (size_t i = 0; i < manifest.files.size(); ++i) {
        const ManifestEntry& e = manifest.files[i];
        const std::string target = Join(baseDir, targets[i]);
        const std::string temp = target + kTempSuffix;
        try {
            {
                SourceFile source(Join(folder, e.file), false);
                TargetFile written(temp);
                // The file could have changed since it was checked: check what is written.
                if (CopyHashed(source, &written, e.file, job) != e.sha256)
                    throw BackupError("файл " + e.file +
                                      " резервной копии изменился после проверки");
            }
            if (IsTableFileName(targets[i]) && IsFile(target)) SourceFile(target, true);
            RenameOver(temp, target);
            SyncDirectory(baseDir);
        } catch (const std::exception& err) {
            std::error_code ec;
            std::filesystem::remove(FsPath(temp), ec);
            return fail(err.what());
        }
        out.restored.push_back(e.file);
        out.notRestored.erase(out.notRestored.begin());
    }
    return out;
}

}  // namespace backup
