#pragma once
// Work split in parts, each on a thread: the scans of a large table and the setting of
// its flags.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace dbf {

// Runs run(0) on the calling thread and run(1) .. run(parts - 1) on worker threads that outlive
// the call (the system's thread pool on Windows): a thread of its own costs each part tens of
// microseconds to start and end on Linux, about a millisecond under Wine, more than a part of a
// small table takes. The caller runs the parts no worker has started.
void RunOnPool(int parts, const std::function<void(int)>& run);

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
    RunOnPool(parts, run);
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace dbf
