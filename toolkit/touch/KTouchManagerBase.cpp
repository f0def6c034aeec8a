/*
 * Keeps the touches in progress and carries them from press to release. Update turns finger
 * records, or the mouse when there are no fingers, into began, moved and ended calls; a began call
 * casts into the canvas and the physics scenes for the component that gets the touch. When two
 * touches find gesture objects, isDoubleTouching is set and their moves go to those objects,
 * through firstDtouch and secondDtouch, until the gesture ends. A touch must be in managedTouches
 * for its later moves and its end to have an effect.
 */
#include "toolkit/touch/KTouchManagerBase.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Collider2D.h"
#include "platform/scene/world/Physics.h"
#include "toolkit/core/UIExtentions.h"

namespace Kest {

using platform::Input;
using platform::KeyCode;
using platform::Ray;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;

namespace {

// Values of KTouch::mouseID for the real pointer and the emulated second finger; a finger touch
// has -1 there.
constexpr int kMouse = 0;
constexpr int kEmulated = 2;

// A zero direction stands for "no ray": RayThrough returns one when there is no camera, and the
// casts then count as a miss.
bool Castable(const Ray& ray) { return ray.direction.sqrMagnitude() > 0; }

Ray RayThrough(platform::Camera* c, Vector3 screen) {
    if (c) return c->ScreenPointToRay(screen);
    Ray zero;
    zero.direction = Vector3::zero();
    return zero;
}

Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

}  // namespace

void KTouchManagerBase::Awake() { Link(); }

// Starts over with an empty touch list. A camera that is already set is kept, while the event
// system is taken anew on each call.
void KTouchManagerBase::Link() {
    isDoubleTouching = false;
    managedTouches = {};
    if (!cam) cam.Reset(platform::Camera::main());
    eventSystem.Reset(platform::EventSystem::current());
}

platform::Camera* KTouchManagerBase::GetCamera() {
    if (!cam) cam.Reset(platform::Camera::main());
    return cam.get();
}

bool KTouchManagerBase::PointerOverUI() const { return UIExtentions::PointerBlockedByUI(); }

// ---------------------------------------------------------------- lookups

std::shared_ptr<KTouch> KTouchManagerBase::Find(const KTouch* t) const {
    // Compares addresses without reading through `t`, so a null or no longer managed pointer gives
    // null. The returned shared pointer lets callers keep the touch alive while callbacks run.
    for (const auto& m : managedTouches)
        if (m.get() == t) return m;
    return nullptr;
}

std::shared_ptr<KTouch> KTouchManagerBase::FindMouse(int mouseID) const {
    for (const auto& m : managedTouches)
        if (m->isMouse() && m->mouseID == mouseID) return m;
    return nullptr;
}

std::shared_ptr<KTouch> KTouchManagerBase::FindFinger(int fingerId) const {
    for (const auto& m : managedTouches)
        if (m->mouseID == -1 && m->touch.fingerId == fingerId) return m;
    return nullptr;
}

KTouch* KTouchManagerBase::GetTouch(int ID) const {
    // -1 asks for the mouse here, although a touch whose own mouseID is -1 is a finger.
    return (ID == -1 ? FindMouse(kMouse) : FindFinger(ID)).get();
}

KTouch* KTouchManagerBase::GetEmulatedTouch() const { return FindMouse(kEmulated).get(); }

void KTouchManagerBase::Remove(const KTouch* t) {
    std::erase_if(managedTouches, [t](const std::shared_ptr<KTouch>& m) { return m.get() == t; });
}

void KTouchManagerBase::RemoveEmulated() {
    std::erase_if(managedTouches, [](const std::shared_ptr<KTouch>& m) { return m->isMouse() && m->mouseID == kEmulated; });
}

// ---------------------------------------------------------------- per frame

void KTouchManagerBase::Update() {
    // Any finger on the screen shuts the mouse out for this frame, so one press is not handled
    // twice.
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            platform::Touch record = Input::GetTouch(i);
            switch (record.phase) {
                case TouchPhase::Ended:
                case TouchPhase::Canceled: OnTouchEnded(GetTouch(record.fingerId)); break;
                case TouchPhase::Moved: OnTouchMove(record); break;
                case TouchPhase::Began:
                    if (!PointerOverUI() || checkUI) OnTouchBegan(record);
                    break;
                case TouchPhase::Stationary: break;
            }
        }
        return;
    }
    // The UI test only decides whether a touch may begin: a press that is
    // managed always gets its moves and its end, wherever the pointer is then.
    if (Input::GetMouseButtonDown(0)) {
        if (!PointerOverUI() || checkUI) OnTouchBegan(kMouse);
    } else if (Input::GetMouseButton(0)) {
        OnTouchMove(kMouse);
    } else if (Input::GetMouseButtonUp(0)) {
        // The emulated finger has no button-up of its own. It goes after the mouse touch has
        // ended, because ending a running gesture hands both touches to the gesture objects.
        OnTouchEnded(GetTouch(-1));
        RemoveEmulated();
    }
}

