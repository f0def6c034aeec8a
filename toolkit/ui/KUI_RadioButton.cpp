/*
 * Turns pointer presses into a selected state, then builds a labelled button and a press-and-hold
 * button on top. A press shows the highlight; the release hides it and flips tButtonState, and
 * OnToggle passes the new state to listeners. The selection is stored nowhere else, so IsSelected
 * reads it back from that toggle. The methods that change it from code differ in three ways:
 * whether they use the toggle's quick calls, whether OnToggle fires, and whether the highlight is
 * hidden too.
 */
#include "toolkit/ui/KUI_RadioButton.h"

#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

// ---------------------------------------------------------------- KUI_RadioButton

void KUI_RadioButton::SetInteractable(bool state) { interactable = state; }
bool KUI_RadioButton::GetIsInteractable() { return interactable; }

bool KUI_RadioButton::HasState() {
    if (tButtonState) return true;
    // The flag limits the log to one line per button, since this check runs again on later taps
    // and selections.
    if (!reportedMissing_) {
        reportedMissing_ = true;
        platform::Debug::LogError("Radio button " + gameObject()->GetPath() + " has no state toggle", this);
    }
    return false;
}

void KUI_RadioButton::ShowHighlight() {
    if (tPressHighlight) tPressHighlight->Show();
}
void KUI_RadioButton::HideHighlight() {
    if (tPressHighlight) tPressHighlight->Hide();
}

void KUI_RadioButton::OnPointerDown(platform::PointerEventData&) {
    if (interactable) ShowHighlight();
}

void KUI_RadioButton::OnPointerUp(platform::PointerEventData& e) {
    // Comes before the drag and interactable checks, so a button that was scrolled or locked while
    // pressed does not keep its highlight.
    HideHighlight();
    // A press that became a drag (a list scrolled under the finger) chose nothing.
    if (e.dragging) return;
    Flip();
}

void KUI_RadioButton::Flip() {
    if (!interactable || !HasState()) return;
    // Read before the toggle moves, because Show and Hide change isOpen: a closed button gives
    // true here, is shown, and listeners get true.
    bool selected = !tButtonState->isOpen;
    if (selected) tButtonState->Show();
    else tButtonState->Hide();
    OnToggle.Invoke(selected);
}

bool KUI_RadioButton::IsSelected() const { return tButtonState && tButtonState->isOpen; }

void KUI_RadioButton::Select() {
    if (HasState()) tButtonState->Show();
}

void KUI_RadioButton::QuickSelect() {
    if (HasState()) tButtonState->QuickShow();
}

void KUI_RadioButton::Unselect() {
    // A button that is already unselected raises no OnToggle, so calling this twice reports false
    // once.
    if (IsSelected()) {
        tButtonState->Hide();
        OnToggle.Invoke(false);
    }
    HideHighlight();
}

void KUI_RadioButton::UnselectNoCallback() {
    if (IsSelected()) tButtonState->Hide();
    HideHighlight();
}

// Hides without asking whether it was selected and leaves OnToggle silent, so a group can close
// its other buttons without their listeners running.
void KUI_RadioButton::ForceUnselect() {
    if (HasState()) tButtonState->Hide();
    HideHighlight();
}

void KUI_RadioButton::QuickUnselect() {
    if (HasState()) tButtonState->QuickHide();
    HideHighlight();
}

void KUI_RadioButton::QuickUnselectNoCallbacks() {
    if (HasState()) tButtonState->QuickHideNoCallbacks();
    if (tPressHighlight) tPressHighlight->HideNoCallbacks();
}

void KUI_RadioButton::InvokeCurrentState() { OnToggle.Invoke(IsSelected()); }

// Does not flip: it selects and reports true even when already selected, and it does not look at
// interactable.
void KUI_RadioButton::ToggleTButton() {
    if (!HasState()) return;
    tButtonState->Show();
    OnToggle.Invoke(true);
}

// ---------------------------------------------------------------- KUI_RadioButtonText

void KUI_RadioButtonText::Set(const std::string& titleContent, std::function<void(bool)> onToggle) {
    Set(std::move(onToggle));
    Set(titleContent);
}

void KUI_RadioButtonText::Set(std::function<void(bool)> onToggle) {
    OnToggle.RemoveAllListeners();
    if (onToggle) OnToggle.AddListener(std::move(onToggle));
}

void KUI_RadioButtonText::Set(const std::string& textContent) {
    if (text) text->SetText(textContent);
    else platform::Debug::LogWarning("KUI_RadioButtonText has no label for \"" + textContent + "\"", this);
}

std::string KUI_RadioButtonText::GetText() const { return text ? text->text() : std::string(); }

// ---------------------------------------------------------------- KUI_ButtonHold

void KUI_ButtonHold::OnPointerDown(platform::PointerEventData&) {
    if (!interactable) return;
    if (HasState()) tButtonState->Show();
    OnToggle.Invoke(true);
    platform::Ref<KUI_ButtonHold> self(this);
    onClick.Invoke();
    // A listener may have deactivated or destroyed the button.
    if (!self || !isActiveAndEnabled()) return;
    // Restarts through the stored handle, so a second press replaces the running repeat instead of
    // adding another.
    KCouroutine::StopStartWithClenup(&repeatTask_, Repeat(), this);
}

void KUI_ButtonHold::OnPointerUp(platform::PointerEventData&) {
    if (interactable) {
        if (HasState()) tButtonState->Hide();
        OnToggle.Invoke(false);
    }
    // Outside the interactable check, so the repeat ends even if the button was locked while held.
    KCouroutine::StopIfNotNull(&repeatTask_, this);
}

void KUI_ButtonHold::OnPointerClick(platform::PointerEventData&) {
    if (interactable) onClick.Invoke();
}

// Has no exit of its own and runs until its task is stopped. With delays of 0.5 and 0.25, holding
// for a little over one second clicks at the press and then at about 0.5, 0.75 and 1.0 seconds.
platform::FrameTask KUI_ButtonHold::Repeat() {
    co_await platform::WaitForSeconds(initialDelay);
    while (true) {
        onClick.Invoke();
        co_await platform::WaitForSeconds(repeatDelay);
    }
}

}  // namespace Kest
