/*
 * Relates UI rectangles to the screen and the world, and tells whether a pointer is on the UI. The
 * functions keep no state between calls. Without an event system or a rectangle they return early.
 */
#include "toolkit/core/UIExtentions.h"

#include "platform/core/GameObject.h"
#include "platform/services/input/Input.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/RectTransformUtility.h"
#include "platform/scene/world/Camera.h"

namespace Kest {

bool UIExtentions::PointerBlockedByUI() {
    const platform::EventSystem* es = platform::EventSystem::current();
    if (!es) return false;
    if (es->IsPointerOverGameObject()) return true;
    for (const platform::Touch& t : platform::Input::touches())
        if (es->IsPointerOverGameObject(t.fingerId)) return true;
    return false;
}

platform::Vector3 UIExtentions::worldPos(const platform::RectTransform* rect, const platform::Camera& cam, float depth) {
    if (!rect) return {};
    // A null camera means screen coordinates directly: it stays so for an overlay canvas and for a
    // rectangle with no canvas above it.
    const platform::Camera* canvasCamera = nullptr;
    if (auto* canvas = rect->gameObject()->GetComponentInParent<platform::Canvas>(true)) {
        canvas = canvas->rootCanvas();
        if (canvas->renderMode != platform::RenderMode::ScreenSpaceOverlay)
            canvasCamera = canvas->worldCamera ? canvas->worldCamera.get() : platform::Camera::main();
    }
    platform::Vector2 screen = platform::RectTransformUtility::WorldToScreenPoint(canvasCamera, rect->position());
    return cam.ScreenToWorldPoint({screen.x, screen.y, depth});
}

void UIExtentions::CopyLayout(platform::RectTransform* rect, const platform::RectTransform* targetButton) {
    if (!rect || !targetButton) return;
    platform::GameObject* ownParent = rect->gameObject()->parent();
    // Anchors and anchored position are measured against the parent, so the rectangle must sit
    // under the target's parent before they are copied.
    rect->gameObject()->SetParent(targetButton->gameObject()->parent(), false);
    rect->SetPivot(targetButton->pivot());
    rect->SetAnchors(targetButton->anchorMin(), targetButton->anchorMax());
    rect->SetAnchoredPosition(targetButton->anchoredPosition());
    rect->SetSizeDelta(targetButton->sizeDelta());
    // Passing true keeps the world placement just reached; false would reinterpret the copied
    // values under the old parent.
    rect->gameObject()->SetParent(ownParent, true);
}

}  // namespace Kest
