#include "toolkit/touch/KTouchUIMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Kest {

void KTouchUIMove::OnTouch(KTouch& touch) {
    if (interactable) offset = transform()->position() - touch.GetPosition();
}

void KTouchUIMove::OnTouchMove(KTouch& touch) {
    if (interactable) transform()->SetPosition(touch.GetPosition() + offset);
}

void KTouchUIMove::OnTouchRelease(KTouch&) {}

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
