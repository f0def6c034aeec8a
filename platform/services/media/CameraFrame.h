#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace platform {

// One picture from a camera source: 8-bit RGB, rows top-down.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    int64_t index = 0;  // frame number within its source

    bool empty() const { return width <= 0 || height <= 0; }
};
using FramePtr = std::shared_ptr<const CameraFrame>;

// Where a target lies in a frame: its top-left, top-right, bottom-right and
// bottom-left corners, in frame pixels (x right, y down).
using Outline = std::array<Vector2, 4>;

// A recognised target's pose seen from the camera: x right, y up, z forward.
// The target's own x runs along its top edge, y up its picture, z into it.
struct TargetPose {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};

}  // namespace platform
