#pragma once

#include "platform/core/Vector.h"

namespace platform {
class Camera;
class RectTransform;
}  // namespace platform

namespace Kest {

struct UIExtentions {
    // The mouse pointer, or any finger touching now, is over a UI element.
    static bool PointerBlockedByUI();

    // Where the rectangle shows on the screen, as a world point `depth` in
    // front of cam (the canvas's own camera maps the rectangle to the screen;
    // overlay canvases need none).
    static platform::Vector3 worldPos(const platform::RectTransform* rect, const platform::Camera& cam, float depth);

    // Takes the target's pivot, anchors, anchored position and size, as set
    // under the target's parent, and goes back under its own parent keeping
    // the place on screen that gives it.
    static void CopyLayout(platform::RectTransform* rect, const platform::RectTransform* targetButton);
};

}  // namespace Kest
