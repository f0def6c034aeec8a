#pragma once

#include "platform/core/Vector.h"

namespace platform {

class Camera;
class RectTransform;

// Screen points and UI rectangles. A null camera means a screen-space overlay
// canvas, whose world units are screen pixels.
struct RectTransformUtility {
    // The point of the rectangle's plane under the screen point, in the
    // rectangle's local space; false when the plane is seen edge-on.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* camera,
                                                   Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* camera,
                                                   Vector3& world);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen, const Camera* camera);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace platform
