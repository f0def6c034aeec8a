/*
 * Lets Escape press the back or close control that a visitor could press at that moment. BackKey
 * goes over the BackControl components, skips those whose condition does not hold, casts a ray at
 * the centre of each of the rest and presses the front-most one reached. No list of open pages is
 * kept: what lies on the screen decides.
 */
#include "app/scenes/BackKey.h"

#include <vector>

#include "app/scenes/ClickAction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/services/input/Input.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/scene/ui/EventSystem.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

void BackControl::Press() {
    // The button comes first and the ClickAction only in its absence, so an object with both acts
    // once.
    if (auto* button = GetComponent<Kest::KUI_TButton>()) button->OnButtonCliked();
    else if (auto* click = GetComponent<ClickAction>()) click->onClick.Invoke();
}

platform::GameObject* BackControl::Mark(platform::GameObject* g, std::function<bool()> applies) {
    g->AddComponent<BackControl>()->applies = std::move(applies);
    return g;
}

std::optional<platform::RaycastResult> ReachedAtItsCentre(platform::GameObject* g) {
    platform::EventSystem* events = platform::EventSystem::current();
    if (!events || !g) return std::nullopt;
    std::string why;
    auto centre = platform::ScriptPlayer::ScreenCentreOf(g, &why);
    if (!centre) return std::nullopt;
    std::vector<platform::RaycastResult> hits;
    events->RaycastAll(*centre, hits);
    if (hits.empty() || !hits.front().gameObject) return std::nullopt;
    // Climbs from the front-most hit towards the root. A hit on the icon inside a button arrives
    // at the button; a hit on a scrim lying over it runs out of parents and gives none.
    platform::Transform* hit = hits.front().gameObject->transform();
    while (hit && hit != g->transform()) hit = hit->parent();
    if (!hit) return std::nullopt;
    return hits.front();
}

BackControl* BackKey::Frontmost() const {
    BackControl* best = nullptr;
    platform::RaycastResult bestHit;
    for (BackControl* control : platform::FindObjectsOfType<BackControl>()) {
        if (control->applies && !control->applies()) continue;
        auto reached = ReachedAtItsCentre(control->gameObject());
        if (!reached) continue;
        const platform::RaycastResult& h = *reached;
        // The canvas order counts first and depth only breaks a tie: order 30 at depth 2 beats
        // order 10 at depth 9. On a full tie the control found first stays.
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
