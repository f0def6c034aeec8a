#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/scene/world/Collider.h"

namespace Kest {

// Turns other colliders entering or leaving a sphere volume into events.
// While something is inside, the sphere is 10 % larger, so that an object
// resting on the boundary does not flicker. Occupants are counted: the zone is
// entered by the first and left when the last one leaves.
class KTriggerZone : public platform::Component, public platform::ITriggerHandler {
public:
    platform::KestEvent onTriggerEnter;
    platform::KestEvent onTriggerLeft;
    bool isTriggered = false;

    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

protected:
    // The sphere's radius when the scene starts.
    float OriginalColliderSize = 0;

public:
    // The sphere on this object when none is set.
    platform::Ref<platform::SphereCollider> triggerCollider;

protected:
    void Start() override;

private:
    std::vector<platform::Ref<platform::Collider>> occupants_;
};

}  // namespace Kest
