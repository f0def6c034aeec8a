/*
 * Holds a UI element at a point on another element's rectangle. Awake finds or adds a size-change
 * notifier on the target, and each change then places the element at the anchor point plus
 * PixelOffset. SetPosition works the other way and stores the present distance, so a
 * PlaceAtPosition right after it leaves x and y as they were.
 */
#include "toolkit/ui/KBUI_EventListener.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Kest {

void KUI_CustomAnchor::Awake() {
    platform::Canvas* canvas = GetComponentInParent<platform::Canvas>(true);
    MainParentCanvas.Reset(canvas ? canvas->rootCanvas() : nullptr);
    if (!Self) Self.Reset(dynamic_cast<platform::RectTransform*>(transform()));
    if (!Target) return;
    platform::GameObject* target = Target->gameObject();
    KBUI_DimensionsChange* change = target->GetComponent<KBUI_DimensionsChange>();
    if (!change) change = target->AddComponent<KBUI_DimensionsChange>();
    TargetDimensionsChanged.Reset(change);
    listener_ = change->Callback.AddListener([this] { OnTargetDimensionsChange(); }, this);
}

void KUI_CustomAnchor::OnDestroy() {
    // The notifier sits on the target and can outlive this element, while the listener captures
    // this.
    if (KBUI_DimensionsChange* change = TargetDimensionsChanged.get()) change->Callback.RemoveListener(listener_);
    listener_ = 0;
}

platform::Vector2 KUI_CustomAnchor::CalculateRelativePivotPosition() const {
    const platform::RectTransform* target = Target.get();
    if (!target) return {};
    float s = MainParentCanvas ? MainParentCanvas->scaleFactor() : 1.0f;
    platform::Vector3 p = target->position();
    platform::Vector2 v = target->pivot();
    platform::Vector2 w = target->rect().size();

    // The scale factor converts rectangle sizes to the units of position. With p.y 100, pivot 0.5,
    // height 40 and scale 2, the top is 100 + 0.5 * 2 * 40 = 140; Center gives 100 and Bottom 60.
    float y = p.y + (1 - v.y) * s * w.y;  // top edge
    if (VerticalAnchor == Vertical::Center) y -= 0.5f * s * w.y;
    else if (VerticalAnchor == Vertical::Bottom) y -= s * w.y;

    float x = p.x + (1 - v.x) * s * w.x;  // right edge
    if (HorizontalAnchor == Horizontal::Center) x -= 0.5f * s * w.x;
    else if (HorizontalAnchor == Horizontal::Left) x -= s * w.x;
    return {x, y};
}

void KUI_CustomAnchor::PlaceAtPosition() {
    if (!Self || !Target) return;
    platform::Vector2 pivot = CalculateRelativePivotPosition();
    Self->SetPosition({pivot.x + PixelOffset.x, pivot.y + PixelOffset.y, 0});
}

void KUI_CustomAnchor::SetPosition() {
    if (!Self || !Target) return;
    platform::Vector3 own = Self->position();
    platform::Vector2 pivot = CalculateRelativePivotPosition();
    PixelOffset = {own.x - pivot.x, own.y - pivot.y};
}

}  // namespace Kest
