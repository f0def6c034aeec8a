/*
 * Each query climbs from the object to the top of its tree, skipping disabled groups. Alphas
 * multiply, while either flag is settled by the first group that refuses.
 */
#include "platform/scene/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace platform {

float CanvasGroup::AlphaAt(const GameObject* g) {
    float a = 1.0f;
    for (; g; g = g->parent()) {
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            a *= cg->alpha();
            // This group's own alpha still counts: 0.5 below an ignoring 0.5 below 0.2 gives 0.25.
            if (cg->ignoreParentGroups) return a;
        }
    }
    return a;
}

bool CanvasGroup::RaycastsAllowedAt(const GameObject* g) {
    for (; g; g = g->parent()) {
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            // Tested before ignoreParentGroups, so a group that ignores its parents can still
            // block.
            if (!cg->blocksRaycasts) return false;
            if (cg->ignoreParentGroups) return true;
        }
    }
    return true;
}

bool CanvasGroup::InteractableAt(const GameObject* g) {
    for (; g; g = g->parent()) {
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            if (!cg->interactable) return false;
            if (cg->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace platform
