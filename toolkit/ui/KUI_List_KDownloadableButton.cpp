/*
 * Fills a list entry's name, icon and confirm button, and keeps the entry's action until it is
 * confirmed. A tap on the entry only shows or hides the confirm toggle; the confirm button calls
 * Confirmed, which hides the toggle and runs the action.
 */
#include "toolkit/ui/KUI_List_KDownloadableButton.h"

#include "platform/core/GameObject.h"

namespace Kest {

void KUI_List_KDownloadableButton::Awake() {
    if (confirmToggle) confirmToggle->QuickHide();
}

void KUI_List_KDownloadableButton::Set(const std::string& Name, bool downloaded, Action onClick) {
    // The button's callback can outlive this entry, so it holds a Ref and tests it instead of
    // capturing this.
    platform::Ref<KUI_List_KDownloadableButton> self(this);
    if (KUI_ButtonText* confirm = confirmButton.get()) {
        confirm->Set(downloaded ? "Select" : "Download", [self] {
            if (self) self->Confirmed();
        });
    }
    if (platform::Image* icon = mainIcon.get()) icon->SetSprite(downloaded ? moreOptionsIcon : downloadIcon);
    action_ = std::move(onClick);
    KUI_ButtonText::Set(Name);
}

void KUI_List_KDownloadableButton::OnButtonCliked() {
    // Only the confirm button runs the action, and not while loading.
    if (!mainIcon || !mainIcon->gameObject()->activeSelf() || !confirmToggle) return;
    if (confirmToggle->isOpen) confirmToggle->Hide();
    else confirmToggle->Show();
}

void KUI_List_KDownloadableButton::Confirmed() {
    platform::Ref<KUI_List_KDownloadableButton> self(this);
    auto run = [self] {
        if (self && self->action_) {
            // Runs a copy, so an action that calls Set on this entry does not replace the function
            // while it is executing.
            Action action = self->action_;
            action();
        }
    };
    if (KToggle* t = confirmToggle.get()) t->Hide(run, 0.0f, 0.15f);
    else run();
}

// The icon's active state doubles as the loading flag: OnButtonCliked ignores taps until
// FinishLoading switches it on again.
void KUI_List_KDownloadableButton::StartLoading() {
    if (mainIcon) mainIcon->gameObject()->SetActive(false);
}

void KUI_List_KDownloadableButton::FinishLoading() {
    if (mainIcon) mainIcon->gameObject()->SetActive(true);
}

}  // namespace Kest
