/*
 * Moves UI objects with a finger by storing the object's position minus the finger's at touch and
 * adding it back on each move, so OnTouch has to run before OnTouchMove. The panning variant makes
 * the same move and then pulls the anchored position back into range, and does so again in each
 * late update because the scale can change without a drag. The drag-and-drop variant adds events
 * for touch, release and contact with its drop area.
 */
#include "toolkit/touch/KTouchUIMove.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/RectTransform.h"

namespace Kest {

void KTouchUIMove::OnTouch(KTouch& touch) {
    if (interactable) offset = transform()->position() - touch.GetPosition();
}

void KTouchUIMove::OnTouchMove(KTouch& touch) {
    if (interactable) transform()->SetPosition(touch.GetPosition() + offset);
}

void KTouchUIMove::OnTouchRelease(KTouch&) {}

void KTouchUIPan::OnTouchMove(KTouch& touch) {
    KTouchUIMove::OnTouchMove(touch);
    Clamp();
}

void KTouchUIPan::Recentre() {
    if (auto* r = gameObject()->GetComponent<platform::RectTransform>()) r->SetAnchoredPosition({0, 0});
}

void KTouchUIPan::LateUpdate() { Clamp(); }

void KTouchUIPan::Clamp() {
    auto* r = gameObject()->GetComponent<platform::RectTransform>();
    if (!r) return;
    const platform::Vector3 s = r->localScale();
    const platform::Rect box = r->rect();
    // Half of what the scaled box gains in size: 400 wide at scale 1.5 may shift 400 * 0.5 * 0.5 =
    // 100 either way. Below scale 1 the max gives 0, which keeps the bounds in order for
    // std::clamp.
    const float rx = std::max(0.0f, box.width * (s.x - 1) * 0.5f), ry = std::max(0.0f, box.height * (s.y - 1) * 0.5f);
    const platform::Vector2 p = r->anchoredPosition();
    const platform::Vector2 in{std::clamp(p.x, -rx, rx), std::clamp(p.y, -ry, ry)};
    if (!(in == p)) r->SetAnchoredPosition(in);
}

void KMoveDragDropUI::OnTouch(KTouch& touch) {
    KTouchUIMove::OnTouch(touch);
    onTouch.Invoke();
}

void KMoveDragDropUI::OnTouchRelease(KTouch&) {
    platform::Debug::Log("IS DROPPED", this);
    onTouchRelease.Invoke();
}

bool KMoveDragDropUI::IsDropArea(const platform::Collider2D* other) const {
    const platform::Collider2D* area = triggerCollider.get();
    return other && area && other->gameObject()->name() == area->gameObject()->name();
}

void KMoveDragDropUI::OnTriggerEnter2D(platform::Collider2D* other) {
    platform::Debug::Log("collision", this);
    if (!IsDropArea(other)) return;
    onDragAreaTriggered.Invoke();
    isTriggered = true;
    platform::Debug::Log("Works ", this);
}

void KMoveDragDropUI::OnTriggerExit2D(platform::Collider2D* other) {
    platform::Debug::Log("collision leave", this);
    if (!IsDropArea(other)) return;
    onDragAreaUnTriggered.Invoke();
    isTriggered = false;
    platform::Debug::Log("Left ", this);
}

}  // namespace Kest
