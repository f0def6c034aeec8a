#pragma once

#include <functional>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "toolkit/touch/KTouchBase.h"
#include "toolkit/touch/KTouchTypes.h"

namespace Kest {

// Drags the object along a plane through it, keeping the point where the
// finger grabbed it under the finger.
class KTouchMove : public KTouchBase {
public:
    directionalPlane planeDirection = directionalPlane::object_XZ;
    // Whose axes give the plane's normal.
    Space space = Space::World;
    // Rebuilt at each touch.
    platform::Plane plane;
    // Object position minus the touched point.
    platform::Vector3 offset;
    // After the release event.
    std::function<void()> onDragReleased;
    // On each move that hits the plane.
    std::function<void()> onMove;

    void OnTouch(KTouch& touch) override;
    void OnTouchMove(KTouch& touch) override;
    void OnTouchRelease(KTouch& touch) override;
    // Does nothing here; the drag handler moves the object.
    virtual void OnDrag(platform::Vector3 newPosition);

    // Rebuilds the plane and hands the touched point plus the offset to OnDrag.
    void SetPositionAtTouch(KTouch& touch);

protected:
    void RebuildPlane();
    // Where the touch's ray meets the plane; none when parallel or behind.
    std::optional<platform::Vector3> HitPlane(const KTouch& touch) const;
};

// A drag whose handler moves the object (while interactable).
class KTouchMoveDrag : public KTouchMove {
public:
    void OnDrag(platform::Vector3 newPosition) override;
};

// The dragged object jumps with the finger; a separate target follows it smoothly.
class KTouchMoveDragMagnetic : public KTouchMoveDrag {
public:
    platform::Ref<platform::Transform> target;
    float smoothDelayTime = 0.1f;
    platform::Vector3 moveVelocity;

protected:
    void LateUpdate() override;
};

}  // namespace Kest
