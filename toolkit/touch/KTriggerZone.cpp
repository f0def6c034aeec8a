#include "toolkit/touch/KTriggerZone.h"

#include "platform/Log.h"

namespace Kest {

void KTriggerZone::Start() {
    if (!triggerCollider) triggerCollider.Reset(GetComponent<platform::SphereCollider>());
    if (platform::SphereCollider* s = triggerCollider.get()) OriginalColliderSize = s->radius;
    else platform::Debug::LogWarning("KTriggerZone has no sphere collider", this);
}

void KTriggerZone::OnTriggerEnter(platform::Collider*) {
    if (platform::SphereCollider* s = triggerCollider.get()) s->radius = OriginalColliderSize * 1.1f;
    isTriggered = true;
    onTriggerEnter.Invoke();
}

void KTriggerZone::OnTriggerExit(platform::Collider*) {
    isTriggered = false;
    if (platform::SphereCollider* s = triggerCollider.get()) s->radius = OriginalColliderSize;
    onTriggerLeft.Invoke();
}

}  // namespace Kest
