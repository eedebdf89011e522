// kelvarnost-bench-backup [--scale N] [--rounds N] [--dir DIR]: generates a demo base, then,
// round by round, times a backup of all its tables against `cp` of the same files followed by
// `sync`, and a restore of that backup against copying its files back over the base's with one
// fsync each, and prints each pair with its ratio. The targets: a backup at most 1.3 times its
// copy, a restore at most 1.3 times its copy.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The files of the backup put back over the base's as a plain copy would: each copied, then
// flushed once.
void CopyBack(const backup::Manifest& m, const fs::path& from, const fs::path& to) {
    for (const auto& e : m.files) {
        fs::copy_file(from / e.file, to / e.file, fs::copy_options::overwrite_existing);
        const int fd = ::open((to / e.file).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            std::perror("fsync");
            std::exit(1);
        }
        ::close(fd);
    }
}

void Report(const char* what, const char* plain, const std::vector<double>& plainTimes,
            const std::vector<double>& ownTimes, const std::vector<double>& ratios,
            uint64_t bytes) {
    const double c = Median(plainTimes), b = Median(ownTimes);
    // The rounds' own ratios too: on a busy machine a pair run back to back shares its load.
    std::printf(
        "%s median: %s %.3f s (%.0f MB/s), %s %.3f s (%.0f MB/s), ratio %.2f; "
        "median of the rounds' ratios %.2f (target <= 1.30)\n",
        what, plain, c, bytes / 1048576.0 / c, what, b, bytes / 1048576.0 / b, b / c,
        Median(ratios));
}

// Our own temporary paths: single quotes are enough.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 4000, rounds = 5;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--scale")
            scale = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    const fs::path work =
        dir.empty() ? fs::temp_directory_path() / "kelvarnost-bench-backup" : fs::path(dir);
    fs::remove_all(work);
    const fs::path base = work / "base", copies = work / "copies", plain = work / "plain";
    demo::GenerateDemoBase(base.string(), 1, scale);

    std::vector<std::string> tables;
    std::string files;
    uint64_t bytes = 0;
    for (const auto& e : fs::directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        bytes += fs::file_size(e.path());
        files += " " + Quoted(e.path().string());
        if (name.size() > 4 && name.substr(name.size() - 4) == ".DBF")
            tables.push_back(name.substr(0, name.size() - 4));
    }
    std::printf("base: %zu tables, %.1f MB, scale %d\n", tables.size(), bytes / 1048576.0, scale);

    std::vector<double> cp, bk, ratios, back, rs, restoreRatios;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(plain);
        fs::remove_all(copies);
        fs::create_directories(plain);
        ::sync();  // the page cache starts empty of dirty pages for each timing

        auto t = std::chrono::steady_clock::now();
        const std::string command = "cp" + files + " " + Quoted(plain.string()) + " && sync";
        if (std::system(command.c_str()) != 0) {
            std::cerr << "cp failed\n";
            return 1;
        }
        cp.push_back(Seconds(t));
        ::sync();

        t = std::chrono::steady_clock::now();
        const auto done = backup::MakeBackup({base.string(), tables, copies.string(), 0});
        bk.push_back(Seconds(t));
        ratios.push_back(bk.back() / cp.back());
        ::sync();

        t = std::chrono::steady_clock::now();
        CopyBack(done.manifest, done.folder, base);
        back.push_back(Seconds(t));
        ::sync();

        t = std::chrono::steady_clock::now();
        const auto outcome = backup::RestoreBackup(done.folder, done.manifest, base.string());
        rs.push_back(Seconds(t));
        if (!outcome.error.empty()) {
            std::cerr << "restore failed: " << outcome.error << "\n";
            return 1;
        }
        restoreRatios.push_back(rs.back() / back.back());
        std::printf(
            "round %d: cp+sync %.3f s, backup %.3f s; copy back+fsync %.3f s, restore %.3f s\n",
            r + 1, cp.back(), bk.back(), back.back(), rs.back());
    }
    Report("backup", "cp+sync", cp, bk, ratios, bytes);
    Report("restore", "copy back+fsync", back, rs, restoreRatios, bytes);
    fs::remove_all(work);
    return 0;
}
