// The single-instance guard over the kernel's named mutex. A mutex belongs to a thread, so a
// second thread stands in for the second copy of the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <string>
#include <thread>

#include "platform/clsMutex.h"
#include "platform/named_mutex.h"

struct clsMutexProbe {
    static std::string ErrorMessage(clsMutex& m, int32_t code) { return m.mtxErrorMessage(code); }
};

namespace {

// Claims the mutex on a thread of its own through a clsMutex, holds it until Release().
class Holder {
  public:
    explicit Holder(const std::string& name) {
        std::promise<int> created;
        std::future<int> result = created.get_future();
        std::future<void> release = release_.get_future();
        thread_ = std::thread([name, &created, release = std::move(release)]() mutable {
            clsMutex m;
            m.mtxSetName(name);
            created.set_value(m.mtxCreate());
            release.wait();
        });
        created_ = result.get();
    }
    ~Holder() { Release(); }

    int Created() const { return created_; }
    void Release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

  private:
    std::promise<void> release_;
    std::thread thread_;
    int created_ = -1;
};

// A unique name per test, so that no test sees another's mutex.
std::string TestMutexName() {
    return std::string("Kelvarnost test ") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

}  // namespace

TEST(WindowsGuard, SecondHolderIsRefusedUntilTheFirstReleases) {
    const std::string name = TestMutexName();
    Holder first(name);
    ASSERT_EQ(first.Created(), 1);

    clsMutex second;
    second.mtxSetName(name);
    EXPECT_EQ(second.mtxCreate(), 0);
    EXPECT_NE(second.mtxMutex(),
              0u);  // the handle opened the existing mutex; only the claim failed
    EXPECT_EQ(second.mtxRelease(), 0);

    first.Release();
    EXPECT_EQ(second.mtxCreate(), 1);  // the same handle, claimed this time
    Holder third(name);
    EXPECT_EQ(third.Created(), 0);
}

TEST(WindowsGuard, MutexOfAHolderThatEndedUnreleasedIsAbandonedThenClaimed) {
    const std::string name = TestMutexName();
    std::thread([&name] {
        MutexHandle h = MutexCreate(name);
        ASSERT_NE(h, 0u);
        ASSERT_EQ(MutexWait(h, 5), kWaitObject0);
        // A second handle keeps the mutex object alive after this thread has gone.
        ASSERT_NE(MutexCreate(name), 0u);
        EXPECT_NE(MutexCloseHandle(h), 0);  // closing does not release it
    }).join();

    MutexHandle h = MutexCreate(name);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(MutexWait(h, 5), kWaitAbandoned);
    EXPECT_NE(MutexRelease(h), 0);
    EXPECT_EQ(MutexWait(h, 5), kWaitObject0);
    EXPECT_NE(MutexRelease(h), 0);
    EXPECT_EQ(MutexRelease(h), 0);  // not owned any more
    EXPECT_NE(MutexCloseHandle(h), 0);

    Holder again(name);
    EXPECT_EQ(again.Created(), 1);
}

TEST(WindowsGuard, CreateTwiceWaitsOnceAndOneReleaseGivesItUp) {
    const std::string name = TestMutexName();
    clsMutex m;
    m.mtxSetName(name);
    ASSERT_EQ(m.mtxCreate(), 1);
    const MutexHandle handle = m.mtxMutex();
    m.mtxSetName("Other name");  // ignored once a handle exists
    EXPECT_EQ(m.mtxCreate(), 1);
    EXPECT_EQ(m.mtxMutex(), handle);

    // A Windows mutex counts its owner's waits; one wait means one release frees it.
    EXPECT_NE(m.mtxRelease(), 0);
    EXPECT_EQ(m.mtxRelease(), 0);
    Holder other(name);
    EXPECT_EQ(other.Created(), 1);
}

TEST(WindowsGuard, DestroyingTheHolderReleasesAndClosesIt) {
    const std::string name = TestMutexName();
    {
        clsMutex m;
        m.mtxSetName(name);
        ASSERT_EQ(m.mtxCreate(), 1);
    }
    // Released, not abandoned, and the last handle is closed: the name no longer exists.
    EXPECT_EQ(::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WindowsGuard, NoHandleFailsAsTheKernelFailsIt) {
    EXPECT_EQ(MutexWait(0, 5), kWaitFailed);
    EXPECT_EQ(MutexRelease(0), 0);
    EXPECT_EQ(MutexCloseHandle(0), 0);
    clsMutex nameless;
    EXPECT_EQ(nameless.mtxCreate(), 0);
    EXPECT_EQ(nameless.mtxMutex(), 0u);
}

TEST(WindowsGuard, ErrorTextOfTheSystem) {
    clsMutex m;
    const std::string denied = clsMutexProbe::ErrorMessage(m, 5);
    const std::string prefix = "Error: 5(&H5): ";
    ASSERT_EQ(denied.substr(0, prefix.size()), prefix) << denied;
    EXPECT_GT(denied.size(), prefix.size()) << denied;  // the system's own words follow
    EXPECT_NE(denied.back(), '\n') << denied;
    EXPECT_EQ(denied.find('\0'), std::string::npos);

    EXPECT_EQ(clsMutexProbe::ErrorMessage(m, -1), "Error: -1(&HFFFFFFFF): <No such error>");
    EXPECT_EQ(clsMutexProbe::ErrorMessage(m, 0x20001234),
              "Error: 536875572(&H20001234): <No such error>");
}
