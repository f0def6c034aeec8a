/*
 * Draws the tab that is about to show in front of the others. Awake and Subscribe pass their tabs
 * through Link, which numbers a tab and ties its toggle's pre-show event to PreShow, where the
 * sorting orders are set.
 */
#include "toolkit/ui/KUI_TabMenu.h"

#include <algorithm>

namespace Kest {

void KUI_TabMenu::Awake() {
    instance_.Reset(this);
    for (Tab& t : tabs) Link(t);
}

void KUI_TabMenu::Link(Tab& tab) {
    tab.id = nextId_++;
    if (tab.toggle) {
        // Captures the id, not the tab's address, since Subscribe links a local that is then
        // copied into the vector.
        const int id = tab.id;
        tab.toggle->onPreShow.AddPersistentListener([this, id] { PreShow(id); }, this);
    }
    if (tab.canvas) {
        tab.canvas->overrideSorting = true;
        tab.canvas->sortingOrder = largestCanvasOrder - 1;
    }
}

int KUI_TabMenu::Subscribe(KToggle* toggle, platform::Canvas* canvas) {
    Tab t;
    t.toggle.Reset(toggle);
    t.canvas.Reset(canvas);
    Link(t);
    tabs.push_back(t);
    return t.id;
}

bool KUI_TabMenu::Unsubcribe(int token) {
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const Tab& t) { return t.id == token; });
    if (it == tabs.end()) return false;
    tabs.erase(it);
    return true;
}

void KUI_TabMenu::PreShow(int id) {
    for (Tab& t : tabs)
        if (t.canvas) t.canvas->sortingOrder = t.id == id ? largestCanvasOrder : largestCanvasOrder - 1;
}

void KUI_TabMenu::HideAll() {
    for (Tab& t : tabs)
        if (t.toggle) t.toggle->Hide();
}

void KUI_TabMenu::QuickHideAll() {
    for (Tab& t : tabs)
        if (t.toggle) t.toggle->QuickHide();
}

}  // namespace Kest
