#pragma once
// Work split in parts, each on a thread of its own: the scans of a large table and the setting of
// its flags.
#include <cstdint>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace dbf {

#ifdef _WIN32
// Runs run(0) on the calling thread and run(1) .. run(parts - 1) on the system's thread pool,
// whose threads outlive the call: a thread of its own costs each part about a millisecond to
// start under Wine (tens of microseconds on Linux), more than a part of a small table takes.
void RunOnPool(int parts, const std::function<void(int)>& run);
#endif

// Runs body(part, from, to) over `parts` consecutive ranges of 0..n - 1, part 0 on the calling
// thread; when no more threads can be had, the parts left run there too. The first exception of a
// part is raised once all have ended.
template <class Count, class Body>
void InParts(Count n, int parts, Body&& body) {
    const auto range = [&](int p) {
        const auto at = [&](int q) {
            return static_cast<Count>(static_cast<uint64_t>(n) * static_cast<uint64_t>(q) /
                                      static_cast<uint64_t>(parts));
        };
        return std::make_pair(at(p), at(p + 1));
    };
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto run = [&](int p) {
        try {
            const auto [from, to] = range(p);
            body(p, from, to);
        } catch (...) {
            errors[static_cast<size_t>(p)] = std::current_exception();
        }
    };
#ifdef _WIN32
    RunOnPool(parts, run);
#else
    std::vector<std::thread> pool;
    int p = 1;
    try {
        for (; p < parts; ++p) pool.emplace_back(run, p);
    } catch (const std::system_error&) {
        // No more threads: the parts left run here.
    }
    run(0);
    for (int q = p; q < parts; ++q) run(q);
    for (auto& t : pool) t.join();
#endif
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace dbf
