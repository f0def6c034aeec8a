#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/services/media/CameraFrame.h"
#include "platform/services/media/Recognizer.h"

namespace platform {

// One image target: a picture (recognised by its features) or a printed code
// (recognised by its text), loaded from the content's "Targets" folder. While
// tracked, the object's transform is the target's pose seen from the main
// camera, for a target `targetWidth` units wide.
//
// Found and lost arrive on the main thread at the start of a frame, alternate
// (found, lost, found ...) and never while no image tracker is enabled. A
// controller switched off forgets its tracking without a lost.
// Classes built on it that override OnEnable or OnDisable call these first.
class ImageTargetController : public Component {
public:
    // Read when the target loads, on the first frame after the controller is
    // enabled; set it before that. `path` is a file name in "Targets" (empty:
    // `name` + ".png"); folders and ".." are refused, and the target stays off.
    struct ImageFileSource {
        std::string path;
        std::string name;
    };
    ImageFileSource imageFileSource;
    // What the picture is, when the scene knows: a sticker needs no search for
    // a code when it loads; a picture set as a code without one is refused.
    // None: found out from the picture.
    std::optional<TargetKind> kind;
    float targetWidth = 1;
    // Off: the transform is left alone while tracked.
    bool followPose = true;

    Event<> targetFound;
    Event<> targetLost;

    bool isTracked() const { return tracked_; }
    // Where the target was last seen, in pixels of the camera frame (x right, y down).
    const Outline& outline() const { return outline_; }
    // The target loaded and is being looked for; a refused or unreadable one is not.
    bool targetReady() const { return ready_; }
    const std::string& loadError() const { return loadError_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class VisionServer;
    bool tracked_ = false;
    bool ready_ = false;
    Outline outline_{};
    std::string loadError_;
};

}  // namespace platform
