// kelvarnost-bench-odbc [DIR] [--scale N] [--rounds R] [--driver PATH]: generates a base of
// 100 * N documents (default scale 10000, about a million journal rows) and runs the cleaning's
// statement sequence (no kind kept, registers and every system table cleaned) through the engine
// and through unixODBC's driver manager and the driver, each time on a fresh copy of the base.
// Over R rounds (default 3; the path that goes first alternates) it keeps each statement's best
// time on each path and prints both side by side, then the cost of one call on each path,
// measured on a small query repeated many times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cleaning/statements.h"
#include "dictionary/system_tables.h"
#include "engine/database.h"
#include "tools/bench_odbc/odbc_session.h"
#include "tools/demo_base/demo_base.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Step {
    std::string table, sql;
};

struct Timing {
    long long rows = 0;
    double seconds = 0;
    std::string failure;
};

std::vector<Step> Sequence(const demo::DemoBaseSummary& base) {
    const std::string& d = base.cutoff;
    const std::string kept;  // no kind kept
    std::vector<Step> steps;
    for (const demo::DemoKind& k : base.kinds) {
        steps.push_back({k.header, cleaning::HeaderStatement(k.header, d)});
        const std::string t = cleaning::LinesTableOf(k.header);
        steps.push_back({t, cleaning::LinesStatement(t, d)});
    }
    for (const std::string& g : base.totals) steps.push_back({g, cleaning::TotalsStatement(g, d)});
    for (const std::string& a : base.movements)
        steps.push_back({a, cleaning::MovementsStatement(a, kept, d)});
    steps.push_back({cleaning::kJournalTable, cleaning::JournalStatement(kept, d)});
    for (const SystemTable& table : kSystemTables) {
        const std::string name(table.name);
        steps.push_back({name, *cleaning::SystemTableStatement(name, d)});
    }
    return steps;
}

// Reads every file of dir once, so that both passes start with the same warm cache.
void Warm(const std::string& dir) {
    std::vector<char> buffer(1 << 20);
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
    }
}

template <class Run>
Timing Time(Run&& run) {
    Timing t;
    const auto start = Clock::now();
    try {
        t.rows = run();
    } catch (const std::exception& e) {
        t.failure = e.what();
    }
    t.seconds = Since(start);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options{"/tmp/kelvarnost-bench-odbc", KELVARNOST_DBF_DRIVER_PATH};
    if (!ParseBenchOptions(argc, argv, "kelvarnost-bench-odbc", options)) return 2;
    std::string& dir = options.dir;
    const std::string& driver = options.driver;
    const int scale = options.scale, rounds = options.rounds;
    try {
        std::filesystem::remove_all(dir);
        const std::string pristine = dir + "/base", viaEngine = dir + "/engine",
                          viaOdbc = dir + "/odbc";
        auto t = Clock::now();
        const demo::DemoBaseSummary base = demo::GenerateDemoBase(pristine, 1, scale);
        std::printf("generated scale %d in %.1f s\n", scale, Since(t));

        const std::vector<Step> steps = Sequence(base);
        std::vector<Timing> engine(steps.size()), odbc(steps.size());
        auto keepBest = [](std::vector<Timing>& best, size_t i, Timing&& run, int round) {
            if (round == 0 || run.seconds < best[i].seconds) best[i] = std::move(run);
        };
        auto enginePass = [&](int round) {
            std::filesystem::remove_all(viaEngine);
            std::filesystem::copy(pristine, viaEngine);
            Warm(viaEngine);
            dbf::Database db(viaEngine);
            for (size_t i = 0; i < steps.size(); ++i)
                keepBest(engine, i, Time([&] { return db.Execute(steps[i].sql).rowsAffected; }),
                         round);
        };
        auto odbcPass = [&](int round) {
            std::filesystem::remove_all(viaOdbc);
            std::filesystem::copy(pristine, viaOdbc);
            Warm(viaOdbc);
            OdbcSession session(dir + "/ini", driver, viaOdbc);
            for (size_t i = 0; i < steps.size(); ++i)
                keepBest(odbc, i, Time([&] { return session.Execute(steps[i].sql); }), round);
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                enginePass(round);
                odbcPass(round);
            } else {
                odbcPass(round);
                enginePass(round);
            }
        }
        std::printf("best of %d rounds per statement\n", rounds);

        std::printf("\n%-10s %10s %10s %10s %10s %12s\n", "table", "engine", "engine s", "odbc",
                    "odbc s", "odbc-engine");
        double engineTotal = 0, odbcTotal = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            engineTotal += engine[i].seconds;
            odbcTotal += odbc[i].seconds;
            auto rows = [](const Timing& timing) {
                return timing.failure.empty() ? std::to_string(timing.rows) : std::string("failed");
            };
            std::printf("%-10s %10s %10.3f %10s %10.3f %9.1f ms\n", steps[i].table.c_str(),
                        rows(engine[i]).c_str(), engine[i].seconds, rows(odbc[i]).c_str(),
                        odbc[i].seconds, 1000 * (odbc[i].seconds - engine[i].seconds));
            if (engine[i].rows != odbc[i].rows ||
                engine[i].failure.empty() != odbc[i].failure.empty())
                std::printf("  MISMATCH: engine %s / odbc %s\n", engine[i].failure.c_str(),
                            odbc[i].failure.c_str());
        }
        std::printf("%-10s %10s %10.3f %10s %10.3f %9.1f ms (%.2f ms per statement)\n", "total", "",
                    engineTotal, "", odbcTotal, 1000 * (odbcTotal - engineTotal),
                    1000 * (odbcTotal - engineTotal) / static_cast<double>(steps.size()));

        // The cost of a call itself: a small query, many times on each path.
        const std::string probe = "SELECT COUNT(*) FROM `1SCONST`";
        constexpr int kCalls = 200;
        dbf::Database db(viaEngine);
        OdbcSession session(dir + "/ini", driver, viaOdbc);
        t = Clock::now();
        for (int i = 0; i < kCalls; ++i) db.Execute(probe);
        const double enginePer = Since(t) / kCalls;
        t = Clock::now();
        for (int i = 0; i < kCalls; ++i) session.Query(probe);
        const double odbcPer = Since(t) / kCalls;
        std::printf(
            "\none call of %s (%d times): engine %.3f ms, odbc %.3f ms, odbc adds %.3f ms\n",
            probe.c_str(), kCalls, 1000 * enginePer, 1000 * odbcPer, 1000 * (odbcPer - enginePer));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvarnost-bench-odbc: %s\n", e.what());
        return 1;
    }
    return 0;
}
