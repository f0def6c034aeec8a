#include "toolkit/touch/KTouch.h"

#include "platform/scene/world/Camera.h"
#include "toolkit/touch/KTouchManagerBase.h"

namespace Kest {

using platform::Vector3;

namespace {
Vector3 At(platform::Vector2 p) { return {p.x, p.y, 0}; }
}  // namespace

KTouch::KTouch(KTouchManagerBase* manager, const platform::Touch& record) : touch(record), Manager(manager) {
    // GetPosition reads the ids and the record, so this has to follow their setup.
    lastMousePosition = onTapTouch = GetPosition();
}

KTouch::KTouch(KTouchManagerBase* manager, int id) : mouseID(id), Manager(manager) {
    touch = platform::Touch{};
    touch.fingerId = -1;
    lastMousePosition = onTapTouch = GetPosition();
}

Vector3 KTouch::GetPosition() const {
    if (isFinger()) return At(touch.position);
    if (isMouse()) return platform::Input::mousePosition();
    return Vector3::zero();
}

platform::Ray KTouch::ScreenPointTo3DRay() const {
    platform::Ray zero;
    zero.direction = Vector3::zero();
    if (!isFinger() && !isMouse()) return zero;
    KTouchManagerBase* m = Manager.get();
    platform::Camera* c = m ? m->GetCamera() : nullptr;
    if (!c) return zero;
    return c->ScreenPointToRay(GetPosition());
}

void KTouch::SetTouchable(KTouchable* t) {
    KTouchable* old = touchable_.get();
    // Setting the same touchable again skips the release but still sends it a new OnTouch.
    if (old && old != t) old->OnTouchRelease(*this);
    // Bound before OnTouch, so the callback already sees itself as the touchable.
    touchable_.Reset(t);
    if (t) t->OnTouch(*this);
}

void KTouch::OnTouchMoved() {
    if (KTouchable* t = touchable_.get()) t->OnTouchMove(*this);
}

void KTouch::OnTouchReleased() {
    if (KTouchable* t = touchable_.get()) t->OnTouchRelease(*this);
}

}  // namespace Kest
