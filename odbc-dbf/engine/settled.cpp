#include "engine/settled.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace dbf::engine {

namespace {

// How long a file's times may stay put while it is written: the clock the kernel stamps files
// with ticks every few milliseconds (its resolution, 1 to 10 ms), so a write within the tick of
// the last one may leave them unchanged. Three ticks, and never less than 10 ms.
int64_t StampTickNs() {
    static const int64_t tick = [] {
        int64_t ns = 100'000'000;  // no coarse clock to ask: a tenth of a second
#ifdef CLOCK_REALTIME_COARSE
        timespec res{};
        if (clock_getres(CLOCK_REALTIME_COARSE, &res) == 0)
            ns = std::max<int64_t>(10'000'000, 3 * (res.tv_sec * 1'000'000'000 + res.tv_nsec));
#endif
        return ns;
    }();
    return tick;
}

}  // namespace

bool IsSettled(int64_t modifiedNs, int64_t changedNs, int64_t nowNs) {
    constexpr int64_t kSecondNs = 1'000'000'000;
    const bool coarse = modifiedNs % kSecondNs == 0 && changedNs % kSecondNs == 0;
    const int64_t settleNs = coarse ? 2 * kSecondNs : StampTickNs();
    return std::max(modifiedNs, changedNs) <= nowNs - settleNs;
}

bool IsSettled(const FileIdentity& file) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return IsSettled(file.modifiedNs, file.changedNs, now);
}

}  // namespace dbf::engine
