/*
 * Keeps a list of the colliders inside a sphere and raises an event when it stops being empty and
 * when it becomes empty again. Start has to run before the first entry, because entering scales
 * the radius recorded there. Leaving puts that radius back.
 */
#include "toolkit/touch/KTriggerZone.h"

#include "platform/core/Log.h"

namespace Kest {

void KTriggerZone::Start() {
    if (!triggerCollider) triggerCollider.Reset(GetComponent<platform::SphereCollider>());
    if (platform::SphereCollider* s = triggerCollider.get()) OriginalColliderSize = s->radius;
    else platform::Debug::LogWarning("KTriggerZone has no sphere collider", this);
}

void KTriggerZone::OnTriggerEnter(platform::Collider* other) {
    // Occupants destroyed inside never leave: they no longer count.
    std::erase_if(occupants_, [&](const platform::Ref<platform::Collider>& o) { return !o || o.get() == other; });
    // A collider reported twice is held once, as its earlier entry was just erased.
    occupants_.emplace_back(other);
    if (occupants_.size() > 1) return;
    if (platform::SphereCollider* s = triggerCollider.get()) s->radius = OriginalColliderSize * 1.1f;
    isTriggered = true;
    onTriggerEnter.Invoke();
}

void KTriggerZone::OnTriggerExit(platform::Collider* other) {
    std::erase_if(occupants_, [&](const platform::Ref<platform::Collider>& o) { return !o || o.get() == other; });
    // An exit without an earlier entry raises nothing.
    if (!occupants_.empty() || !isTriggered) return;
    isTriggered = false;
    if (platform::SphereCollider* s = triggerCollider.get()) s->radius = OriginalColliderSize;
    onTriggerLeft.Invoke();
}

}  // namespace Kest
