#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;
class Transform;

// A behaviour attached to a GameObject. The runtime calls the lifecycle hooks in
// this order: Awake (once, when first active in hierarchy), OnEnable, Start (once,
// before the first Update), Update, LateUpdate, OnEndOfFrame (after drawing),
// OnDisable, OnDestroy (once, for components that were awoken).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Frame tasks hosted by this component. The first step runs inside this call.
    // On an inactive host nothing runs and the handle never becomes running.
    TaskHandle StartCoroutine(FrameTask task);
    void StopCoroutine(const TaskHandle& handle);
    void StopAllCoroutines();

    // Lookups forwarded to the object.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A kind that does not override a frame hook reaches these empty ones once
    // and then leaves that frame loop, so frames touch only components with work.
    virtual void Update() { baseHookRan_ = true; }
    virtual void LateUpdate() { baseHookRan_ = true; }
    virtual void OnEndOfFrame() { baseHookRan_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable has run without a matching OnDisable
    bool started_ = false;
    bool pendingConstruction_ = false;
    bool startQueued_ = false;
    bool framed_ = false;         // registered for Start and the frame calls (transforms are not)
    bool baseHookRan_ = false;    // set by the empty base frame hooks, see Runtime::RunFrameCalls
    size_t registryIndex_ = SIZE_MAX;
    // Place in each of the runtime's frame-call lists (Update, LateUpdate, OnEndOfFrame).
    uint32_t frameIndex_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    std::vector<std::shared_ptr<TaskState>> hostedTasks_;
};

}  // namespace platform

#include "platform/core/GameObject.h"

namespace platform {

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace platform
