#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "toolkit/touch/KDoubleTouchBase.h"
#include "toolkit/touch/KTouchTypes.h"

namespace Kest {

// Twist to rotate about one axis, by the twist angle times rotationSpeed: a
// counter-clockwise twist on screen turns the object the other way about its
// up or forward axis, and the same way about its right axis.
class KDTouchRotate : public KDoubleTouchBase {
public:
    Space space = Space::World;
    rotationalPlane rotationAxis = rotationalPlane::Y;
    float rotationSpeed = 1;
    // On every gesture move.
    std::function<void()> onRotate;

    void OnDoubleTouch(KTouch& touch1, KTouch& touch2) override;
    void OnDoubleMove(KTouch& touch1, KTouch& touch2) override;

    // The angle of q - p from the +x axis, in degrees from 0 up to 360.
    static float Angle(platform::Vector2 p, platform::Vector2 q);

private:
    // The fingers at the last gesture step: the manager calls once per moved
    // finger, so a twist is measured between steps, not per frame.
    platform::Vector2 lastFirst_, lastSecond_;
};

// The object turns at once; a separate target's rotation follows it smoothly.
class KDTouchRotateMagnetic : public KDTouchRotate {
public:
    platform::Ref<platform::Transform> target;
    float smoothDelayTime = 0.1f;
    // One angular velocity per Euler angle.
    platform::Vector3 rotateVelocity;

protected:
    void LateUpdate() override;
};

}  // namespace Kest
