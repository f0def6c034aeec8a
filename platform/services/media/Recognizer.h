#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/media/CameraFrame.h"

namespace platform {

enum class TargetKind { Picture, Code };

// A target image ready for recognition. A picture holding a printed code is a
// code target (recognised by the code's text); any other picture is recognised
// by its local features. Immutable once loaded, so threads share it.
class TargetModel {
public:
    struct Impl;
    // None, with the reason, when the file is missing, not a picture, or has too
    // little detail to be recognised. `kind`, when the caller knows it: a
    // picture is not searched for a code (the costliest part of loading one), a
    // code is refused when none can be read in it; none: a picture holding a
    // readable code is a code.
    static std::shared_ptr<const TargetModel> Load(const std::string& path, const std::string& name,
                                                   std::string* error = nullptr,
                                                   std::optional<TargetKind> kind = std::nullopt);
    ~TargetModel();

    const std::string& name() const;
    TargetKind kind() const;
    const std::string& codeText() const;  // code targets only
    int width() const;                    // of the picture as loaded
    int height() const;
    int featureCount() const;  // picture targets
    const Impl& impl() const { return *impl_; }

private:
    explicit TargetModel(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
using TargetPtr = std::shared_ptr<const TargetModel>;

// Finds targets in a stream of frames. Stateful: a found picture target is then
// followed from frame to frame (optical flow on its matched points), which costs
// far less than finding it again; a target must be seen in `framesToFind`
// frames running to count as tracked and missed in `framesToLose` to stop, so
// one odd frame changes nothing. Not thread-safe: one thread drives it.
class Recognizer {
public:
    struct Options {
        bool followBetweenFrames = true;  // off: detect, match and solve on every frame
        int framesToFind = 2;
        int framesToLose = 3;
        // While something is followed, a search for the other targets runs on
        // every n-th frame only.
        int searchEvery = 4;
        float horizontalFovDegrees = 60;  // of the camera, for the pose
    };

    struct State {
        bool tracked = false;  // after the hysteresis
        bool seen = false;     // in this very frame
        Outline outline{};     // where it was last seen
        TargetPose pose;       // for a target one unit wide
    };

    Recognizer();
    explicit Recognizer(Options options);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // The targets to look for. A target kept from the last call keeps its state.
    void SetTargets(std::vector<TargetPtr> targets);
    const std::vector<TargetPtr>& targets() const;
    // Threads the image library may use inside one Process call, for the whole
    // process (0: its default). Benchmarks pin it to one core.
    static void SetThreadCount(int threads);

    // Forgets every state: nothing tracked, nothing followed.
    void Reset();
    // One state per target, in the order of SetTargets.
    const std::vector<State>& Process(const CameraFrame& frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
