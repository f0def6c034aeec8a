/*
 * Keeps a group of radio buttons down to one selected. Link listens to the buttons' OnToggle; one
 * that reports true reaches onToggleOpened with its index, which becomes current and is announced
 * before the others are closed. Closing uses ForceUnselect, which raises no OnToggle and so does
 * not come back here. Set gives the same result from code without the announcement.
 */
#include "toolkit/ui/KUI_RadioButtonMenu.h"

#include <string>

#include "platform/core/Log.h"

namespace Kest {

void KUI_RadioButtonMenu::Awake() {
    if (linkOnAwake) Link();
}

void KUI_RadioButtonMenu::Link() {
    // A second Link replaces the listeners of the first instead of doubling them.
    for (auto& l : linked_)
        if (l.button) l.button->OnToggle.RemoveListener(l.listener);
    linked_.clear();
    for (size_t i = 0; i < toggles.size(); ++i) {
        KUI_RadioButton* button = toggles[i].get();
        if (!button) continue;
        // The listener keeps the position from link time, so reordering toggles calls for a new
        // Link. Empty slots still count: with a button, a gap and a button, the last one reports
        // 2.
        int index = static_cast<int>(i);
        platform::ListenerId id = button->OnToggle.AddListener(
            [this, index](bool state) {
                if (state) onToggleOpened(index);
            },
            this);
        linked_.push_back({platform::Ref<KUI_RadioButton>(button), id});
        if (button->IsSelected()) current = index;
    }
}

bool KUI_RadioButtonMenu::ValidIndex(int id, const char* operation) const {
    if (id >= 0 && id < static_cast<int>(toggles.size()) && toggles[static_cast<size_t>(id)]) return true;
    platform::Debug::LogError("KUI_RadioButtonMenu." + std::string(operation) + ": no button " + std::to_string(id) +
                                  " among " + std::to_string(toggles.size()),
                              this);
    return false;
}

void KUI_RadioButtonMenu::CloseOthers(int id) {
    for (size_t i = 0; i < toggles.size(); ++i) {
        KUI_RadioButton* other = toggles[i].get();
        if (!other || static_cast<int>(i) == id || !other->IsSelected()) continue;
        other->ForceUnselect();
        // Undoes the lock this button got when it was opened; without it the button could not be
        // tapped again.
        if (forceOneOpen) other->SetInteractable(true);
    }
}

void KUI_RadioButtonMenu::onToggleOpened(int toggleId) {
    if (!ValidIndex(toggleId, "onToggleOpened")) return;
    current = toggleId;
    // Runs before CloseOthers, so listeners can still find the previous button selected.
    onToggleSelected.Invoke(toggleId);
    // A listener may have changed the list; read it again.
    if (toggleId >= static_cast<int>(toggles.size())) return;
    if (KUI_RadioButton* opened = toggles[static_cast<size_t>(toggleId)].get(); opened && forceOneOpen)
        opened->SetInteractable(false);
    CloseOthers(toggleId);
}

void KUI_RadioButtonMenu::Set(int id) {
    if (!ValidIndex(id, "Set")) return;
    current = id;
    CloseOthers(id);
    KUI_RadioButton* button = toggles[static_cast<size_t>(id)].get();
    button->QuickSelect();
    if (forceOneOpen) button->SetInteractable(false);
}

}  // namespace Kest
