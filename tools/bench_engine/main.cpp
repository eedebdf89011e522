// kelvarnost-bench-engine [DIR] [--scale N] [--no-key-cache]: generates a base of 100 * N documents
// in DIR (default scale 10000: about 1,000,000 journal rows, 3,150,000 lines, 2,000,000 movements),
// runs the cleaning's statement sequence through the engine (no kind kept, registers and all system
// tables cleaned) and prints the time of each statement, the total, the floor (one sequential
// read of every file with a warm cache plus one fsync, of one rewritten page, of each file the
// sequence modifies; and the same with every page of those files rewritten) and the
// peak memory. --no-key-cache scans the journal anew for every join. The base is regenerated on
// every run, since the sequence deletes from it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cleaning/statements.h"
#include "dictionary/system_tables.h"
#include "engine/database.h"
#include "tools/demo_base/demo_base.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Reads every file once, start to end; returns the bytes read.
uint64_t ReadAll(const std::vector<std::string>& files) {
    static std::vector<char> buffer(1 << 20);
    uint64_t total = 0;
    for (const auto& f : files) {
        const int fd = open(f.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ssize_t n;
        while ((n = read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<uint64_t>(n);
        close(fd);
    }
    return total;
}

// Writes every file back over itself, unchanged, so that all its pages are dirty.
void RewriteAll(const std::vector<std::string>& files) {
    static std::vector<char> buffer(1 << 20);
    for (const auto& f : files) {
        const int fd = open(f.c_str(), O_RDWR);
        if (fd < 0) continue;
        ssize_t n;
        off_t at = 0;
        while ((n = pread(fd, buffer.data(), buffer.size(), at)) > 0) {
            if (pwrite(fd, buffer.data(), static_cast<size_t>(n), at) != n) break;
            at += n;
        }
        close(fd);
    }
}

// Rewrites each file's first bytes unchanged and syncs it: one real fsync per file.
void TouchAndSyncAll(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        const int fd = open(f.c_str(), O_RDWR);
        if (fd < 0) continue;
        char head[32];
        const ssize_t n = pread(fd, head, sizeof head, 0);
        if (n > 0 && pwrite(fd, head, static_cast<size_t>(n), 0) == n) fsync(fd);
        close(fd);
    }
}

void SyncAll(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        const int fd = open(f.c_str(), O_RDWR);
        if (fd < 0) continue;
        fsync(fd);
        close(fd);
    }
}

struct Step {
    std::string table;
    std::string sql;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dir = "/tmp/kelvarnost-bench-base";
    int scale = 10000;
    bool keyCache = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--no-key-cache")
            keyCache = false;
        else
            dir = a;
    }
    if (scale < 1) {
        std::fprintf(stderr, "usage: kelvarnost-bench-engine [DIR] [--scale N] [--no-key-cache]\n");
        return 2;
    }

    // Generate in a child, so that the peak memory below is the engine's alone.
    std::filesystem::remove_all(dir);
    auto t = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        try {
            demo::GenerateDemoBase(dir, 1, scale);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::printf("generated scale %d in %.1f s\n", scale, Since(t));
    // A base being purged has not been written in the last seconds; the engine keeps join keys
    // only of files that have settled.
    sleep(3);

    // The sequence, as the cleaning builds it, nothing kept, over the demo base's kinds and
    // registers (the base is generated in the child, so its summary is not at hand here).
    const std::string d = demo::kDemoCutoff;
    const std::string kept;
    const char* kinds[] = {"12", "27", "45", "101", "136", "230", "311", "498", "1024", "2001"};
    std::vector<Step> steps;
    for (const char* k : kinds) {
        const std::string h = std::string("DH") + k, l = cleaning::LinesTableOf(h);
        steps.push_back({h, cleaning::HeaderStatement(h, d)});
        steps.push_back({l, cleaning::LinesStatement(l, d)});
    }
    for (const char* g : {"RG405", "RG1520"}) steps.push_back({g, cleaning::TotalsStatement(g, d)});
    for (const char* a : {"RA405", "RA1520"})
        steps.push_back({a, cleaning::MovementsStatement(a, kept, d)});
    steps.push_back({cleaning::kJournalTable, cleaning::JournalStatement(kept, d)});
    for (const SystemTable& table : kSystemTables) {
        const std::string name(table.name);
        steps.push_back({name, *cleaning::SystemTableStatement(name, d)});
    }

    dbf::Database db(dir);
    db.SetKeyCache(keyCache);
    std::vector<std::string> files, modified;
    uint64_t baseBytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        files.push_back(e.path().string());
        baseBytes += e.file_size();
    }
    for (const auto& name : db.TableNames())
        if (name.rfind("SC", 0) != 0) modified.push_back(dir + "/" + name + ".DBF");

    // Nothing of the generation left to write, and a warm cache.
    SyncAll(files);
    ReadAll(files);

    // One journal scan alone, to price the scans the sequence repeats.
    t = Clock::now();
    db.Execute("SELECT COUNT(*) FROM `1SJOURN` WHERE `1SJOURN`.DATE<{d '" + d + "'}");
    const double journalScan = Since(t);

    const double memBefore = PeakMiB();
    t = Clock::now();
    int64_t marked = 0;
    int journalScans = 0;
    for (const auto& step : steps) {
        const auto st = Clock::now();
        try {
            const auto r = db.Execute(step.sql);
            marked += r.rowsAffected;
            std::printf("  %-8s %9lld  %7.3f s\n", step.table.c_str(),
                        static_cast<long long>(r.rowsAffected), Since(st));
        } catch (const dbf::Error& e) {
            std::printf("  %-8s   failed  %7.3f s  %s\n", step.table.c_str(), Since(st), e.what());
        }
        journalScans += step.sql.find("`1SJOURN.DBF`") != std::string::npos;
    }
    const double total = Since(t);

    // The floor, after the sequence so that the files it touches are settled when the sequence
    // starts: one sequential read of every file (warm), and one fsync of each modified file with
    // one page rewritten, so that the fsync has something to write.
    t = Clock::now();
    const uint64_t read = ReadAll(files);
    const double readTime = Since(t);
    t = Clock::now();
    TouchAndSyncAll(modified);
    const double syncTime = Since(t);
    const double floor = readTime + syncTime;
    // After the sequence (so as not to touch the files before it): the floor with every page of the
    // modified files written: what an in-place purge that marks records all over the files has to
    // get to the disk.
    t = Clock::now();
    RewriteAll(modified);
    SyncAll(modified);
    const double writeFloor = readTime + Since(t);

    std::printf("base: %.1f MiB in %zu files (%.1f MiB read for the floor)\n",
                static_cast<double>(baseBytes) / 1048576.0, files.size(),
                static_cast<double>(read) / 1048576.0);
    std::printf("sequence: %zu statements, %lld records marked, %.3f s\n", steps.size(),
                static_cast<long long>(marked), total);
    std::printf("floor: %.3f s (read %.3f s + fsync %.3f s); sequence / floor = %.2f\n", floor,
                readTime, syncTime, total / floor);
    std::printf("floor with the modified files' pages written: %.3f s; sequence / that = %.2f\n",
                writeFloor, total / writeFloor);
    std::printf(
        "journal: one filtered scan %.3f s; the sequence joins with it %d times (%.3f s, "
        "%.0f%% of the sequence, if each join scanned it)\n",
        journalScan, journalScans, journalScan * journalScans,
        100.0 * journalScan * journalScans / total);
    std::printf("peak memory: %.1f MiB (%.1f MiB before the sequence)\n", PeakMiB(), memBefore);
    return 0;
}
