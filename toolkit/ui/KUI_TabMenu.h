#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/Canvas.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// Tabs stacked over each other: the tab whose toggle starts to show is drawn
// in front (largestCanvasOrder), every other one just behind it.
class KUI_TabMenu : public platform::Component {
public:
    struct Tab {
        int id = -1;
        platform::Ref<KToggle> toggle;
        platform::Ref<platform::Canvas> canvas;
    };

    std::vector<Tab> tabs;
    int largestCanvasOrder = 10;

    static KUI_TabMenu* instance() { return instance_.get(); }

    // A new tab; the token is its id.
    int Subscribe(KToggle* toggle, platform::Canvas* canvas);
    // False when no tab has that id. The tab's toggle keeps calling PreShow.
    bool Unsubcribe(int token);
    void PreShow(int id);
    void SetAsPriority(int token) { PreShow(token); }
    void HideAll();
    void QuickHideAll();

protected:
    void Awake() override;

private:
    void Link(Tab& tab);

    // Shared by every tab of every tab menu for the whole run.
    static inline int nextId_ = 0;
    static inline platform::Ref<KUI_TabMenu> instance_;
};

}  // namespace Kest
