#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"

namespace platform {
class EventSystem;
}

namespace Kest {

// Turns a tap on this object's collider into an event, unless the pointer or
// any finger is over UI. A tap is a press that began on the collider and was
// released over it (seen through the main camera).
class KTapZone : public platform::Component {
public:
    platform::KestEvent On_Tap;

protected:
    // The UI event system, taken when the scene starts.
    platform::Ref<platform::EventSystem> ES;

    void Start() override;
    void Update() override;
    // A press on the collider was released over it.
    virtual void OnMouseUpAsButton();

private:
    bool PointerOnCollider() const;
    bool pressed_ = false;
};

}  // namespace Kest