// ---------------------------------------------------------------- fingers

void KTouchManagerBase::OnTouchBegan(const platform::Touch& record) {
    // A finger that is already managed is not added again.
    if (FindFinger(record.fingerId)) return;
    auto added = std::make_shared<KTouch>(this, record);
    bool gesture = false;
    // The new touch is not in the list yet, so a size of 1 means exactly one other touch is held;
    // a third finger never tries a gesture. Fingers at (100, 200) and (300, 400) cast through
    // (200, 300).
    if (managedTouches.size() == 1) {
        std::shared_ptr<KTouch> managed = managedTouches.front();
        Vector3 mid = (added->GetPosition() + managed->GetPosition()) * 0.5f;
        gesture = DoubleTouchRaycast(RayThrough(GetCamera(), mid), *added, *managed);
    }
    if (!gesture) TouchRaycast(*added, [added](KTouchable* t) { added->SetTouchable(t); });
    managedTouches.push_back(added);
}

void KTouchManagerBase::OnTouchMove(const platform::Touch& record) {
    std::shared_ptr<KTouch> t = FindFinger(record.fingerId);
    if (!t) return;
    // The new record is stored before routing, so the handlers get this frame's data. When both
    // gesture fingers move in one frame, OnDoubleTouchMoved runs once per record, and the first
    // run still sees the other finger's older record.
    t->touch = record;
    if (!isDoubleTouching || (t != firstDtouch && t != secondDtouch)) t->OnTouchMoved();
    else if (firstDtouch && secondDtouch) OnDoubleTouchMoved(*firstDtouch, *secondDtouch);
}

void KTouchManagerBase::OnTouchEnded(KTouch* released) {
    std::shared_ptr<KTouch> keep = Find(released);
    if (!keep) return;
    // The first gesture finger to lift ends the gesture for both. The other stays managed, and
    // since isDoubleTouching is then false, its moves and its end are handled as those of a single
    // touch.
    bool gestureTouch = keep == firstDtouch || keep == secondDtouch;
    if (isDoubleTouching && gestureTouch && firstDtouch && secondDtouch) {
        auto first = firstDtouch, second = secondDtouch;
        OnDoubleTouchReleased(*first, *second);
    } else {
        keep->OnTouchReleased();
    }
    Remove(keep.get());
}

// ---------------------------------------------------------------- ray casts

bool KTouchManagerBase::DoubleTouchRaycast(const Ray& ray, KTouch& newTouch, KTouch& firstTouch) {
    // Tries the 3D scene, then the canvas. A 3D hit on an object without gesture components does
    // not end the search, so the canvas can still supply them. The result is true only when
    // gesture objects were found and stored.
    auto set = [this](const KDoubleTouchables& objects, KTouch& t1, KTouch& t2) { SetDoubleTouchable(objects, t1, t2); };
    if (check3D) {
        platform::RaycastHit hit;
        if (Castable(ray) && platform::Physics::Raycast(ray, hit) && hit.collider) {
            isDoubleTouching = InvokeDoubleTouchable(set, hit.collider->gameObject(), newTouch, firstTouch);
            if (isDoubleTouching) {
                // The held touch ends as a single touch because the gesture takes it over. By now
                // the gesture objects have already had OnDoubleTouch.
                firstTouch.OnTouchReleased();
                return true;
            }
        } else {
            newTouch.SetTouchable(nullptr);
        }
    }
    if (check2D) platform::Debug::Log("Double 2D touch no implemented", this);
    if (!checkUI) return false;
    if (platform::GraphicRaycaster* caster = currentCanvasRaycaster.get()) {
        Vector3 mid = (newTouch.GetPosition() + firstTouch.GetPosition()) * 0.5f;
        std::vector<platform::RaycastResult> results;
        caster->Raycast(Flat(mid), results);
        if (!results.empty() && results.front().gameObject) {
            isDoubleTouching = InvokeDoubleTouchable(set, results.front().gameObject.get(), newTouch, firstTouch);
            if (isDoubleTouching) {
                firstTouch.OnTouchReleased();
                return true;
            }
        } else {
            newTouch.SetTouchable(nullptr);
        }
    }
    return false;
}

