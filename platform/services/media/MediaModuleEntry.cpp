/*
 * Gives the host a table of media functions and keeps the host pointer that media::Host()
 * dereferences, so the entry call must succeed before Host() is used. The table's recognition
 * worker runs a Recognizer on its own thread, with one slot for a waiting job and one for a
 * finished result. Both slots and the two flags are guarded by one mutex.
 */
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/services/media/MediaKit.h"

namespace platform {

namespace {

const MediaHost* g_host = nullptr;

// The recognizer on a thread of its own.
class ThreadWorker final : public RecognitionWorker {
public:
    ThreadWorker() : thread_([this] { Run(); }) {}
    ~ThreadWorker() override {
        {
            std::lock_guard lock(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Submit(Job j) override {
        {
            std::lock_guard lock(m_);
            // Replaces a job still waiting: if 2 and 3 arrive while 1 is being processed, 2 is
            // dropped and 3 runs next.
            pending_ = std::move(j);
        }
        // Run and WaitIdle wait on the same condition, so waking just one could miss the worker.
        cv_.notify_all();
    }
    void WaitIdle() override {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return !pending_ && !busy_; });
    }
    std::optional<Result> Take() override {
        std::lock_guard lock(m_);
        // Empties the slot, so a result is handed out once; a plain move would leave the optional
        // engaged.
        return std::exchange(done_, std::nullopt);
    }

private:
    void Run() {
        for (;;) {
            Job j;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return quit_ || pending_; });
                // Tested before the job is taken: on quit a waiting job is dropped, and the
                // destructor waits at most for the one in progress.
                if (quit_) return;
                j = std::move(*pending_);
                pending_.reset();
                // Set under the same lock that empties the slot, or WaitIdle could see idle before
                // the result is stored.
                busy_ = true;
            }
            // A new generation must not inherit streaks or followed points from the previous one's
            // frames.
            if (j.generation != generation_) {
                recognizer_.Reset();
                generation_ = j.generation;
            }
            // SetTargets rebuilds the descriptor indexes, so it is skipped while the list is
            // unchanged.
            if (recognizer_.targets() != j.targets) recognizer_.SetTargets(j.targets);
            Result r{j.generation, j.ids, recognizer_.Process(*j.frame)};
            {
                std::lock_guard lock(m_);
                done_ = std::move(r);
                busy_ = false;
            }
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::optional<Job> pending_;
    std::optional<Result> done_;
    bool busy_ = false;
    bool quit_ = false;
    // Used by the worker thread alone, hence without the lock.
    Recognizer recognizer_;
    uint64_t generation_ = 0;
    std::thread thread_;  // last: it starts once the rest is ready
};

const MediaModule kModule = [] {
    MediaModule m;
    m.openCamera = [](const std::string& spec, bool loop, CameraFacing) { return media::OpenCamera(spec, loop); };
    m.loadTarget = [](const std::string& path, const std::string& name, std::optional<TargetKind> kind, std::string* error) {
        return TargetModel::Load(path, name, error, kind);
    };
    m.newRecognitionWorker = []() -> std::unique_ptr<RecognitionWorker> { return std::make_unique<ThreadWorker>(); };
    m.decodeCode = &media::DecodeCode;
    m.openVideo = &media::OpenVideo;
    m.readVideoSound = &media::ReadVideoSound;
    return m;
}();

}  // namespace

const MediaHost& media::Host() { return *g_host; }

}  // namespace platform

extern "C" const platform::MediaModule* quillmoor_media_module(const platform::MediaHost* host) {
    using platform::MediaHost;
    if (!host || host->version != MediaHost::kVersion || host->size != sizeof(MediaHost)) return nullptr;
    // The pointer is kept, not a copy, so the host must outlive the module's use.
    platform::g_host = host;
    return &platform::kModule;
}
