#pragma once

#include <functional>
#include <future>
#include <memory>

namespace platform {

// A few threads for work that must not hold up a frame (decoding pictures and
// sounds), started on first use and joined at exit once their queue is done.
class Workers {
public:
    static void Post(std::function<void()> work);
    // Runs on each worker thread as it ends, for a library's per-thread state.
    static void AtThreadEnd(std::function<void()> fn);
    template <class F> static auto Submit(F work) -> std::future<decltype(work())> {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto f = task->get_future();
        Post([task] { (*task)(); });
        return f;
    }
};

}  // namespace platform
