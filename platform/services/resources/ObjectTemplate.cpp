/*
 * Keeps a process-wide table of named builders and makes copies by running them. Instantiate
 * creates a root, lets the builder fill it, and gives null if the root is gone afterwards. Find
 * shares ownership, so a template that is replaced or unregistered lives on for those holding it.
 */
#include "platform/services/resources/ObjectTemplate.h"

#include <map>

#include "platform/core/Runtime.h"

namespace platform {

namespace {
std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> r;
    return r;
}
}  // namespace

GameObject* ObjectTemplate::Instantiate(GameObject* parent) const {
    if (parent && parent->IsDestroyed()) parent = nullptr;
    Runtime::ConstructionScope scope;
    GameObject* root = GameObject::Create(name_ + "(Clone)", parent);
    // Taken before the builder runs, so that it notices if the builder destroys the root.
    Ref<GameObject> keep(root);
    if (build_) build_(*root);
    if (!keep) return nullptr;  // the builder destroyed its own root
    if (!activeSelf_) root->SetActive(false);
    return root;
}

GameObject* ObjectTemplate::Instantiate(Vector3 position, Quaternion rotation, GameObject* parent) const {
    if (parent && parent->IsDestroyed()) parent = nullptr;
    // Stays open around the inner Instantiate, so the pose is set before construction ends.
    Runtime::ConstructionScope scope;
    GameObject* root = Instantiate(parent);
    if (!root) return nullptr;
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(rotation);
    return root;
}

std::shared_ptr<ObjectTemplate> ObjectTemplates::Register(std::string name, ObjectTemplate::Builder build,
                                                         bool activeSelf) {
    // name is copied here because the next line moves it into the key.
    auto t = std::make_shared<ObjectTemplate>(name, std::move(build), activeSelf);
    Registry()[std::move(name)] = t;
    return t;
}

std::shared_ptr<ObjectTemplate> ObjectTemplates::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

bool ObjectTemplates::Unregister(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it == r.end()) return false;
    r.erase(it);
    return true;
}

}  // namespace platform
