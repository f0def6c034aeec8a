#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "toolkit/core/KInteractable.h"
#include "toolkit/touch/KTouch.h"
#include "toolkit/touch/KTouchable.h"

namespace Kest {

// A one-finger behaviour: the touch flags and the touch and release events.
class KTouchBase : public platform::Component, public KTouchable, public KInteractable {
public:
    // A touch began here (only while interactable).
    platform::KestEvent onTouch;
    // The touch ended (also when not interactable).
    platform::KestEvent onTouchRelease;
    // A touch began here and has not been released.
    bool confirmedTouched = false;
    bool isInteractable = true;

    void SetInteractable(bool flag) override { isInteractable = flag; }
    bool GetIsInteractable() override { return isInteractable; }

    void OnTouch(KTouch& touch) override;
    void OnTouchMove(KTouch& touch) override;
    void OnTouchRelease(KTouch& touch) override;
};

}  // namespace Kest
