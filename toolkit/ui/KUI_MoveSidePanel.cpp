/*
 * Computes the shown and hidden places of a sliding panel from its own rectangle and the root
 * canvas width, and writes them into the move module of its toggle. Link finds or adds that module
 * and looks up the root canvas; InitLayout depends on both, so Link has to run first.
 */
#include "toolkit/ui/KUI_MoveSidePanel.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/scene/ui/Canvas.h"

namespace Kest {

void KUI_MoveSidePanel::Link() {
    KBUI_LayoutBase::Link();
    if (!targetToggle) {
        platform::Debug::LogError("KUI_MoveSidePanel: no target toggle", this);
        return;
    }
    targetAnimation = targetToggle->GetModuleOfType<TM_RcT_Move>();
    if (!targetAnimation) targetAnimation = targetToggle->AddModule(std::make_unique<TM_RcT_Move>());
    targetAnimation->rtrSrc = targetRect;
    platform::Canvas* canvas = targetRect ? targetRect->gameObject()->GetComponentInParent<platform::Canvas>(true) : nullptr;
    // A nested canvas may be narrower than the screen, so the width is taken from the root.
    if (canvas) canvas = canvas->rootCanvas();
    rootRect_.Reset(canvas ? canvas->gameObject()->GetComponent<platform::RectTransform>() : nullptr);
}

float KUI_MoveSidePanel::RootWidth() const { return rootRect_ ? rootRect_->rect().width : 0.0f; }

platform::Vector3 KUI_MoveSidePanel::OnPlace() const {
    if (!targetRect) return {};
    platform::Vector2 p = targetRect->anchoredPosition();
    // Side panels rest half their width from the anchor: a 300 wide panel is shown at x 150.
    platform::Vector2 w = targetRect->rect().size();
    switch (anchor) {
        case Anchor::RightSide:
        case Anchor::LeftSide: return {w.x / 2, p.y, 0};
        case Anchor::RightFullScreen:
        case Anchor::LeftFullScreen: return {0, 0, 0};
        case Anchor::Bottom: return {p.x, 0, 0};
        case Anchor::Top: break;
    }
    return {p.x, p.y, 0};
}

platform::Vector3 KUI_MoveSidePanel::OffPlace() const {
    if (!targetRect) return {};
    platform::Vector2 p = targetRect->anchoredPosition();
    platform::Vector2 w = targetRect->rect().size();
    // Right-hand panels go half their width past the root's width: 300 in a root of 1000 gives
    // 1150. LeftSide instead moves one panel width left of its present place.
    const float W = RootWidth();
    // With a centred pivot and a height of 400, y0 is -200, so Bottom hides at -400 and Top at
    // 400.
    const float y0 = targetRect->rect().yMin();
    switch (anchor) {
        case Anchor::RightSide:
        case Anchor::RightFullScreen: return {W + w.x / 2, p.y, 0};
        case Anchor::LeftSide: return {p.x - w.x, p.y, 0};
        case Anchor::LeftFullScreen: return {-(W + w.x / 2), p.y, 0};
        case Anchor::Bottom: return {p.x, 2 * y0, 0};
        case Anchor::Top: return {p.x, -2 * y0, 0};
    }
    return {p.x, p.y, 0};
}

void KUI_MoveSidePanel::InitLayout() {
    KBUI_LayoutBase::InitLayout();
    if (!targetAnimation || !targetToggle) return;
    // Both places are read from the panel as it stands, so they are taken before the hide below
    // can move it.
    if (setOnPosition && anchor != Anchor::Top) targetAnimation->moveOn = OnPlace();
    targetAnimation->moveOff = OffPlace();
    targetToggle->QuickHideNoCallbacks();
}

}  // namespace Kest
