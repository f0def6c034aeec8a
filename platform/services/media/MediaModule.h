#pragma once

// The camera, recognition and video side of the platform (OpenCV and libav) is a
// module of its own, loaded the first time a camera, a target picture, a printed
// code or a video is used: the guide starts without loading those libraries.
// Installed as <prefix>/lib/quillmoor/modules/libquillmoor-media.so beside <prefix>/bin;
// tests and tools may link its objects in directly (qm_media_objects).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/services/media/CameraSource.h"
#include "platform/services/media/Recognizer.h"
#include "platform/services/media/VideoFrames.h"
#include "platform/services/render/Picture.h"

namespace platform {

// Recognition beside the frames, on the newest frame: a job handed over while
// another is in hand replaces the one waiting, so a slow device drops camera
// frames and never holds up the program's own. Desktop: a thread of its own;
// browser: the recognition kit in a web worker.
class RecognitionWorker {
public:
    struct Job {
        FramePtr frame;
        uint64_t generation = 0;  // a new generation starts from nothing tracked
        std::vector<uint64_t> ids;
        std::vector<TargetPtr> targets;
    };
    struct Result {
        uint64_t generation = 0;
        std::vector<uint64_t> ids;
        std::vector<Recognizer::State> states;  // one per id
    };
    virtual ~RecognitionWorker() = default;
    virtual void Submit(Job job) = 0;
    // Until every job handed over is done; where the calling thread may not
    // block (a browser page's), it returns at once.
    virtual void WaitIdle() = 0;
    // The newest finished job, once.
    virtual std::optional<Result> Take() = 0;
};

// A video file's sound track, decoded whole.
struct VideoSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

// What the program lends the module when it loads it: the picture decoder (the
// module has no image libraries of its own) and the rotation of a pose. The
// module calls nothing else of the program; it is linked so that a call to
// anything else fails its link, not its load.
struct MediaHost {
    static constexpr uint32_t kVersion = 1;
    uint32_t version = kVersion;
    uint32_t size = sizeof(MediaHost);
    std::optional<Picture> (*decodePicture)(std::span<const uint8_t> bytes, std::string* error) = nullptr;
    std::optional<Picture> (*loadPicture)(const std::string& path, std::string* error) = nullptr;
    void (*pictureThreadEnds)() = nullptr;
    Quaternion (*lookRotation)(Vector3 forward, Vector3 up) = nullptr;
};

// The program's table (services/media/Media.cpp).
const MediaHost& MediaHostTable();

// What the module offers. Built with the program it belongs to: a module of
// another build is refused by its version and size.
struct MediaModule {
    static constexpr uint32_t kVersion = 3;
    uint32_t version = kVersion;
    uint32_t size = sizeof(MediaModule);
    std::unique_ptr<CameraSource> (*openCamera)(const std::string& spec, bool loop, CameraFacing facing) = nullptr;
    TargetPtr (*loadTarget)(const std::string& path, const std::string& name, std::optional<TargetKind> kind,
                            std::string* error) = nullptr;
    std::unique_ptr<RecognitionWorker> (*newRecognitionWorker)() = nullptr;
    std::optional<std::string> (*decodeCode)(std::span<const uint8_t> bytes, std::string* error) = nullptr;
    std::unique_ptr<VideoFrames> (*openVideo)(const std::string& path, VideoFrames::Pixels pixels,
                                              std::string* error) = nullptr;
    // False when the file has no sound this build can decode.
    bool (*readVideoSound)(const std::string& path, VideoSound* sound) = nullptr;
};

// The module, loaded on first use (any thread); none, with the reason in error,
// when it is missing or of another build.
const MediaModule* Media(std::string* error = nullptr);

// How this build gets it, called once by Media(): the desktop loads the module
// (desktop/ModuleLoader.cpp), the browser has its own built in (browser/).
const MediaModule* LoadMediaModule(std::string* error);

}  // namespace platform

// The module's one entry point: none when the host's table is of another build.
extern "C" const platform::MediaModule* quillmoor_media_module(const platform::MediaHost* host);
