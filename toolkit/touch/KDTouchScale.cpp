#include "toolkit/touch/KDTouchScale.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace Kest {

using platform::Vector3;

void KDTouchScale::OnDoubleTouch(KTouch& touch1, KTouch& touch2) {
    if (!isInteractable) return;
    onTouch.Invoke();
    // Where the present scale lies along min -> max (unclamped until the first move).
    Vector3 range = maxScale - minScale;
    float length2 = range.sqrMagnitude();
    // Projects the scale onto the min-to-max line: between 1 and 2 on each axis, a scale of 1.5
    // gives 1.5 / 3 = 0.5. Equal limits would divide by zero, so they give 0.
    progress = length2 > 0 ? Vector3::Dot(transform()->localScale() - minScale, range) / length2 : 0.0f;
    distance = Distance(touch1, touch2);
}

void KDTouchScale::OnDoubleMove(KTouch& touch1, KTouch& touch2) {
    if (!isInteractable) return;
    if (onScale) onScale();
    float change;
    if (IsEmulated(touch1)) {
        // Moving the mouse up enlarges.
        change = (touch1.GetPosition().y - touch1.lastMousePosition.y) * scaleSpeed * 0.1f;
    } else {
        float now = Distance(touch1, touch2);
        change = (now - distance) * scaleSpeed;
        // Each move counts only the change since the previous one.
        distance = now;
    }
    MoveProgress(change);
}

void KDTouchScale::OnWheel(float notches) {
    if (!isInteractable || notches == 0) return;
    if (onScale) onScale();
    MoveProgress(notches * wheelStep);
}

void KDTouchScale::MoveProgress(float change) {
    // Clamping the stored value means that movement past an end is not saved up: turning back
    // takes effect at once.
    progress = platform::Mathf::Clamp01(progress + change);
    CurveValue = curve.Evaluate(progress);
    transform()->SetLocalScale(minScale + (maxScale - minScale) * CurveValue);
}

void KDTouchScaleMagnetic::LateUpdate() {
    platform::Transform* t = target.get();
    if (!t) return;
    t->SetLocalScale(Vector3::SmoothDamp(t->localScale(), transform()->localScale(), moveVelocity, smoothDelayTime,
                                         platform::Mathf::Infinity, platform::Time::deltaTime()));
}

}  // namespace Kest
