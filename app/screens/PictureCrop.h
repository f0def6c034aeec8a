#pragma once

#include <memory>

#include "platform/core/Vector.h"

namespace platform {
class Sprite;
}

namespace app {

// The largest centred part of a picture that has the frame's shape, so that a
// picture fills its frame without being squeezed or letterboxed. None stays none.
std::shared_ptr<platform::Sprite> CropToFill(const std::shared_ptr<platform::Sprite>& picture, platform::Vector2 frame);

}  // namespace app
