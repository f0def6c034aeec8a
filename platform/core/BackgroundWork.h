#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

// What a piece of background work sees of its request.
class BackgroundJob {
public:
    bool cancelled() const { return cancel_.load(); }
    void SetProgress(float p) { progress_.store(p); }
    // For blocking calls that take a cancel flag of their own.
    const std::atomic<bool>* cancelFlag() const { return &cancel_; }

private:
    template <class T> friend class BackgroundWork;
    std::atomic<bool> cancel_{false};
    std::atomic<float> progress_{0};
};

// Work run on a thread of its own and awaited in a frame task like any other
// operation (co_await WaitForOperation(work)), so that a long job (hashing,
// unpacking, checking a download) never holds up a frame. The work must not
// touch scene objects. What it logs is kept and written to the log on the main
// thread when the result is first taken. A work that throws logs why and gives
// a default T. Done on a frame after the one that
// started it, never within it. Dropping the request asks the work to stop and
// waits for it.
template <class T> class BackgroundWork : public AsyncOperation {
public:
    using Work = std::function<T(BackgroundJob&)>;

    static std::shared_ptr<BackgroundWork> Start(Work work) {
        auto w = std::shared_ptr<BackgroundWork>(new BackgroundWork());
        if (Runtime* rt = Runtime::Current()) w->firstDoneFrame_ = rt->frameCount() + 1;
        auto shared = w->shared_;
        w->thread_ = std::thread([shared, work = std::move(work)] {
            Debug::CaptureThisThread(&shared->log);
            try {
                shared->value.emplace(work(shared->job));
            } catch (const std::exception& e) {
                Debug::LogError(std::string("background work failed: ") + e.what());
                shared->value.emplace();
            }
            Debug::CaptureThisThread(nullptr);
            shared->finished.store(true);
        });
        return w;
    }
    ~BackgroundWork() override {
        shared_->job.cancel_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    bool isDone() const override {
        if (!shared_->finished.load()) return false;
        Runtime* rt = Runtime::Current();
        return !firstDoneFrame_ || !rt || rt->frameCount() >= *firstDoneFrame_;
    }
    float progress() const override { return isDone() ? 1.0f : std::min(shared_->job.progress_.load(), 0.999f); }
    void Cancel() { shared_->job.cancel_.store(true); }

    // The work's result, once done (waits for it otherwise).
    T& result() {
        if (thread_.joinable()) thread_.join();
        if (!logged_) {
            logged_ = true;
            for (const LogMessage& m : shared_->log) Debug::Write(m.type, m.message);
            shared_->log.clear();
        }
        return *shared_->value;
    }

private:
    BackgroundWork() : shared_(std::make_shared<Shared>()) {}
    struct Shared {
        BackgroundJob job;
        std::atomic<bool> finished{false};
        std::optional<T> value;
        std::vector<LogMessage> log;
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    std::optional<uint64_t> firstDoneFrame_;
    bool logged_ = false;
};

}  // namespace platform
