/*
 * Turns pointer events into button looks and an onClick event, for buttons driven by one state
 * machine and for buttons driven by two toggles. A click from the pointer and one made in code
 * both end in OnButtonCliked, which does nothing while interactable is false. The labelled
 * variants add a text to the first kind.
 */
#include "toolkit/ui/KUI_Button.h"

#include "platform/core/Log.h"

namespace Kest {

namespace {
// The values are passed to KState as state numbers, so they must keep matching the order set up in
// the scene.
enum ButtonState { Normal = 0, Pressed = 1, Clicked = 2, Inactive = 3 };
}

// ---------------------------------------------------------------- KUI_Button

void KUI_Button::OnPointerDown(platform::PointerEventData&) {
    if (interactable && sPressStates) sPressStates->GoTo(Pressed);
}

void KUI_Button::OnPointerUp(platform::PointerEventData&) {
    // A button disabled while held down ignores the release, so its inactive look is not replaced
    // by the normal one.
    if (interactable && sPressStates) sPressStates->GoTo(Normal);
}

void KUI_Button::OnButtonCliked() {
    if (!interactable) return;
    if (KState* states = sPressStates.get()) {
        // The return to normal comes in a later callback, so it holds a Ref and checks that the
        // state machine still exists.
        platform::Ref<KState> keep(states);
        states->GoTo(Clicked, [keep] {
            if (keep) keep->GoTo(Normal);
        });
    }
    // Comes last because a listener may destroy this button; no member is touched afterwards.
    onClick.Invoke();
}

void KUI_Button::OnPointerClick(platform::PointerEventData&) { OnButtonCliked(); }

void KUI_Button::SetActive(bool state) {
    interactable = state;
    if (sPressStates) sPressStates->GoTo(state ? Normal : Inactive);
}

void KUI_Button::SetQuickActive(bool state) {
    interactable = state;
    if (sPressStates) sPressStates->SnapTo(state ? Normal : Inactive);
}

void KUI_Button::Set(Action action) {
    onClick.RemoveAllListeners();
    if (action) onClick.AddListener(std::move(action));
}

// ---------------------------------------------------------------- labelled buttons

void KUIB_ButtonTextBase::Set(const std::string&) {}

void KUIB_ButtonTextBase::Set(const std::string& titleContent, Action action) {
    // Picks the inherited Set that replaces the listeners; the next call is virtual and reaches
    // the label of the derived class.
    Set(std::move(action));
    Set(titleContent);
}

void KUI_ButtonText::Set(const std::string& textContent) {
    if (text) text->SetText(textContent);
    else platform::Debug::LogWarning("KUI_ButtonText has no label for \"" + textContent + "\"", this);
}

void KUI_ButtonTextPro::Set(const std::string& textContent) {
    if (text) text->SetText(textContent);
    else platform::Debug::LogWarning("KUI_ButtonTextPro has no label for \"" + textContent + "\"", this);
}

// ---------------------------------------------------------------- KUI_TButton

void KUI_TButton::OnPointerDown(platform::PointerEventData&) {
    if (interactable && tOnPress) tOnPress->Show();
}

void KUI_TButton::OnPointerUp(platform::PointerEventData&) {
    if (interactable && tOnPress) tOnPress->Hide();
}

void KUI_TButton::OnButtonCliked() {
    if (!interactable) return;
    if (KToggle* press = tOnPress.get()) {
        platform::Ref<KToggle> keep(press);
        // The flash hides itself once shown, so a click made in code, with no pointer release,
        // does not leave it on.
        press->Show([keep] {
            if (keep) keep->Hide();
        });
    }
    onClick.Invoke();
}

void KUI_TButton::OnPointerClick(platform::PointerEventData&) { OnButtonCliked(); }

void KUI_TButton::QuickUnselect() {
    if (tOnPress) tOnPress->QuickHideNoCallbacks();
}

void KUI_TButton::SetInteractable(bool state) {
    interactable = state;
    if (!tOnInteractable) return;
    // The toggle is the "disabled" overlay, hence the reversal: an enabled button hides it.
    if (state) tOnInteractable->Hide();
    else tOnInteractable->Show();
}

void KUI_TButton::SetQuickActive(bool state) {
    interactable = state;
    if (!tOnInteractable) return;
    if (state) tOnInteractable->QuickHide();
    else tOnInteractable->QuickShow();
}

void KUI_TButton::Set(Action action) {
    onClick.RemoveAllListeners();
    // An empty action leaves the button without listeners added in code.
    if (action) onClick.AddListener(std::move(action));
}

}  // namespace Kest
