#pragma once

#include <memory>
#include <string>

#include "platform/services/media/CameraFrame.h"

namespace platform {

// What became of the camera. Running means granted: the source opened and gives
// frames. The others say why there is no picture, so a scene can tell the visitor.
enum class CameraStatus {
    Off,               // nothing asked for the camera
    Running,
    Ended,             // a file or folder source without looping played to its end
    NoDevice,          // no camera, or no source configured
    DeviceBusy,        // another program holds the camera
    PermissionDenied,  // the system refused access to the camera
    CannotOpen,        // a file or folder that cannot be read, not a camera
    Vanished,          // it worked, then went away (unplugged, folder removed)
};
const char* ToString(CameraStatus status);

// Which camera of a phone: the one on its back (codes, stickers) or the one
// facing the visitor (a selfie). A desktop source has one camera for both.
enum class CameraFacing { Back, Front };

// A camera source, chosen by a text (the --camera flag, the "camera" setting):
//   auto               the first V4L2 device that opens (/dev/video0 to 9)
//   /dev/videoN or N   that V4L2 device
//   FILE               a video file
//   DIR or DIR@FPS     the pictures of a folder, by name, FPS a second (default 10)
// File and folder sources are stepped by the frame clock, so a headless run
// sees the same frame at the same instant every time; devices run on a
// capture thread and hand over the newest picture.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Opens the source; its status says how it went. Never null. `facing`
    // chooses between a phone's cameras; a desktop source has one for both.
    static std::unique_ptr<CameraSource> Open(const std::string& spec, bool loop = true,
                                              CameraFacing facing = CameraFacing::Back);
    CameraFacing facing() const { return facing_; }

    CameraStatus status() const { return status_; }
    const std::string& reason() const { return reason_; }  // why it is not running
    const std::string& spec() const { return spec_; }
    // Frames a second of a file or folder; 0 for a device.
    double frameRate() const { return rate_; }
    // Frames in a file or folder; 0 when unknown.
    int64_t frameCount() const { return count_; }

    // The frame for `seconds` since the source opened: a new frame, or null when
    // the last one handed out still stands (or there is none).
    virtual FramePtr Poll(double seconds) = 0;

protected:
    void SetStatus(CameraStatus s, std::string reason = "") {
        status_ = s;
        reason_ = std::move(reason);
    }
    CameraStatus status_ = CameraStatus::Off;
    std::string reason_;
    std::string spec_;
    double rate_ = 0;
    int64_t count_ = 0;
    CameraFacing facing_ = CameraFacing::Back;
};

}  // namespace platform
