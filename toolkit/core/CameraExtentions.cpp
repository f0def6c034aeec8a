/*
 * Tests points against a camera's view and builds its facing ray and orthographic box. The
 * renderer overloads of CanSee pass the transform's position to the point overload, so a
 * renderer's size plays no part.
 */
#include "toolkit/core/CameraExtentions.h"

#include "platform/core/GameObject.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Renderer.h"

namespace Kest {

bool CameraExtentions::CanSee(const platform::Camera& cam, const platform::Renderer& renderer) {
    return CanSee(cam, renderer.transform()->position(), 0);
}

bool CameraExtentions::CanSee(const platform::Camera& cam, const platform::Renderer& renderer, float Padding) {
    return CanSee(cam, renderer.transform()->position(), Padding);
}

bool CameraExtentions::CanSee(const platform::Camera& cam, platform::Vector3 point, float Padding) {
    platform::Vector3 v = cam.WorldToViewportPoint(point);
    // Viewport x and y run from 0 to 1 across the view. A Padding of 0.1 accepts values between
    // 0.1 and 0.9, and 0.5 or more accepts nothing.
    return v.z > 0 && v.x > Padding && v.x < 1 - Padding && v.y > Padding && v.y < 1 - Padding;
}

platform::Ray CameraExtentions::GetRay(const platform::Camera& cam) {
    const platform::Transform* t = cam.transform();
    return platform::Ray(t->position(), t->forward());
}

platform::Bounds CameraExtentions::OrthographicBounds(const platform::Camera& cam) {
    const int h = platform::Screen::height();
    // Divided as numbers: whole pixels would give a portrait screen no width.
    const float aspect = h > 0 ? static_cast<float>(platform::Screen::width()) / static_cast<float>(h) : 0.0f;
    // orthographicSize is half the height: 5 on a 1920 x 1080 screen gives a box 10 high and about
    // 17.8 wide.
    const float height = cam.orthographicSize * 2;
    return platform::Bounds(cam.transform()->position(), {height * aspect, height, 0});
}

}  // namespace Kest
