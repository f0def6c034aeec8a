/*
 * Adds toggle progress by the change in finger distance between one move and the next.
 */
#include "toolkit/touch/KDTouchKToggle.h"

#include "toolkit/animation/KToggle.h"

namespace Kest {

void KDTouchKToggle::OnDoubleTouch(KTouch& touch1, KTouch& touch2) {
    if (isInteractable) onTouch.Invoke();
    distance = Distance(touch1, touch2);
}

void KDTouchKToggle::OnDoubleMove(KTouch& touch1, KTouch& touch2) {
    float now = Distance(touch1, touch2);
    // Spreading from 100 to 150 pixels adds 50 * 0.01 = 0.5.
    if (KToggle* toggle = tToggle.get()) toggle->AddProgressSmooth((now - distance) * scaleSpeed);
    distance = now;
}

}  // namespace Kest
