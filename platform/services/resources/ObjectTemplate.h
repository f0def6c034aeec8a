#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace platform {

// A named recipe for a tree of objects, copied to make instances (pooled list
// items, the scene changer's canvas). Our scenes are built in code, so the
// template is its builder: every copy is made afresh by running it on a new
// root inside a construction scope. That makes each copy independent, its
// internal references point into the copy by construction (the builder wires
// what it made), and its components wake as those of a new object do: Awake
// and OnEnable once the copy is complete, Start before their first Update.
// A template marked inactive gives inactive copies, whose components wake when
// the copy is activated.
class ObjectTemplate : public Object {
public:
    using Builder = std::function<void(GameObject& root)>;

    ObjectTemplate(std::string name, Builder build, bool activeSelf = true)
        : name_(std::move(name)), build_(std::move(build)), activeSelf_(activeSelf) {}

    const std::string& name() const override { return name_; }
    bool activeSelf() const { return activeSelf_; }

    // A copy named "<name>(Clone)" under parent (the active scene's root when
    // none), with the local pose the builder gives it.
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    // The same, then placed at a world position and rotation.
    GameObject* Instantiate(Vector3 position, Quaternion rotation, GameObject* parent = nullptr) const;
    // The copy's T (on its root), or null when the root has none.
    template <class T> T* Instantiate(GameObject* parent = nullptr) const {
        GameObject* g = Instantiate(parent);
        return g ? g->GetComponent<T>() : nullptr;
    }

private:
    std::string name_;
    Builder build_;
    bool activeSelf_ = true;
};

// The process's templates by name; Resources::Load<ObjectTemplate>(name) finds them.
struct ObjectTemplates {
    // Replaces a template of the same name.
    static std::shared_ptr<ObjectTemplate> Register(std::string name, ObjectTemplate::Builder build,
                                                    bool activeSelf = true);
    static std::shared_ptr<ObjectTemplate> Find(std::string_view name);
    static bool Unregister(std::string_view name);
};

}  // namespace platform
