#pragma once

#include "platform/core/Object.h"
#include "toolkit/touch/KDoubleTouchBase.h"

class KToggle;

namespace Kest {

// Pinch to open or close a toggle: spreading opens it, pinching closes it.
// The toggle follows the pinch also when not interactable (only the touch
// event depends on that).
class KDTouchKToggle : public KDoubleTouchBase {
public:
    // Toggle progress per pixel of finger-distance change.
    float scaleSpeed = 0.01f;
    platform::Ref<KToggle> tToggle;
    // The finger distance at the last step, pixels.
    float distance = 0;

    void OnDoubleTouch(KTouch& touch1, KTouch& touch2) override;
    void OnDoubleMove(KTouch& touch1, KTouch& touch2) override;
};

}  // namespace Kest
