/*
 * Turns a touch into a click. The press stores where it began, and the release calls OnClick if
 * the touch was taken, ended near its start and the pointer is not over UI. Each added listener is
 * stored with its event id, which a later removal needs.
 */
#include "toolkit/touch/KTouchButton.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/ui/EventSystem.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

void KTouchButton::OnTouch(KTouch& touch) {
    if (isInteractable) {
        confirmedTouched = true;
        onTouch.Invoke();
    }
    startPOs = touch.GetPosition();
}

void KTouchButton::OnTouchRelease(KTouch& touch) {
    platform::EventSystem* es = platform::EventSystem::current();
    if (es && es->IsPointerOverGameObject(touch.mouseID)) return;
    // Only a touch the button took while interactable clicks.
    bool took = confirmedTouched && isInteractable;
    // The comparison is strict: with the default of 300, a touch from (100, 100) to (280, 340) has
    // moved exactly 300 and does not click.
    if (took && (touch.GetPosition() - startPOs).magnitude() < minMoveDistnce) OnClick();
    confirmedTouched = false;
    onTouchRelease.Invoke();
}

void KTouchButton::OnClick() {
    platform::EventSystem* es = platform::EventSystem::current();
    if (es && es->IsPointerOverGameObject()) return;
    onClick.Invoke();
}

void KTouchButton::SetState(bool flag) { onDissable.Invoke(flag); }

void KTouchButton::SetState(bool flag, float delay) {
    platform::Ref<KTouchButton> self(this);
    KCouroutine::Start_WaitDo(delay, [self, flag] {
        // The button is looked up again when the delay ends; nothing is raised if it is gone.
        if (KTouchButton* b = self.get()) b->SetState(flag);
    }, this);
}

void KTouchButton::SetListener(const KListener& listener) {
    platform::Debug::Log("SetListener", this);
    platform::ListenerId id = onClick.AddListener([listener] { listener(); });
    listeners_.emplace_back(listener, id);
}

void KTouchButton::RemoveListener(const KListener& listener) {
    platform::Debug::Log("RemoveListener", this);
    // A listener added twice has two entries with separate ids, and both go here.
    std::erase_if(listeners_, [&](const auto& entry) {
        if (!(entry.first == listener)) return false;
        onClick.RemoveListener(entry.second);
        return true;
    });
}

}  // namespace Kest
