#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <thread>

#include "dbf/bus_guard.h"

namespace dbf::detail {

namespace {

// A thread's guarded range. The handler reads only the slots of its own thread, which that thread
// filled before it published its id, so it needs no lock (and thread-local storage of a loaded
// library is not safe to reach from a handler).
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<pid_t> thread{0};
    const char* from = nullptr;
    const char* to = nullptr;
    sigjmp_buf* recovery = nullptr;
};

constexpr int kSlots = 128;
Slot slots[kSlots];

std::mutex installLock;
int users = 0;
struct sigaction previous {};

void OnBus(int signal, siginfo_t* info, void* context) {
    const pid_t self = gettid();
    const auto* at = static_cast<const char*>(info->si_addr);
    for (Slot& s : slots)
        if (s.thread.load(std::memory_order_acquire) == self && at >= s.from && at < s.to)
            siglongjmp(*s.recovery, 1);
    // Not a store of ours: whatever would have happened without us.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The faulting store runs again on return and ends the process as it would have.
        ::signal(signal, SIG_DFL);
    }
}

// The handler is in place while any thread stores under a guard, and only then.
class Installation {
  public:
    Installation() {
        const std::lock_guard hold(installLock);
        if (users++ > 0) return;
        struct sigaction ours {};
        ours.sa_sigaction = OnBus;
        ours.sa_flags = SA_SIGINFO;
        sigemptyset(&ours.sa_mask);
        sigaction(SIGBUS, &ours, &previous);
    }
    ~Installation() {
        const std::lock_guard hold(installLock);
        if (--users > 0) return;
        struct sigaction now {};
        // Someone who replaced our handler meanwhile keeps theirs.
        if (sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 &&
            now.sa_sigaction == OnBus)
            sigaction(SIGBUS, &previous, nullptr);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
};

Slot& Claim() {
    for (;;) {
        for (Slot& s : slots) {
            bool expected = false;
            if (s.taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
                return s;
        }
        std::this_thread::yield();
    }
}

void Release(Slot& s) {
    s.thread.store(0, std::memory_order_release);
    s.taken.store(false, std::memory_order_release);
}

}  // namespace

bool RunGuarded(const void* from, size_t length, void (*body)(void*), void* context) {
    const Installation installed;
    Slot& slot = Claim();
    sigjmp_buf recovery;
    slot.from = static_cast<const char*>(from);
    slot.to = slot.from + length;
    slot.recovery = &recovery;
    if (sigsetjmp(recovery, 0) != 0) {
        // Left the handler by a jump: SIGBUS is still blocked on this thread.
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        Release(slot);
        return false;
    }
    slot.thread.store(gettid(), std::memory_order_release);
    body(context);
    Release(slot);
    return true;
}

}  // namespace dbf::detail
