/*
 * Takes a touch only while interactable, but clears the flag and raises the release in either
 * state.
 */
#include "toolkit/touch/KTouchBase.h"

namespace Kest {

void KTouchBase::OnTouch(KTouch&) {
    if (!isInteractable) return;
    confirmedTouched = true;
    onTouch.Invoke();
}

void KTouchBase::OnTouchMove(KTouch&) {}

void KTouchBase::OnTouchRelease(KTouch&) {
    confirmedTouched = false;
    onTouchRelease.Invoke();
}

}  // namespace Kest
