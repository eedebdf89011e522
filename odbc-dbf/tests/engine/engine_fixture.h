#pragma once
// Shared pieces of the engine tests: a temporary folder, raw file bytes, and the cleaning's
// statements built from the same literal pieces the cleaning run concatenates.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "engine/database.h"
#include "tests/support/scratch_dir.h"

namespace enginetest {

using ::TempDir;

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits until files just written count as settled: the driver keeps what it read of a file (its
// keys, its column index) only once the file's times are older than a few ticks of the clock
// that stamps files (at most 100 ms).
// Setting the times back does not do, since that moves the change time to now.
inline void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// The folder's files and their bytes, to show that a statement changed nothing.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = ReadBytes(e.path().string());
    return out;
}

// Deletion flags of every record, read straight from the file ("*" or " ").
inline std::string Flags(const std::string& path) {
    const std::string b = ReadBytes(path);
    const auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    const uint32_t count = u(4) | u(5) << 8 | u(6) << 16 | static_cast<uint32_t>(u(7)) << 24;
    const uint32_t header = u(8) | u(9) << 8, length = u(10) | u(11) << 8;
    std::string flags;
    for (uint32_t i = 0; i < count; ++i) flags += b[header + static_cast<size_t>(i) * length];
    return flags;
}

// The cleaning run's statements.
inline std::string HeaderStatement(const std::string& h, const std::string& d) {
    return "DELETE `" + h + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + h + ".dbf` `" + h +
           "` WHERE `1SJOURN`.IDDOC =`" + h + "`.IDDOC AND ((`1SJOURN`.DATE<{d '" + d + "'}))";
}
inline std::string LinesStatement(const std::string& t, const std::string& d) {
    return "DELETE `" + t + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + t + ".dbf` `" + t +
           "` WHERE `1SJOURN`.IDDOC = `" + t + "`.IDDOC AND ((`1SJOURN`.DATE<{d '" + d + "'}))";
}
inline std::string KeptTerm(const std::string& kind) {
    return " `1sjourn`.IDDOCDEF<>'" + kind + "' AND ";
}
inline std::string TotalsStatement(const std::string& g, const std::string& d) {
    return "DELETE `" + g + "`.* FROM `" + g + ".dbf` `" + g + "` WHERE `" + g + "`.PERIOD<{d '" +
           d + "'}";
}
inline std::string MovementsStatement(const std::string& a, const std::string& k,
                                      const std::string& d) {
    return "DELETE `" + a + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + a + ".dbf` `" + a +
           "` WHERE `1SJOURN`.IDDOC =`" + a + "`.IDDOC AND " + k + "((`1SJOURN`.DATE<{d '" + d +
           "'}))";
}
inline std::string JournalStatement(const std::string& k, const std::string& d) {
    const std::string j = "1sjourn";
    return "DELETE `" + j + "`.* FROM `" + j + ".dbf` `" + j + "` WHERE " + k + " `" + j +
           "`.DATE<{d '" + d + "'}";
}
inline std::string SystemStatement(const std::string& s, const std::string& d) {
    if (s == "1sconst")
        return "DELETE `" + s + "`.* FROM `" + s + ".dbf` `" + s +
               "` WHERE objid <> '     0   ' AND `" + s + "`.DATE<{d '" + d + "'}";
    if (s == "1scrdoc")
        return "DELETE `" + s + "`.* FROM `" + s + ".dbf` `" + s + "` WHERE `" + s +
               "`.childdate<{d '" + d + "'}";
    return "DELETE `" + s + "`.* FROM `" + s + ".dbf` `" + s + "` WHERE `" + s + "`.DATE<{d '" + d +
           "'}";
}
inline std::string SampleStatement(const std::string& name) {
    return "SELECT TOP 1 `" + name + "`.* FROM `" + name + "`";
}
inline std::string KindStatement(const std::string& id) {
    return "SELECT * FROM `1SJOURN` WHERE iddoc='" + id + "'";
}

}  // namespace enginetest
