#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace Kest {

// A group of radio buttons of which one is open. With forceOneOpen the open
// button is made not interactable, so tapping it again cannot close it.
class KUI_RadioButtonMenu : public platform::Component {
public:
    std::vector<platform::Ref<KUI_RadioButton>> toggles;
    platform::KestIntEvent onToggleSelected;
    bool forceOneOpen = true;
    int current = 0;
    bool linkOnAwake = false;

    // Listens to every button; the last selected one becomes current.
    void Link();
    void onToggleOpened(int toggleId);
    // Opens a button at once without onToggleSelected.
    void Set(int id);

protected:
    void Awake() override;

private:
    bool ValidIndex(int id, const char* operation) const;
    void CloseOthers(int id);

    struct Linked {
        platform::Ref<KUI_RadioButton> button;
        platform::ListenerId listener = 0;
    };
    std::vector<Linked> linked_;
};

}  // namespace Kest
