// kelvarnost-bench-backup [--scale N] [--rounds N] [--dir DIR]: generates a demo base, then,
// round by round, times a backup of all its tables against `cp` of the same files followed by
// `sync`, and prints both with their ratio. The target is a backup at most 1.3 times the copy.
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

    std::vector<double> cp, bk, ratios;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(plain);
        fs::remove_all(copies);
        fs::create_directories(plain);
        std::system("sync");

        auto t = std::chrono::steady_clock::now();
        const std::string command = "cp" + files + " " + Quoted(plain.string()) + " && sync";
        if (std::system(command.c_str()) != 0) {
            std::cerr << "cp failed\n";
            return 1;
        }
        cp.push_back(Seconds(t));
        std::system("sync");

        t = std::chrono::steady_clock::now();
        backup::MakeBackup({base.string(), tables, copies.string(), 0});
        bk.push_back(Seconds(t));
        ratios.push_back(bk.back() / cp.back());
        std::printf("round %d: cp+sync %.3f s, backup %.3f s\n", r + 1, cp.back(), bk.back());
    }
    const double c = Median(cp), b = Median(bk);
    // The rounds' own ratios too: on a busy machine a pair run back to back shares its load.
    std::printf(
        "median: cp+sync %.3f s (%.0f MB/s), backup %.3f s (%.0f MB/s), ratio %.2f; "
        "median of the rounds' ratios %.2f (target <= 1.30)\n",
        c, bytes / 1048576.0 / c, b, bytes / 1048576.0 / b, b / c, Median(ratios));
    fs::remove_all(work);
    return 0;
}
