#pragma once

#include <functional>
#include <string>

#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/touch/KTouchMove.h"

class KToggle;
class TM_TR_Move;

namespace Kest {

// A drag that is dropped on a named 2D trigger area, or animates back to where
// it started (through its toggle's move module) when the drop misses.
class KTouchDragDrop : public KTouchMoveDrag, public platform::ITriggerHandler2D {
public:
    using DropCallback = std::function<void(KTouchDragDrop*)>;

    platform::KestEvent onDragAreaTriggered;
    platform::KestEvent onDragAreaUnriggered;
    // The name of the 2D collider that is the drop area (exact, case-sensitive).
    std::string triggerName;
    platform::Ref<KToggle> targetToggle;
    // The toggle's move module: hidden = the start, shown = the drop point.
    TM_TR_Move* targetAnimation = nullptr;
    // The object lies on the drop area.
    bool isTriggered = false;
    platform::KestEvent onDropCompleteEvent;
    DropCallback onDropComplete;
    DropCallback onReturnedAfterFail;

    // Makes the start position the toggle's hidden state (also run at scene start).
    void Init();

    void OnTouchRelease(KTouch& touch) override;
    void OnTriggerEnter2D(platform::Collider2D* other) override;
    void OnTriggerExit2D(platform::Collider2D* other) override;

protected:
    void Start() override;

private:
    TM_TR_Move* Module() const;
};

}  // namespace Kest
