// kelvarnost-bench-engine [DIR] [--scale N] [--no-key-cache]: generates a base of 100 * N documents
// in DIR (default scale 10000: about 1,000,000 journal rows, 3,150,000 lines, 2,000,000 movements)
// and, straight after, runs through the engine the analysis (one sample header and its journal
// row per kind) and the cleaning's statement sequence (no kind kept, registers and all system
// tables cleaned). It prints each statement's time, then for the sequence its time, CPU and the
// floor (one read of every file with a warm cache, the 4 KiB pages holding a record the
// sequence marked written back, one fsync per modified file), for the analysis its time and its
// floor (one read of the files it reads), the peak memory and the threads. --no-key-cache scans
// the journal anew for every join. The base is regenerated on every run, since the sequence
// deletes from it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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

constexpr uint64_t kPage = 4096;

// The deletion flag of every record of a table file, read from its bytes a chunk at a time.
std::string Flags(const std::string& path) {
    static std::vector<char> buffer(1 << 20);
    std::string flags;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return flags;
    unsigned char h[12];
    if (pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h)) {
        const uint32_t count = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
        const uint64_t header = h[8] | h[9] << 8, length = h[10] | h[11] << 8;
        const uint64_t perChunk = length ? std::max<uint64_t>(1, buffer.size() / length) : 0;
        for (uint64_t first = 0; first < count && perChunk > 0; first += perChunk) {
            const uint64_t n = std::min<uint64_t>(perChunk, count - first);
            if (pread(fd, buffer.data(), n * length, static_cast<off_t>(header + first * length)) !=
                static_cast<ssize_t>(n * length))
                break;
            for (uint64_t i = 0; i < n; ++i) flags += buffer[i * length];
        }
    }
    close(fd);
    return flags;
}

// The pages of a file that hold a record whose flag went from live to deleted.
std::vector<uint64_t> MarkedPages(const std::string& path, const std::string& before,
                                  const std::string& after) {
    std::vector<uint64_t> pages;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return pages;
    unsigned char h[12];
    if (pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h)) {
        const uint64_t header = h[8] | h[9] << 8, length = h[10] | h[11] << 8;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            if (before[i] == '*' || after[i] != '*') continue;
            const uint64_t page = (header + i * length) / kPage;
            if (pages.empty()) pages.push_back(0);  // the header's date of last update
            if (pages.back() != page) pages.push_back(page);
        }
    }
    close(fd);
    return pages;
}

// Writes the given pages of a file back unchanged (runs of pages at once) and syncs it: what a
// purge that marked records on those pages has to get to the disk.
void WritePagesAndSync(const std::string& path, const std::vector<uint64_t>& pages) {
    static std::vector<char> buffer(1 << 20);
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return;
    size_t i = 0;
    while (i < pages.size()) {
        size_t j = i + 1;
        while (j < pages.size() && pages[j] == pages[j - 1] + 1 &&
               (j - i + 1) * kPage <= buffer.size())
            ++j;
        const off_t at = static_cast<off_t>(pages[i] * kPage);
        const ssize_t n = pread(fd, buffer.data(), (j - i) * kPage, at);
        if (n > 0 && pwrite(fd, buffer.data(), static_cast<size_t>(n), at) != n) break;
        i = j;
    }
    fdatasync(fd);
    close(fd);
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The threads of this process now, as /proc shows them.
int Threads() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int n = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Threads: %d", &n) == 1) break;
    std::fclose(f);
    return n;
}

