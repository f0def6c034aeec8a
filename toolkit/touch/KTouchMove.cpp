/*
 * Moves an object by dragging it over a plane. The touch start fixes the plane and the offset
 * between the object and the point hit; later moves cast onto that same plane and add the offset.
 */
#include "toolkit/touch/KTouchMove.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace Kest {

using platform::Vector3;

void KTouchMove::RebuildPlane() {
    platform::Transform* t = transform();
    bool self = space == Space::Self;
    Vector3 normal;
    switch (planeDirection) {
        case directionalPlane::object_XZ: normal = self ? t->up() : Vector3::up(); break;
        case directionalPlane::object_XY: normal = self ? t->forward() : Vector3::forward(); break;
        case directionalPlane::object_YZ: normal = -(self ? t->right() : Vector3::right()); break;
    }
    // The plane passes through the object, so the drag keeps the object's depth along the normal.
    plane = platform::Plane(normal, t->position());
}

std::optional<Vector3> KTouchMove::HitPlane(const KTouch& touch) const {
    platform::Ray ray = touch.ScreenPointTo3DRay();
    // Without a usable ray or a hit there is no point, and callers leave the position alone.
    if (ray.direction.sqrMagnitude() == 0) return std::nullopt;
    std::optional<float> d = plane.Raycast(ray);
    if (!d) return std::nullopt;
    return ray.GetPoint(*d);
}

void KTouchMove::OnTouch(KTouch& touch) {
    if (!isInteractable) return;
    confirmedTouched = true;
    onTouch.Invoke();
    // A listener may have switched the object off.
    if (!isInteractable) return;
    RebuildPlane();
    // Keeps the object from jumping to the finger: at (5, 0, 2) with a hit at (4, 0, 2) the offset
    // is (1, 0, 0), and a later hit at (7, 0, 3) puts it at (8, 0, 3).
    if (auto hit = HitPlane(touch)) offset = transform()->position() - *hit;
}

void KTouchMove::OnTouchMove(KTouch& touch) {
    if (!confirmedTouched) return;
    auto hit = HitPlane(touch);
    if (!hit) return;
    if (onMove) onMove();
    transform()->SetPosition(*hit + offset);
}

void KTouchMove::OnTouchRelease(KTouch&) {
    if (!isInteractable) return;
    confirmedTouched = false;
    onTouchRelease.Invoke();
    if (isInteractable && onDragReleased) onDragReleased();
}

void KTouchMove::OnDrag(Vector3) {}

void KTouchMove::SetPositionAtTouch(KTouch& touch) {
    RebuildPlane();
    if (auto hit = HitPlane(touch)) OnDrag(*hit + offset);
}

void KTouchMoveDrag::OnDrag(Vector3 newPosition) {
    if (isInteractable) transform()->SetPosition(newPosition);
}

void KTouchMoveDragMagnetic::LateUpdate() {
    platform::Transform* t = target.get();
    if (!t) return;
    // moveVelocity carries the speed from frame to frame, so it must outlive the call.
    t->SetPosition(Vector3::SmoothDamp(t->position(), transform()->position(), moveVelocity, smoothDelayTime,
                                       platform::Mathf::Infinity, platform::Time::deltaTime()));
}

}  // namespace Kest
