#include "toolkit/touch/KDTouchRotate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "toolkit/core/Extentions.h"

namespace Kest {

using platform::Mathf;
using platform::Vector2;
using platform::Vector3;

namespace {
Vector2 Flat(Vector3 v) { return {v.x, v.y}; }
}  // namespace

float KDTouchRotate::Angle(Vector2 p, Vector2 q) {
    Vector2 d = q - p;
    double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    if (length < 1e-15) return 0;
    double cosine = std::clamp(d.x / length, -1.0, 1.0);
    float angle = static_cast<float>(std::acos(cosine)) * 57.29578f;
    // acos covers only 0 to 180, so directions below the x axis are mirrored: straight down gives
    // 90, then 360 - 90 = 270.
    return d.y < 0 ? 360.0f - angle : angle;
}

void KDTouchRotate::OnDoubleTouch(KTouch& touch1, KTouch& touch2) {
    KDoubleTouchBase::OnDoubleTouch(touch1, touch2);
    lastFirst_ = Flat(touch1.GetPosition());
    lastSecond_ = Flat(touch2.GetPosition());
}

void KDTouchRotate::OnDoubleMove(KTouch& touch1, KTouch& touch2) {
    Vector2 p1 = Flat(touch1.GetPosition()), p2 = Flat(touch2.GetPosition());
    Vector2 before1 = lastFirst_, before2 = lastSecond_;
    // Stored before the interactable test, so a twist made while disabled is not applied in one
    // jump later.
    lastFirst_ = p1;
    lastSecond_ = p2;
    if (!isInteractable) return;
    if (onRotate) onRotate();
    float angle;
    if (IsEmulated(touch1)) {
        // The mouse turns the object around the point where the drag began.
        Vector2 t = Flat(touch1.onTapTouch), l = Flat(touch1.lastMousePosition);
        // One step further along the same movement: last (100, 0) and now (100, 10) give (100,
        // 20).
        Vector2 ahead = p1 * 2.0f - l;
        angle = -rotationSpeed * Mathf::DeltaAngle(Angle(t, ahead), Angle(t, p1));
    } else {
        // DeltaAngle takes the short way round: 359 to 1 is 2 degrees, not -358.
        angle = Mathf::DeltaAngle(Angle(before1, before2), Angle(p1, p2)) * rotationSpeed;
    }
    bool world = space == Space::World;
    switch (rotationAxis) {
        case rotationalPlane::X: transform()->Rotate(Vector3::right() * angle, world); break;
        case rotationalPlane::Y: transform()->Rotate(Vector3::up() * -angle, world); break;
        case rotationalPlane::Z: transform()->Rotate(Vector3::forward() * -angle, world); break;
    }
}

void KDTouchRotateMagnetic::LateUpdate() {
    platform::Transform* t = target.get();
    if (!t) return;
    t->SetLocalRotation(Extentions::SmoothDamp(t->localRotation(), transform()->localRotation(), rotateVelocity,
                                               smoothDelayTime));
}

}  // namespace Kest
