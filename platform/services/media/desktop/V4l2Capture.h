#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/services/media/CameraFrame.h"
#include "platform/services/media/CameraSource.h"

namespace platform {

// Pictures straight from a V4L2 camera: the node opened, a picture format both
// sides read (YUYV, else Motion-JPEG) set, memory-mapped buffers streamed.
class V4l2Capture {
public:
    // The size asked of the camera; it may choose another.
    static constexpr int kWantWidth = 640;
    static constexpr int kWantHeight = 480;

    // Opens the node and starts it streaming. On failure none, with what a scene
    // tells the visitor in `status` and the system's own words in `reason`.
    static std::unique_ptr<V4l2Capture> Open(const std::string& path, CameraStatus* status, std::string* reason);
    ~V4l2Capture();

    enum class Wait {
        Frame,    // a new picture
        Nothing,  // none within the time (or one the camera marked as damaged)
        Gone,     // the camera was unplugged
        Failed,   // it stopped streaming for another reason
    };
    // Waits up to `timeoutMs` for the camera's next picture.
    Wait Next(int timeoutMs, FramePtr* frame, std::string* reason);

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t fourcc() const { return fourcc_; }

private:
    V4l2Capture() = default;
    struct Buffer {
        void* data = nullptr;
        size_t length = 0;
    };
    std::string path_;
    int fd_ = -1;
    bool streaming_ = false;
    int width_ = 0, height_ = 0, bytesPerLine_ = 0;
    uint32_t fourcc_ = 0;
    std::vector<Buffer> buffers_;
    int64_t index_ = 0;
};

// One camera buffer (YUYV or Motion-JPEG) as an RGB frame; none, with the
// reason, when it does not hold a whole picture of that format.
FramePtr ConvertV4l2Picture(uint32_t fourcc, int width, int height, int bytesPerLine, std::span<const uint8_t> data,
                            int64_t index, std::string* reason = nullptr);

}  // namespace platform
