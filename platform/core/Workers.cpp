#include "platform/core/Workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

class Pool {
public:
    static Pool& Get() {
        static Pool pool;
        return pool;
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty()) Start();
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }
    void AtThreadEnd(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        atThreadEnd_.push_back(std::move(fn));
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

private:
    void Start() {
#ifdef __GLIBC__
        // Pictures and sounds pass through buffers of megabytes on several
        // threads. A fixed threshold has each such buffer mapped on its own and
        // given back when freed; the allocator's moving one keeps them in each
        // thread's arena, where they add up.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
        for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Run(); });
    }
    void Run() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_ && queue_.empty()) {
                    for (auto& fn : atThreadEnd_) fn();
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    std::vector<std::function<void()>> atThreadEnd_;
    bool stop_ = false;
};

}  // namespace

void Workers::Post(std::function<void()> work) { Pool::Get().Post(std::move(work)); }

void Workers::AtThreadEnd(std::function<void()> fn) { Pool::Get().AtThreadEnd(std::move(fn)); }

}  // namespace platform
