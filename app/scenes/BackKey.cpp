/*
 * Turns the Escape key into a press on the back control in front. Update asks Frontmost for it on
 * the frame the key goes down; that search casts a ray at each control's centre, drops those that
 * are covered or do not apply, and compares the rest by drawing order. With none left the key does
 * nothing.
 */
#include "app/scenes/BackKey.h"

#include <vector>

#include "app/scenes/ClickAction.h"
#include "platform/GameObject.h"
#include "platform/Runtime.h"
#include "platform/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/ui/EventSystem.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

// A button wins over a ClickAction on the same object, so only one of them fires.
void BackControl::Press() {
    if (auto* button = GetComponent<Kest::KUI_TButton>()) button->OnButtonCliked();
    else if (auto* click = GetComponent<ClickAction>()) click->onClick.Invoke();
}

platform::GameObject* BackControl::Mark(platform::GameObject* g, std::function<bool()> applies) {
    g->AddComponent<BackControl>()->applies = std::move(applies);
    return g;
}

BackControl* BackKey::Frontmost() const {
    platform::EventSystem* events = platform::EventSystem::current();
    if (!events) return nullptr;
    BackControl* best = nullptr;
    platform::RaycastResult bestHit;
    std::vector<platform::RaycastResult> hits;
    for (BackControl* control : platform::FindObjectsOfType<BackControl>()) {
        // A control marked without a condition applies at all times.
        if (control->applies && !control->applies()) continue;
        std::string why;
        auto centre = platform::ScriptPlayer::ScreenCentreOf(control->gameObject(), &why);
        if (!centre) continue;
        // Seen and reached: the first thing under its centre is the control itself.
        hits.clear();
        events->RaycastAll(*centre, hits);
        if (hits.empty() || !hits.front().gameObject) continue;
        // The ray often meets a child such as a label, so its parents are climbed until the
        // control is found. Reaching the top without it means something else covers the control.
        platform::Transform* hit = hits.front().gameObject->transform();
        while (hit && hit != control->transform()) hit = hit->parent();
        if (!hit) continue;
        const platform::RaycastResult& h = hits.front();
        // Sorting order decides before depth: order 10 at depth 2 beats order 5 at depth 9. On a
        // full tie the control found first stays.
        if (!best || h.sortingOrder > bestHit.sortingOrder ||
            (h.sortingOrder == bestHit.sortingOrder && h.depth > bestHit.depth)) {
            best = control;
            bestHit = h;
        }
    }
    return best;
}

void BackKey::Update() {
    if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
    if (BackControl* control = Frontmost()) control->Press();
}

}  // namespace app
