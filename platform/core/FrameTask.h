#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Component;

// Something that completes later (a scene load, a request); polled once per frame.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, EndOfFrame, Until, Operation };

// A routine that runs across frames: `co_await` one of the waits below between
// steps. It is created suspended and runs only once a host starts it.
class FrameTask {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        uint64_t waitFrame = 0;     // frame in which the wait began
        double waitStart = 0;       // scaled time at which a seconds wait began
        double waitSeconds = 0;
        std::function<bool()> until;
        std::shared_ptr<AsyncOperation> operation;

        FrameTask get_return_object() { return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    FrameTask(FrameTask&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    FrameTask& operator=(FrameTask&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    ~FrameTask() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit FrameTask(Handle h) : handle_(h) {}
    Handle handle_;
};

// Waits. Every wait suspends at least until a later frame, except EndOfFrame,
// which resumes after the current frame has been drawn.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const;
    void await_resume() const noexcept {}
};
// Seconds of scaled time; never resumes within the same frame, also for 0 or less.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const;
    void await_resume() const noexcept {}
};
// Checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h);
    void await_resume() const noexcept {}
};
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};
// Resumes on the first frame after the operation reports done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h);
    void await_resume() const noexcept {}
};

struct TaskState;

// Opaque reference to a started task. Stopping one that has finished is harmless.
class TaskHandle {
public:
    TaskHandle() = default;
    // Set: refers to a started task (running or not).
    explicit operator bool() const { return set_; }
    bool IsRunning() const;
    bool operator==(const TaskHandle& o) const { return set_ == o.set_ && state_.lock() == o.state_.lock(); }

private:
    friend class Component;
    friend class Runtime;
    TaskHandle(std::weak_ptr<TaskState> s) : state_(std::move(s)), set_(true) {}
    std::weak_ptr<TaskState> state_;
    bool set_ = false;
};

// The same wait, for awaiting another task.
inline WaitUntil WaitForTask(TaskHandle h) {
    return WaitUntil([h] { return !h.IsRunning(); });
}

}  // namespace platform
