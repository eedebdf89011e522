// The parts of a statement on worker threads that outlive it: a thread of its own per part costs
// the part its start and, at its end, the C library's release of its stack, which the caller
// waits for (a tenth of a millisecond per thread, a few times per statement). Each part is taken
// once, by whichever thread comes first: the caller takes what no worker has started, so the
// parts end however few workers there are, and nested splits cannot wait on each other.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "dbf/parts.h"

namespace dbf {

namespace {

struct Job {
    const std::function<void(int)>& run;
    const int parts;
    std::atomic<int> next{1};
    int running = 0;  // workers taking its parts; under the pool's lock

    void TakeAll() {
        for (int p = next++; p < parts; p = next++) run(p);
    }
};

class Pool {
  public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    // Asks for `tickets` workers to take the job's parts.
    void Offer(Job& job, int tickets) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            for (int i = 0; i < tickets; ++i) queue_.push_back(&job);
            while (idle_ < queue_.size() && threads_.size() < kMaxThreads) {
                try {
                    threads_.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    break;  // the caller takes the parts left
                }
                ++idle_;
            }
        }
        wake_.notify_all();
    }

    // Withdraws the job's tickets no worker took and waits for the workers that did.
    void Finish(Job& job) {
        std::unique_lock<std::mutex> hold(lock_);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), &job), queue_.end());
        done_.wait(hold, [&] { return job.running == 0; });
    }

  private:
    static constexpr size_t kMaxThreads = 64;

    void Work() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Job* job = queue_.front();
            queue_.pop_front();
            --idle_;
            ++job->running;
            hold.unlock();
            job->TakeAll();
            hold.lock();
            ++idle_;
            if (--job->running == 0) done_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> queue_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

Pool& Workers() {
    static Pool pool;
    return pool;
}

}  // namespace

void RunOnPool(int parts, const std::function<void(int)>& run) {
    Job job{run, parts};
    if (parts > 1) Workers().Offer(job, parts - 1);
    run(0);
    job.TakeAll();
    if (parts > 1) Workers().Finish(job);
}

}  // namespace dbf
