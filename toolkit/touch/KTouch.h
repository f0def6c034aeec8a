#pragma once

#include <memory>

#include "platform/core/Geometry.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/services/input/Input.h"
#include "toolkit/touch/KTouchable.h"

namespace Kest {

class KTouchManagerBase;

// One finger or mouse touch in progress, as the touch manager keeps it.
class KTouch : public std::enable_shared_from_this<KTouch> {
public:
    // A finger touch: mouseID -1, no touchable, both positions where it is now.
    KTouch(KTouchManagerBase* manager, const platform::Touch& record);
    // A mouse touch: an empty record with finger id -1 (0 is the mouse, 2 the
    // emulated second finger), both positions at the mouse.
    KTouch(KTouchManagerBase* manager, int mouseID);

    // The latest state of the finger; finger id -1 for a mouse touch.
    platform::Touch touch;
    int mouseID = -1;
    // The position at the last mouse move handled (only the mouse path updates it).
    platform::Vector3 lastMousePosition;
    // Where the touch began.
    platform::Vector3 onTapTouch;
    platform::Ref<KTouchManagerBase> Manager;

    // The object that receives this touch; none once it is destroyed.
    KTouchable* touchable() const { return touchable_.get(); }

    bool isFinger() const { return mouseID == -1 && touch.fingerId >= 0; }
    bool isMouse() const { return touch.fingerId == -1 && mouseID != -1; }

    // Screen pixels, z 0: the finger's position, or the mouse's for a mouse touch.
    platform::Vector3 GetPosition() const;
    // Through the manager's camera; a zero ray when there is no camera or position.
    platform::Ray ScreenPointTo3DRay() const;

    // The old touchable (if another) lets go, then the new one (if any) takes the touch.
    void SetTouchable(KTouchable* t);
    void OnTouchMoved();
    // The touchable lets go but stays set.
    void OnTouchReleased();

private:
    KInterfaceRef<KTouchable> touchable_;
};

}  // namespace Kest
