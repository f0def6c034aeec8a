#pragma once

#include "platform/core/Component.h"

namespace platform {

// Alpha, interactivity and ray-cast blocking for a whole subtree of UI.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable = true;
    // When false, nothing in the subtree is hit by pointer ray casts.
    bool blocksRaycasts = true;
    // Stops the walk up to further groups.
    bool ignoreParentGroups = false;

    // Product of the enabled groups' alphas on the object and its parents.
    static float AlphaAt(const GameObject* g);
    // False when an enabled group on the object or its parents blocks ray casts.
    static bool RaycastsAllowedAt(const GameObject* g);
    static bool InteractableAt(const GameObject* g);

private:
    float alpha_ = 1.0f;
};

}  // namespace platform
