/*
 * Turns a camera's settings and transform into matrices, and converts points between world,
 * viewport and screen. Screen conversions go through the viewport: pixelRect supplies the scale
 * and offset, and the viewport methods do the projecting. Enabled cameras register themselves in a
 * shared list, which main() searches. The frustum helpers take planes from the combined matrix and
 * test boxes against them.
 */
#include "platform/scene/world/Camera.h"

#include "platform/services/render/RenderTexture.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/LiveList.h"
#include "platform/services/render/Screen.h"

namespace platform {

namespace {
// Built on first use, so it does not depend on the order in which other statics are set up.
LiveList<Camera>& Live() {
    static LiveList<Camera> list;
    return list;
}
}  // namespace

const std::vector<Camera*>& Camera::allCameras() { return Live().items(); }

Camera* Camera::main() {
    for (Camera* c : Live().items())
        if (c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

void Camera::OnEnable() { Live().Add(this); }
void Camera::OnDisable() { Live().Remove(this); }

// Edges are clamped, not the size: a rect from 0.5 with width 1 on a screen 1000 wide becomes x
// 500, width 500.
Rect Camera::pixelRect() const {
    float w = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
    float h = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
    float x0 = Mathf::Clamp01(rect.xMin()), y0 = Mathf::Clamp01(rect.yMin());
    float x1 = Mathf::Clamp01(rect.xMax()), y1 = Mathf::Clamp01(rect.yMax());
    return Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's own scale does not stretch the view.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // A far plane at or before the near one is moved just past it, so the depth range is never
    // zero.
    float n = nearClipPlane, f = farClipPlane > nearClipPlane ? farClipPlane : nearClipPlane + 1e-3f;
    if (orthographic) {
        float hh = orthographicSize, hw = orthographicSize * aspect();
        return Matrix4x4::Ortho(-hw, hw, -hh, hh, n, f);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(local, 1.0f);
    // Keeps a point level with the camera, where w is 0 in perspective, from dividing by zero.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // An empty rect maps to 0 instead of dividing by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    // The point at distance v.z in front of the camera under the viewport point.
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
    } else {
        // Half the view's height at distance 1. At 60 degrees this is about 0.577, so the top edge
        // at distance 10 lies about 5.77 units up.
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        local = {nx * t * aspect() * v.z, ny * t * v.z, v.z};
    }
    // Leaves out the transform's scale just as worldToCameraMatrix does; otherwise the two
    // directions would not undo each other.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).MultiplyPoint3x4(local);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
    // Orthographic rays are parallel and share the forward axis. In perspective the direction
    // comes from a second point under the same viewport position, one unit deeper.
    Vector3 a = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) return Ray(a, transform()->forward());
    Vector3 b = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1.0f});
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
    return CalculateFrustumPlanes(camera.viewProjectionMatrix());
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    // Rows of the clip matrix combine into the six planes (Gribb and Hartmann).
    auto row = [&](int r) { return Vector4(m.Get(r, 0), m.Get(r, 1), m.Get(r, 2), m.Get(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](Vector4 p) {
        Vector3 n{p.x, p.y, p.z};
        float len = n.magnitude();
        if (len < 1e-12f) return Plane(Vector3::up(), 0.0f);
        Plane pl;
        // Dividing all four parts by the normal's length makes distances come out in world units,
        // which TestPlanesAABB compares with the box's extents.
        pl.normal = n / len;
        pl.distance = p.w / len;
        return pl;
    };
    // Each pair is w plus and minus one clip axis; the near plane as r3 + r2 expects clip z to run
    // from -w to w.
    return {make(r3 + r0), make(r3 - r0), make(r3 + r1), make(r3 - r1), make(r3 + r2), make(r3 - r2)};
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // The box corner furthest along the normal.
        Vector3 c = b.center, e = b.extents;
        // The box's reach along the normal. With its centre 1 behind the plane and a reach of 1.5,
        // the sum is 0.5 and the box stays. A large box beyond a corner of the view can pass all
        // six tests, so true means "may be visible".
        float r = e.x * std::fabs(p.normal.x) + e.y * std::fabs(p.normal.y) + e.z * std::fabs(p.normal.z);
        if (p.GetDistanceToPoint(c) + r < 0) return false;
    }
    return true;
}

}  // namespace platform
