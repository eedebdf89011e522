// The parts of a statement on the process's thread pool. Each part is taken once, by whichever
// thread comes first: the caller takes what the pool has not started, so the parts end even when
// the pool cannot grow, and callbacks that find nothing left return at once.
#include <windows.h>

#include <atomic>

#include "dbf/parts.h"

namespace dbf {

namespace {

struct Shared {
    const std::function<void(int)>& run;
    const int parts;
    std::atomic<int> next{1};

    void TakeAll() {
        for (int p = next++; p < parts; p = next++) run(p);
    }
};

void CALLBACK Part(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) {
    static_cast<Shared*>(context)->TakeAll();
}

}  // namespace

void RunOnPool(int parts, const std::function<void(int)>& run) {
    Shared shared{run, parts};
    PTP_WORK work = parts > 1 ? ::CreateThreadpoolWork(Part, &shared, nullptr) : nullptr;
    if (work)
        for (int p = 1; p < parts; ++p) ::SubmitThreadpoolWork(work);
    run(0);
    shared.TakeAll();
    if (work) {
        // Every part has been taken; callbacks not yet started would find none.
        ::WaitForThreadpoolWorkCallbacks(work, TRUE);
        ::CloseThreadpoolWork(work);
    }
}

}  // namespace dbf
