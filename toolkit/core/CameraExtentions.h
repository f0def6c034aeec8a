#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Vector.h"

namespace platform {
class Camera;
class Renderer;
}  // namespace platform

namespace Kest {

// Camera queries. A renderer's IsVisibleFrom(camera) and a collider's
// Contains(point) are the runtime's own.
struct CameraExtentions {
    // The renderer's position maps strictly inside the view, in front of the camera.
    static bool CanSee(const platform::Camera& cam, const platform::Renderer& renderer);
    // The same with the accepted area shrunk by Padding (viewport fractions) on every side.
    static bool CanSee(const platform::Camera& cam, const platform::Renderer& renderer, float Padding);
    static bool CanSee(const platform::Camera& cam, platform::Vector3 point, float Padding);
    // From the camera's position along its facing direction.
    static platform::Ray GetRay(const platform::Camera& cam);
    // Centred on the camera: 2 x orthographic size high, that times the screen's
    // width-to-height ratio wide, no depth.
    static platform::Bounds OrthographicBounds(const platform::Camera& cam);
};

}  // namespace Kest
