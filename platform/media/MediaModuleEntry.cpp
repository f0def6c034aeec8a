#include <oneapi/tbb/global_control.h>

#include <cstdlib>
#include <mutex>
#include <opencv2/core/utility.hpp>
#include <optional>

#include "platform/media/MediaKit.h"

namespace platform {

namespace {

// OpenCV runs its parallel loops on a pool of worker threads. Unheld, the pool is
// only told to stop while the program exits, and its threads go on ending after
// the program's own teardown (seen as a fault in the leak checker on a slow
// machine). Held, the program can end them and wait.
std::mutex poolMutex;
std::optional<oneapi::tbb::task_scheduler_handle> pool;

// Before the pool's first thread starts: a pool made unheld cannot be waited for.
void HoldPool() {
    std::lock_guard lock(poolMutex);
    if (pool) return;
    pool.emplace(oneapi::tbb::attach{});
    cv::setNumThreads(-1);
}

bool EndPool(bool restart) {
    bool ended = true;
    {
        std::lock_guard lock(poolMutex);
        if (!pool) return true;
        // OpenCV's own arena holds the pool too: let it go, or the wait is refused.
        cv::setNumThreads(0);
        ended = oneapi::tbb::finalize(*pool, std::nothrow);
        pool.reset();
    }
    if (restart) HoldPool();
    return ended;
}

// Made when the module's objects load, after OpenCV's libraries: the exit
// handler runs before those libraries tear down, when the program's threads have
// ended.
const struct PoolAtExit {
    PoolAtExit() {
        HoldPool();
        std::atexit([] { EndPool(false); });
    }
} poolAtExit;

// Forwards each call to a Recognizer of its own, so two engines made by newRecognizer do not share
// one.
class Recognition final : public RecognitionEngine {
public:
    void SetTargets(std::vector<TargetPtr> targets) override { recognizer_.SetTargets(std::move(targets)); }
    const std::vector<TargetPtr>& targets() const override { return recognizer_.targets(); }
    void Reset() override { recognizer_.Reset(); }
    const std::vector<Recognizer::State>& Process(const CameraFrame& frame) override { return recognizer_.Process(frame); }

private:
    Recognizer recognizer_;
};

const MediaModule kModule = [] {
    MediaModule m;
    m.openCamera = &media::OpenCamera;
    m.loadTarget = [](const std::string& path, const std::string& name, std::string* error) {
        return TargetModel::Load(path, name, error);
    };
    m.newRecognizer = []() -> std::unique_ptr<RecognitionEngine> { return std::make_unique<Recognition>(); };
    m.decodeCode = &media::DecodeCode;
    m.openVideo = &media::OpenVideo;
    m.readVideoSound = &media::ReadVideoSound;
    m.endWorkerThreads = [] { return EndPool(true); };
    return m;
}();

}  // namespace

}  // namespace platform

// The table has static storage, so the caller must not free the pointer.
extern "C" const platform::MediaModule* quillmoor_media_module() { return &platform::kModule; }
