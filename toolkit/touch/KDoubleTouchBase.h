#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "toolkit/core/KInteractable.h"
#include "toolkit/touch/KTouch.h"
#include "toolkit/touch/KTouchable.h"

namespace Kest {

// A two-finger behaviour: the gesture's begin and end events.
class KDoubleTouchBase : public platform::Component, public KDoubleTouchable, public KInteractable {
public:
    // A gesture began (only while interactable).
    platform::KestEvent onTouch;
    platform::KestEvent onTouchRelease;
    // Kept beside the single-touch behaviours' flag; gestures do not set it.
    bool confirmedTouched = false;
    bool isInteractable = true;

    void SetInteractable(bool flag) override { isInteractable = flag; }
    bool GetIsInteractable() override { return isInteractable; }
    void OnDoubleMove(KTouch& touch1, KTouch& touch2) override;
    void OnDoubleRelease(KTouch& touch1, KTouch& touch2) override;
    void OnDoubleTouch(KTouch& touch1, KTouch& touch2) override;

    // The screen distance between the two touches.
    static float Distance(const KTouch& touch1, const KTouch& touch2);
    // The emulated second finger of a mouse gesture.
    static bool IsEmulated(const KTouch& touch1) { return touch1.mouseID == 2; }
};

}  // namespace Kest
