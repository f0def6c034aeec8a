/*
 * Connects a component to its object and to the runtime: lookups go to the object, while live
 * state and coroutines are left to Runtime. A component without an object answers with null, an
 * empty name or inactive.
 */
#include "platform/core/Component.h"

#include "platform/core/Runtime.h"

namespace platform {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

// An unchanged value returns early, and the new one is stored before the runtime looks at it.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_) Runtime::Get().RefreshLiveState(this);
}

bool Component::isActiveAndEnabled() const {
    return !IsDestroyed() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

TaskHandle Component::StartCoroutine(FrameTask task) { return Runtime::Get().StartTask(this, std::move(task)); }
void Component::StopCoroutine(const TaskHandle& handle) { Runtime::Get().StopTask(handle); }
void Component::StopAllCoroutines() { Runtime::Get().StopTasksOf(this); }

}  // namespace platform