// The first hit decides, in the order canvas, 3D, 2D: the search stops there even if the object
// has no touch component, so what lies behind it gets nothing. Only a miss moves on to the next
// test.
void KTouchManagerBase::TouchRaycast(KTouch& newTouch, const TouchableCallback& callback) {
    Ray ray = newTouch.ScreenPointTo3DRay();
    if (checkUI)
        if (platform::GraphicRaycaster* caster = currentCanvasRaycaster.get()) {
            std::vector<platform::RaycastResult> results;
            caster->Raycast(Flat(newTouch.GetPosition()), results);
            if (!results.empty() && results.front().gameObject) {
                InvokeTouchable(callback, results.front().gameObject.get());
                return;
            }
            newTouch.SetTouchable(nullptr);
        }
    if (check3D && !PointerOverUI()) {
        platform::RaycastHit hit;
        if (Castable(ray) && platform::Physics::Raycast(ray, hit) && hit.collider) {
            InvokeTouchable(callback, hit.collider->gameObject());
            return;
        }
        newTouch.SetTouchable(nullptr);
    }
    if (check2D) {
        platform::RaycastHit2D hit = Castable(ray) ? platform::Physics2D::GetRayIntersection(ray) : platform::RaycastHit2D{};
        if (hit) {
            InvokeTouchable(callback, hit.collider->gameObject());
            return;
        }
        newTouch.SetTouchable(nullptr);
    }
}

// Passes on just the first component found. The parent search starts one level up, as the object
// itself has none by then; if that finds nothing too, the callback is not called.
void KTouchManagerBase::InvokeTouchable(const TouchableCallback& callback, platform::GameObject* hitObject) {
    if (!hitObject) return;
    std::vector<KTouchable*> found = hitObject->GetComponents<KTouchable>();
    if (found.empty() && checkParent)
        if (platform::GameObject* parent = hitObject->parent())
            if (KTouchable* t = parent->GetComponentInParent<KTouchable>()) found.push_back(t);
    if (!found.empty() && callback) callback(found.front());
}

bool KTouchManagerBase::InvokeDoubleTouchable(const DoubleTouchableCallback& callback, platform::GameObject* hitObject,
                                              KTouch& touch1, KTouch& touch2) {
    if (!hitObject) return false;
    // Unlike a single touch, a gesture goes to every matching component found, not just the first.
    std::vector<KDoubleTouchable*> found = hitObject->GetComponents<KDoubleTouchable>();
    if (found.empty() && checkParent) found = hitObject->GetComponentsInParent<KDoubleTouchable>();
    if (found.empty()) return false;
    KDoubleTouchables objects(found.begin(), found.end());
    if (callback) callback(objects, touch1, touch2);
    return true;
}

// ---------------------------------------------------------------- gestures

void KTouchManagerBase::SetDoubleTouchable(const KDoubleTouchables& objects, KTouch& touch1, KTouch& touch2) {
    // The newer touch comes in as touch1, so firstDtouch is the later finger and secondDtouch the
    // one already held. A new touch may not be in managedTouches yet, in which case its shared
    // pointer comes from the touch itself.
    firstDtouch = Find(&touch1);
    if (!firstDtouch) firstDtouch = touch1.weak_from_this().lock();
    secondDtouch = Find(&touch2);
    if (!secondDtouch) secondDtouch = touch2.weak_from_this().lock();
    // Objects whose gesture already ended have had their release; only a
    // gesture taken over while it runs lets its objects go here.
    KDoubleTouchables previous = doubleTouchables;
    if (!doubleTouchablesReleased_ && previous != objects)
        for (auto& o : previous)
            if (KDoubleTouchable* d = o.get()) d->OnDoubleRelease(touch1, touch2);
    doubleTouchables = objects;
    // Cleared before OnDoubleTouch goes out, so that a gesture ended from inside one of those
    // callbacks still sends its releases.
    doubleTouchablesReleased_ = false;
    // The loop runs over a copy, because a callback may replace the stored objects; those that no
    // longer exist are skipped.
    for (auto& o : KDoubleTouchables(objects))
        if (KDoubleTouchable* d = o.get()) d->OnDoubleTouch(touch1, touch2);
}

