// kelvarnost-bench-backup [--scale N] [--rounds N] [--dir DIR] [--working] [--catalogs N]
//                         [--all]:
// generates a demo base (--working: the shape of a working base; --catalogs N: that many small
// catalog tables, so the folder holds many files), then, round by round, times
//   - a backup of the tables a purge changes (every table but the SC reference tables; --all:
//     every table) against one process copying the same files with one fsync each, and against
//     `cp` of them followed by `sync`;
//   - a restore of that backup against copying its files back over the base's with one fsync
//     each.
// The two sides of each pair run back to back, in turns first, so that a busy machine's load
// falls on both. Prints each round (with the system time of the sides run in this process),
// then min / median / max of every side and of the rounds' ratios, with the load average. The
// targets: a backup and a restore at most 1.3 times the copy.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "tools/demo_base/demo_base.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double SystemSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6;
}

// Wall time of f; with sys, the kernel's time on the process's behalf meanwhile, which tells a
// round slowed in the kernel (fresh pages for the page cache, the journal) from one short of CPU.
double Timed(const std::function<void()>& f, double* sys = nullptr) {
    const double s = SystemSeconds();
    const auto t = std::chrono::steady_clock::now();
    f();
    const double wall = Seconds(t);
    if (sys) *sys = SystemSeconds() - s;
    return wall;
}

struct Stats {
    double min, median, max;
};

Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double median =
        v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return {v.front(), median, v.back()};
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Copies the named files from one folder to another as a plain program would: each copied,
// then flushed once.
void CopyFlushed(const std::vector<std::string>& names, const fs::path& from, const fs::path& to) {
    for (const auto& name : names) {
        fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
        const int fd = ::open((to / name).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            std::perror("fsync");
            std::exit(1);
        }
        ::close(fd);
    }
}

void Line(const char* what, const std::vector<double>& times) {
    const Stats s = Of(times);
    std::printf("  %-26s min %.3f  median %.3f  max %.3f s\n", what, s.min, s.median, s.max);
}

void Ratio(const char* what, const std::vector<double>& ratios, bool target = true) {
    const Stats s = Of(ratios);
    std::printf("  %-26s min %.2f  median %.2f  max %.2f   %s\n", what, s.min, s.median, s.max,
                target ? "(target <= 1.30)" : "(for reference)");
}

// Our own temporary paths: single quotes are enough.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 4000, rounds = 5, catalogs = -1;
    bool working = false, all = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--scale" && value)
            scale = std::atoi(argv[++i]);
        else if (a == "--rounds" && value)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && value)
            dir = argv[++i];
        else if (a == "--catalogs" && value)
            catalogs = std::atoi(argv[++i]);
        else if (a == "--working")
            working = true;
        else if (a == "--all")
            all = true;
        else {
            std::cerr << "usage: kelvarnost-bench-backup [--scale N] [--rounds N] [--dir DIR] "
                         "[--working] [--catalogs N] [--all]\n";
            return 2;
        }
    }
    const fs::path work =
        dir.empty() ? fs::temp_directory_path() / "kelvarnost-bench-backup" : fs::path(dir);
    fs::remove_all(work);
    const fs::path base = work / "base", copies = work / "copies", plain = work / "plain",
                   flushed = work / "flushed";
    demo::DemoShape shape = working ? demo::DemoShape::Working() : demo::DemoShape{};
    if (catalogs >= 0) shape.catalogs = catalogs;
    demo::GenerateDemoBase(base.string(), 1, scale, shape);

    std::vector<std::string> tables;
    size_t inFolder = 0;
    for (const auto& e : fs::directory_iterator(base)) {
        ++inFolder;
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".DBF" &&
            (all || name.compare(0, 2, "SC") != 0))
            tables.push_back(name.substr(0, name.size() - 4));
    }
    // The files a backup of those tables holds, found by making one.
    const auto probe = backup::MakeBackup({base.string(), tables, copies.string(), 0});
    std::vector<std::string> names;
    std::string files;
    uint64_t bytes = 0;
    for (const auto& e : probe.manifest.files) {
        names.push_back(e.file);
        files += " " + Quoted((base / e.file).string());
        bytes += e.size;
    }
    std::printf(
        "base: %s shape, scale %d, %zu files in the folder; backed up: %zu tables, "
        "%zu files, %.1f MB; load %s\n",
        working ? "working" : "generated", scale, inFolder, tables.size(), names.size(),
        bytes / 1048576.0, Load().c_str());

    std::vector<double> cp, fl, bk, back, rs, toCp, toFl, restoreRatios;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(plain);
        fs::remove_all(flushed);
        fs::remove_all(copies);
        fs::create_directories(plain);
        fs::create_directories(flushed);
        const bool ownFirst = r % 2 == 1;
        ::sync();  // the page cache starts empty of dirty pages for each timing

        auto cpSync = [&] {
            const std::string command = "cp" + files + " " + Quoted(plain.string()) + " && sync";
            if (std::system(command.c_str()) != 0) {
                std::cerr << "cp failed\n";
                std::exit(1);
            }
        };
        auto copyFlushed = [&] { CopyFlushed(names, base, flushed); };
        backup::BackupDone done;
        auto makeBackup = [&] {
            done = backup::MakeBackup({base.string(), tables, copies.string(), 0});
        };
        double tCp = 0, tFl = 0, tBk = 0, sFl = 0, sBk = 0;
        if (ownFirst) {
            tBk = Timed(makeBackup, &sBk);
            ::sync();
        }
        tFl = Timed(copyFlushed, &sFl);
        ::sync();
        tCp = Timed(cpSync);
        ::sync();
        if (!ownFirst) {
            tBk = Timed(makeBackup, &sBk);
            ::sync();
        }
        cp.push_back(tCp);
        fl.push_back(tFl);
        bk.push_back(tBk);
        toCp.push_back(tBk / tCp);
        toFl.push_back(tBk / tFl);

        std::string error;
        auto restore = [&] {
            error = backup::RestoreBackup(done.folder, done.manifest, base.string()).error;
        };
        auto copyBack = [&] { CopyFlushed(names, done.folder, base); };
        double tBack = 0, tRs = 0, sBack = 0, sRs = 0;
        if (ownFirst) {
            tRs = Timed(restore, &sRs);
            ::sync();
            tBack = Timed(copyBack, &sBack);
        } else {
            tBack = Timed(copyBack, &sBack);
            ::sync();
            tRs = Timed(restore, &sRs);
        }
        ::sync();
        if (!error.empty()) {
            std::cerr << "restore failed: " << error << "\n";
            return 1;
        }
        back.push_back(tBack);
        rs.push_back(tRs);
        restoreRatios.push_back(tRs / tBack);
        std::printf(
            "round %d: copy+fsync %.3f s (sys %.3f), cp+sync %.3f s, backup %.3f s (sys %.3f); "
            "copy back+fsync %.3f s (sys %.3f), restore %.3f s (sys %.3f); load %s\n",
            r + 1, tFl, sFl, tCp, tBk, sBk, tBack, sBack, tRs, sRs, Load().c_str());
    }
    std::printf("%d rounds, %.1f MB in %zu files (load at the end %s):\n", rounds,
                bytes / 1048576.0, names.size(), Load().c_str());
    Line("copy+fsync", fl);
    Line("cp+sync", cp);
    Line("backup", bk);
    Line("copy back+fsync", back);
    Line("restore", rs);
    Ratio("backup / copy+fsync", toFl);
    Ratio("backup / cp+sync", toCp, false);
    Ratio("restore / copy back+fsync", restoreRatios);
    fs::remove_all(work);
    return 0;
}
