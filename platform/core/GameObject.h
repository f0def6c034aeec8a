#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class Component;
class Transform;
class Scene;

// A named node of a scene: active flag, parent and children, and components.
// Every object has a Transform as its first component.
class GameObject : public Object {
public:
    // Creates an object at the root of the active scene, or under parent.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    std::string tag;
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    // Path of child names separated by '/', relative to this object.
    GameObject* Find(std::string_view path) const;
    // "Root/Child/Grandchild" from the scene root.
    std::string GetPath() const;
    Scene* scene() const;

    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const GameObject* ancestor) const;

    // Adds a component; a Transform kind replaces the object's transform (keeping
    // its local pose), as a UI object swaps in its rectangle transform.
    template <class T, class... Args> T* AddComponent(Args&&... args);

    // Kind-or-derived (or interface) lookups, in component order.
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // Exact concrete kind only.
    template <class T> T* GetComponentExact() const;
    // This object first, then descendants depth-first; inactive ones only on request.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its parents.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Changes whenever an object joins, leaves or moves in the tree, or a
    // component is added or destroyed, so what was found by walking the tree
    // can be kept while it holds.
    static uint64_t treeVersion();

private:
    friend class Runtime;
    friend class Component;
    friend class Transform;
    friend class Scene;
    friend class Object;

    explicit GameObject(std::string name) : name_(std::move(name)) {}
    Component* AttachComponent(std::shared_ptr<Component> c, bool isTransform);
    void RemoveComponent(Component* c);
    void DetachFromParent();
    void UpdateActiveInHierarchy();
    template <class F> void ForEachInTree(bool includeInactive, F&& f) const;

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // owning scene, set for roots and inherited by children
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

// Pre-order walk without recursion; f returns true to stop.
template <class F> void GameObject::ForEachInTree(bool includeInactive, F&& f) const {
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (g->IsDestroyed() || (!includeInactive && !g->activeInHierarchy_)) continue;
        if (f(g)) return;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
}

}  // namespace platform

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), std::is_base_of_v<Transform, T>);
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->IsDestroyed())
            if (auto t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->IsDestroyed())
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}
template <class T> T* GameObject::GetComponentExact() const {
    for (const auto& c : components_)
        if (!c->IsDestroyed() && typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
    return nullptr;
}
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInTree(includeInactive, [&](const GameObject* g) {
        found = g->GetComponent<T>();
        return found != nullptr;
    });
    return found;
}
template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachInTree(includeInactive, [&](const GameObject* g) {
        for (T* t : g->GetComponents<T>()) out.push_back(t);
        return false;
    });
    return out;
}
template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (includeInactive || g->activeInHierarchy_)
            if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const GameObject* g = this; g; g = g->parent_)
        if (includeInactive || g->activeInHierarchy_)
            for (T* t : g->GetComponents<T>()) out.push_back(t);
    return out;
}

}  // namespace platform
