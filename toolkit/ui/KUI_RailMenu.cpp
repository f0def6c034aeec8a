/*
 * Opens one side panel at a time and keeps its radio button and currentlyOpen_ in step. Open
 * closes the panel when given the index already open, and otherwise swaps the old panel for the
 * new one. A panel hidden from elsewhere, or the rail starting to hide, ends in PanelSelfClose. An
 * index of -1 means no panel is open. hideListener_ belongs to the panel at currentlyOpen_, so it
 * must be removed before that index changes.
 */
#include "toolkit/ui/KUI_RailMenu.h"

#include <string>

#include "platform/core/Log.h"

namespace Kest {

void KUI_RailMenu::Awake() {
    instance_.Reset(this);
    if (railMenu) railMenu->onPreHide.AddPersistentListener([this] { PanelSelfClose(); }, this);
}

void KUI_RailMenu::SetRadioButtons(std::vector<KUI_RadioButton*> buttons) {
    radioButtons_.clear();
    for (KUI_RadioButton* b : buttons) radioButtons_.emplace_back(b);
}

// Gives null for an index out of range, -1 included, so callers can pass currentlyOpen_ unchecked.
KToggle* KUI_RailMenu::Panel(int i) const {
    return i >= 0 && i < static_cast<int>(menuPanels.size()) ? menuPanels[static_cast<size_t>(i)].get() : nullptr;
}

KUI_RadioButton* KUI_RailMenu::Button(int i) const {
    return i >= 0 && i < static_cast<int>(radioButtons_.size()) ? radioButtons_[static_cast<size_t>(i)].get() : nullptr;
}

void KUI_RailMenu::StopListening() {
    if (KToggle* p = Panel(currentlyOpen_); p && hideListener_) p->onHide.RemoveListener(hideListener_);
    hideListener_ = 0;
}

void KUI_RailMenu::Open(int ID) {
    KToggle* panel = Panel(ID);
    if (!panel) {
        platform::Debug::LogError("KUI_RailMenu: no panel " + std::to_string(ID), this);
        return;
    }
    if (ID == currentlyOpen_) {
        // Removed before the hide, so this close does not run PanelSelfClose as well.
        StopListening();
        panel->Hide();
        if (KUI_RadioButton* b = Button(ID)) b->Unselect();
        currentlyOpen_ = -1;
        return;
    }
    if (KToggle* open = Panel(currentlyOpen_)) {
        // Its close listener goes with it: a later hide of that panel must not close the new one.
        StopListening();
        if (KUI_RadioButton* b = Button(currentlyOpen_)) b->UnselectNoCallback();
        open->HideNoCallbacks();
    }
    currentlyOpen_ = ID;
    panel->Show();
    hideListener_ = panel->onHide.AddListener([this] { PanelSelfClose(); }, this);
}

void KUI_RailMenu::PanelSelfClose() {
    KToggle* panel = Panel(currentlyOpen_);
    if (!panel) return;
    StopListening();
    if (KUI_RadioButton* b = Button(currentlyOpen_)) b->UnselectNoCallback();
    // Reset before Hide: a nested call raised by the hide then finds no panel and returns.
    currentlyOpen_ = -1;
    panel->Hide();
}

void KUI_RailMenu::ToggleMenu() {
    if (railMenu) railMenu->Toggle();
}

void KUI_RailMenu::ToggleMenu(bool state) {
    if (railMenu) railMenu->Toggle(state);
}

void KUI_RailMenu::CloseAll() {
    if (railMenu) railMenu->Hide();
}

}  // namespace Kest
