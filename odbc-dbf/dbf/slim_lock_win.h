#pragma once
// A lock for the driver's Windows code, for std::lock_guard. MinGW's std::mutex comes from
// winpthreads, which waits on an event of the kernel once the lock is contended: under Wine each
// wait and each wake is a round trip to its server, while a slim reader/writer lock waits on a
// futex of the host.
#include <windows.h>

namespace dbf {

class SlimLock {
  public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;
    void lock() { ::AcquireSRWLockExclusive(&lock_); }
    void unlock() { ::ReleaseSRWLockExclusive(&lock_); }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace dbf