void KTouchManagerBase::OnDoubleTouchReleased(KTouch& touch1, KTouch& touch2) {
    if (!doubleTouchablesReleased_) {
        // Set before the callbacks, so a nested call cannot release the same objects twice. The
        // list itself stays filled after the gesture.
        doubleTouchablesReleased_ = true;
        for (auto& o : KDoubleTouchables(doubleTouchables))
            if (KDoubleTouchable* d = o.get()) d->OnDoubleRelease(touch1, touch2);
    }
    isDoubleTouching = false;
}

void KTouchManagerBase::OnDoubleTouchMoved(KTouch& touch1, KTouch& touch2) {
    for (auto& o : KDoubleTouchables(doubleTouchables))
        if (KDoubleTouchable* d = o.get()) d->OnDoubleMove(touch1, touch2);
}

// ---------------------------------------------------------------- mouse

void KTouchManagerBase::OnTouchBegan(int mouseID) {
    if (FindMouse(mouseID)) return;
    auto added = std::make_shared<KTouch>(this, mouseID);
    // The mouse touch joins the list before the cast, unlike a finger, so MouseDoubleTouch below
    // can find it there.
    managedTouches.push_back(added);
    TouchRaycast(*added, [added](KTouchable* t) { added->SetTouchable(t); });
    if (Input::GetKey(KeyCode::LeftControl) && !managedTouches.empty()) {
        std::shared_ptr<KTouch> first = managedTouches.front();
        MouseDoubleTouch(*first);
    }
}

void KTouchManagerBase::MouseDoubleTouch(KTouch& firstTouch) {
    // One emulated finger at a time.
    if (GetEmulatedTouch()) return;
    std::shared_ptr<KTouch> keepFirst = Find(&firstTouch);  // alive through the callbacks below
    auto emulated = std::make_shared<KTouch>(this, kEmulated);
    Ray ray = RayThrough(GetCamera(), firstTouch.GetPosition());
    // The emulated gesture runs only when it found gesture objects, so that the
    // drag goes on as a single touch otherwise.
    isDoubleTouching = DoubleTouchRaycast(ray, *emulated, firstTouch);
    if (!isDoubleTouching) TouchRaycast(*emulated, [emulated](KTouchable* t) { emulated->SetTouchable(t); });
    // Added even when no gesture was found. With control still held, the next move then sees an
    // emulated touch and does not cast again.
    managedTouches.push_back(emulated);
}

void KTouchManagerBase::OnTouchMove(int mouseID) {
    // A press that was never managed has nothing to move, nor to turn into a gesture.
    if (!FindMouse(mouseID)) return;
    bool control = Input::GetKey(KeyCode::LeftControl);
    // Pressing control in mid-drag adds the second finger, and this frame sends no move.
    if (control && !GetEmulatedTouch()) {
        std::shared_ptr<KTouch> first = managedTouches.front();
        MouseDoubleTouch(*first);
        return;
    }
    // Letting go of control ends the gesture but not the press: the code below carries on with the
    // mouse as a single touch in the same frame.
    if (!control && GetEmulatedTouch()) {
        if (isDoubleTouching && firstDtouch && secondDtouch) {
            auto first = firstDtouch, second = secondDtouch;
            OnDoubleTouchReleased(*first, *second);
        }
        RemoveEmulated();
    }
    std::shared_ptr<KTouch> t = FindMouse(mouseID);
    if (!t) return;
    Vector3 now = t->GetPosition();
    if (isDoubleTouching && firstDtouch && secondDtouch) {
        auto first = firstDtouch, second = secondDtouch;
        OnDoubleTouchMoved(*first, *second);
        // Written after the handlers have run, so that during the move they can still read the
        // earlier position and work out the distance covered.
        t->lastMousePosition = now;
        if (std::shared_ptr<KTouch> e = FindMouse(kEmulated)) e->lastMousePosition = now;
    } else {
        t->OnTouchMoved();
        t->lastMousePosition = now;
    }
}

}  // namespace Kest
