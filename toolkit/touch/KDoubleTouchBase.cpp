/*
 * Default gesture handling: the begin event needs the object to be interactable, while the end
 * event is raised regardless, so a gesture disabled midway still reports its end.
 */
#include "toolkit/touch/KDoubleTouchBase.h"

namespace Kest {

void KDoubleTouchBase::OnDoubleTouch(KTouch&, KTouch&) {
    if (isInteractable) onTouch.Invoke();
}

void KDoubleTouchBase::OnDoubleMove(KTouch&, KTouch&) {}

void KDoubleTouchBase::OnDoubleRelease(KTouch&, KTouch&) { onTouchRelease.Invoke(); }

float KDoubleTouchBase::Distance(const KTouch& touch1, const KTouch& touch2) {
    return (touch1.GetPosition() - touch2.GetPosition()).magnitude();
}

}  // namespace Kest