// The most threads the engine ran at once while it lives, sampled every millisecond by a thread
// of its own (not counted).
class ThreadWatch {
  public:
    ThreadWatch()
        : watcher_([this] {
              while (!stop_) {
                  most_ = std::max(most_.load(), Threads() - 1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~ThreadWatch() { Stop(); }
    int Stop() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        return most_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> most_{1};
    std::thread watcher_;
};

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
    std::vector<std::string> files, modified, analysed;
    uint64_t baseBytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        files.push_back(e.path().string());
        baseBytes += e.file_size();
    }
    for (const auto& name : db.TableNames()) {
        if (name.rfind("SC", 0) != 0) modified.push_back(dir + "/" + name + ".DBF");
        if (name.rfind("DH", 0) == 0 || name == "1SJOURN")
            analysed.push_back(dir + "/" + name + ".DBF");
    }

    // Nothing of the generation left to write, and a warm cache; the flags as they were.
    SyncAll(files);
    ReadAll(files);
    std::vector<std::string> flagsBefore;
    for (const auto& f : modified) flagsBefore.push_back(Flags(f));

    // The analysis: a sample header of each kind and its journal row.
    const double memBefore = PeakMiB();
    double cpu = CpuSeconds();
    t = Clock::now();
    int analysisRows = 0;
    for (const char* k : kinds) {
        const std::string h = std::string("DH") + k;
        const auto sample = db.Execute("SELECT TOP 1 `" + h + "`.* FROM `" + h + "`");
        if (sample.rows.rows.empty()) continue;
        analysisRows += static_cast<int>(
            db.Execute("SELECT * FROM `1SJOURN` WHERE iddoc='" + sample.rows.rows[0][0].text + "'")
                .rows.rows.size());
    }
    const double analysis = Since(t), analysisCpu = CpuSeconds() - cpu;

    ThreadWatch watch;
    cpu = CpuSeconds();
    t = Clock::now();
    int64_t marked = 0;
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
    }
    const double total = Since(t), totalCpu = CpuSeconds() - cpu;
    const int threads = watch.Stop();

    // The floors, after the sequence so as not to touch the files before it, on the same files in
    // the page cache: one read of every file (and of the analysis' files), then the pages the
    // sequence marked records on written back and each modified file synced.
    std::vector<std::vector<uint64_t>> pages;
    uint64_t pageCount = 0;
    for (size_t i = 0; i < modified.size(); ++i) {
        pages.push_back(MarkedPages(modified[i], flagsBefore[i], Flags(modified[i])));
        pageCount += pages.back().size();
    }
    t = Clock::now();
    const uint64_t read = ReadAll(files);
    const double readTime = Since(t);
    t = Clock::now();
    int synced = 0;
    for (size_t i = 0; i < modified.size(); ++i)
        if (!pages[i].empty()) WritePagesAndSync(modified[i], pages[i]), ++synced;
    const double writeTime = Since(t);
    const double floor = readTime + writeTime;
    t = Clock::now();
    const uint64_t analysedBytes = ReadAll(analysed);
    const double analysisFloor = Since(t);

    std::printf("base: %.1f MiB in %zu files (%.1f MiB read for the floor)\n",
                static_cast<double>(baseBytes) / 1048576.0, files.size(),
                static_cast<double>(read) / 1048576.0);
    std::printf("sequence: %zu statements, %lld records marked, %.3f s (CPU %.3f s)\n",
                steps.size(), static_cast<long long>(marked), total, totalCpu);
    std::printf(
        "floor: %.3f s (read %.3f s + %llu marked pages, %.1f MiB, written and %d files synced "
        "%.3f s); sequence / floor = %.2f\n",
        floor, readTime, static_cast<unsigned long long>(pageCount),
        static_cast<double>(pageCount * kPage) / 1048576.0, synced, writeTime, total / floor);
    std::printf(
        "analysis: %d journal rows, %.3f s (CPU %.3f s); floor (one read of %.1f MiB) %.3f s; "
        "analysis / floor = %.2f\n",
        analysisRows, analysis, analysisCpu, static_cast<double>(analysedBytes) / 1048576.0,
        analysisFloor, analysis / analysisFloor);
    std::printf("peak memory: %.1f MiB (%.1f MiB before the analysis); threads: %d\n", PeakMiB(),
                memBefore, threads);
    return 0;
}
