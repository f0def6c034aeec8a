#pragma once

#include <functional>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "toolkit/touch/KDoubleTouchBase.h"

namespace Kest {

// Pinch to scale: the finger distance moves a progress between minScale and
// maxScale, and the curve shapes the scale along it. With the initial values,
// spreading the fingers by 100 pixels goes from the smallest to the largest.
class KDTouchScale : public KDoubleTouchBase {
public:
    // Progress per pixel of finger-distance change.
    float scaleSpeed = 0.01f;
    platform::Vector3 minScale{1, 1, 1};
    platform::Vector3 maxScale{2, 2, 2};
    platform::AnimationCurve curve;
    // On every gesture move.
    std::function<void()> onScale;
    float CurveValue = 0;
    // 0 .. 1 after the first move.
    float progress = 0;
    // The finger distance at the last step, pixels.
    float distance = 0;

    // Progress per notch of a mouse wheel (up enlarges).
    float wheelStep = 0.1f;

    void OnDoubleTouch(KTouch& touch1, KTouch& touch2) override;
    void OnDoubleMove(KTouch& touch1, KTouch& touch2) override;
    // A mouse wheel turned by `notches`, for windows and kiosks without a pinch.
    void OnWheel(float notches);

private:
    void MoveProgress(float change);
};

// The object scales at once; a separate target's scale follows it smoothly.
class KDTouchScaleMagnetic : public KDTouchScale {
public:
    platform::Ref<platform::Transform> target;
    float smoothDelayTime = 0.1f;
    platform::Vector3 moveVelocity;

protected:
    void LateUpdate() override;
};

}  // namespace Kest
