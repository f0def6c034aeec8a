#include "toolkit/touch/KTapZone.h"

#include "platform/core/GameObject.h"
#include "platform/services/input/Input.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Physics.h"

namespace Kest {

void KTapZone::Start() { ES.Reset(platform::EventSystem::current()); }

bool KTapZone::PointerOnCollider() const {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return false;
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(cam->ScreenPointToRay(platform::Input::mousePosition()), hit)) return false;
    // Only the nearest hit counts, so another collider in front blocks the tap.
    return hit.collider && hit.collider->gameObject() == gameObject();
}

void KTapZone::Update() {
    if (platform::Input::GetMouseButtonDown(0)) pressed_ = PointerOnCollider();
    if (platform::Input::GetMouseButtonUp(0)) {
        bool tapped = pressed_ && PointerOnCollider();
        // Cleared before the tap is raised, so each press gives at most one.
        pressed_ = false;
        if (tapped) OnMouseUpAsButton();
    }
}

void KTapZone::OnMouseUpAsButton() {
    // Without an event system there is no UI to test, and the tap goes through.
    if (platform::EventSystem* es = ES.get()) {
        if (es->IsPointerOverGameObject()) return;
        for (const platform::Touch& t : platform::Input::touches())
            if (es->IsPointerOverGameObject(t.fingerId)) return;
    }
    On_Tap.Invoke();
}

}  // namespace Kest
