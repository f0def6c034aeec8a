/*
 * Keeps one description per object when set through Describe, which reuses a component it finds
 * and leaves its live flag alone; a null object gives "" or nullptr.
 */
#include "platform/scene/ui/Accessible.h"

#include "platform/core/GameObject.h"

namespace platform {

std::string Accessible::LabelOf(const GameObject* g) {
    const Accessible* a = g ? g->GetComponent<Accessible>() : nullptr;
    return a ? a->label : std::string();
}

Accessible* Accessible::Describe(GameObject* g, std::string label, AccessibleRole role) {
    if (!g) return nullptr;
    auto* a = g->GetComponent<Accessible>();
    if (!a) a = g->AddComponent<Accessible>();
    a->label = std::move(label);
    a->role = role;
    return a;
}

}  // namespace platform
