#include "toolkit/touch/KTouch3DPlacable.h"

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/touch/KDTouchRotate.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouchMove.h"

namespace Kest {

namespace {

// Chains an event onto a behaviour's callback, keeping what it already did.
void AlsoRaise(std::function<void()>& callback, KTouch3DPlacable* owner, platform::KestEvent KTouch3DPlacable::*event) {
    platform::Ref<KTouch3DPlacable> self(owner);
    // The wrapper needs its own copy, because the callback it came from is overwritten next. Each
    // call adds one more layer, so hooking the same callback twice raises the event twice.
    std::function<void()> before = callback;
    callback = [before, self, event] {
        if (before) before();
        // The callback may outlive the owner, so the owner is looked up through the reference at
        // each call.
        if (KTouch3DPlacable* p = self.get()) (p->*event).Invoke();
    };
}

}  // namespace

void KTouch3DPlacable::Awake() {
    if (auto* d = GetComponent<KTouchMoveDrag>()) AlsoRaise(d->onMove, this, &KTouch3DPlacable::onMoved);
    if (auto* s = GetComponent<KDTouchScale>()) AlsoRaise(s->onScale, this, &KTouch3DPlacable::onScaled);
    if (auto* r = GetComponent<KDTouchRotate>()) AlsoRaise(r->onRotate, this, &KTouch3DPlacable::onRotated);
}

void KTouch3DPlacable::Attach(platform::Transform* target) {
    currentChild.Reset(target);
    // A null target only clears currentChild; scale and parents stay as they are.
    if (!target) return;
    std::vector<platform::Transform*> kept;
    for (auto& n : nonScalable)
        if (platform::Transform* t = n.get()) {
            // Taken out of the hierarchy before the scale changes, and put back after it. If this
            // object goes from scale 1 to 2, a child left in place would double in size.
            t->SetParent(nullptr, true);
            kept.push_back(t);
        }
    transform()->SetLocalScale(target->localScale());
    // Hung only after the scale is set, keeping its place in the world. Without a pivot the target
    // keeps its present parent.
    if (platform::Transform* p = pivot.get()) target->SetParent(p, true);
    for (platform::Transform* t : kept) t->SetParent(transform(), true);
}

void KTouch3DPlacableMagnetic::FindParts() {
    // Fills only the references that are still empty, so parts already assigned are kept.
    if (!drag) drag.Reset(GetComponent<KTouchMoveDragMagnetic>());
    if (!scale) scale.Reset(GetComponent<KDTouchScaleMagnetic>());
    if (!rotate) rotate.Reset(GetComponent<KDTouchRotateMagnetic>());
}

// Does not call the base Awake: a KDTouchScaleMagnetic is also a KDTouchScale, so its callback
// would be hooked twice and raise onScaled twice per move. The same holds for rotation.
void KTouch3DPlacableMagnetic::Awake() {
    drag.Reset(GetComponent<KTouchMoveDragMagnetic>());
    if (KTouchMoveDragMagnetic* d = drag.get()) {
        AlsoRaise(d->onMove, this, &KTouch3DPlacable::onMoved);
        // Content attached before Awake found no parts to receive it, so it is handed over here.
        if (currentChild) d->target = currentChild;
    } else {
        platform::Debug::Log("no drag", this);
    }
    scale.Reset(GetComponent<KDTouchScaleMagnetic>());
    if (KDTouchScaleMagnetic* s = scale.get()) {
        AlsoRaise(s->onScale, this, &KTouch3DPlacable::onScaled);
        if (currentChild) s->target = currentChild;
    }
    rotate.Reset(GetComponent<KDTouchRotateMagnetic>());
    if (KDTouchRotateMagnetic* r = rotate.get()) {
        AlsoRaise(r->onRotate, this, &KTouch3DPlacable::onRotated);
        if (currentChild) r->target = currentChild;
    }
}

// A null target also clears the targets, and the smoothing then has nothing to move.
void KTouch3DPlacableMagnetic::Attach(platform::Transform* target) {
    currentChild.Reset(target);
    if (KTouchMoveDragMagnetic* d = drag.get()) d->target.Reset(target);
    if (KDTouchScaleMagnetic* s = scale.get()) s->target.Reset(target);
    if (KDTouchRotateMagnetic* r = rotate.get()) r->target.Reset(target);
}

void KTouch3DPlacableMagnetic::DissableAll() {
    if (KTouchMoveDragMagnetic* d = drag.get()) d->SetInteractable(false);
    if (KDTouchRotateMagnetic* r = rotate.get()) r->SetInteractable(false);
    if (KDTouchScaleMagnetic* s = scale.get()) s->SetInteractable(false);
}

void KTouch3DPlacableMagnetic::OnSpaceChange(Space space) {
    // Looks for the parts itself, so it also works before Awake. Scale is left out because it has
    // no space setting.
    FindParts();
    if (KTouchMoveDragMagnetic* d = drag.get()) d->space = space;
    if (KDTouchRotateMagnetic* r = rotate.get()) r->space = space;
}

void KTouch3DPlacableMagnetic::SetMoveDiretion(int id) {
    if (KTouchMoveDragMagnetic* d = drag.get()) d->planeDirection = static_cast<directionalPlane>(id);
}

// The id is the number of a rotationalPlane value; with one that matches no case, OnDoubleMove
// turns nothing.
void KTouch3DPlacableMagnetic::SetRotateAxisDiretion(int id) {
    if (KDTouchRotateMagnetic* r = rotate.get()) r->rotationAxis = static_cast<rotationalPlane>(id);
}

void KTouch3DPlacableMagnetic::SetRotateSpeed(float speed) {
    if (KDTouchRotateMagnetic* r = rotate.get()) r->rotationSpeed = speed;
}

void KTouch3DPlacableMagnetic::SetScaleSpeed(float speed) {
    if (KDTouchScaleMagnetic* s = scale.get()) s->scaleSpeed = speed;
}

}  // namespace Kest
