#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace Kest {

// A rail of radio buttons, each opening its side panel; one panel at a time.
class KUI_RailMenu : public platform::Component {
public:
    platform::Ref<KToggle> railMenu;
    std::vector<platform::Ref<KToggle>> menuPanels;

    static KUI_RailMenu* instance() { return instance_.get(); }

    // The radio button of each panel, in the panels' order (set by the scene).
    void SetRadioButtons(std::vector<KUI_RadioButton*> buttons);
    int currentlyOpen() const { return currentlyOpen_; }

    void Open(int ID);
    void PanelSelfClose();
    void ToggleMenu();
    void ToggleMenu(bool state);
    void CloseAll();

protected:
    void Awake() override;

private:
    KToggle* Panel(int i) const;
    KUI_RadioButton* Button(int i) const;
    void StopListening();

    std::vector<platform::Ref<KUI_RadioButton>> radioButtons_;
    int currentlyOpen_ = -1;
    platform::ListenerId hideListener_ = 0;
    static inline platform::Ref<KUI_RailMenu> instance_;
};

}  // namespace Kest
