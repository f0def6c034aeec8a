#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "app/state/UIStrings.h"

class KToggle;

namespace Kest {
class KUI_PromptMedium;
}

namespace platform {
class Image;
}

namespace app {

class TapastryListCanvas;

// The corner menu of the main scene: the menu icon opens a panel over a dimmed
// background, with the how-to-use page, the information page and the way to
// the feedback survey. The icon takes the list's or the map's colour.
class SideMenuCanvas : public platform::Component {
public:
    platform::Ref<KToggle> HTUbackgroundMovetoggle;
    platform::Ref<KToggle> HTUbackgroundFadeToggle;
    platform::Ref<KToggle> HTUcanvasGroupToggle;
    platform::Ref<KToggle> backgroundMove;
    platform::Ref<KToggle> backgroundFade;
    platform::Ref<KToggle> menuMove;
    platform::Ref<KToggle> menuFade;
    platform::Ref<KToggle> menuCircle;
    platform::Ref<KToggle> menuCloseSwitchToggle;
    // Its image colour-change module recolours the icon when pressed.
    platform::Ref<KToggle> menuColourToggle;
    platform::Ref<KToggle> infoPageToggle;
    platform::Ref<platform::Image> menuHamburger;
    platform::Ref<platform::Image> menuCross;
    platform::Color mapMenuColourOff;
    platform::Color listMenuColourOff;
    bool cornerMenuOpen = false;
    platform::Ref<TapastryListCanvas> listCanvas;
    // Asks before "Start again" clears the visitor's stickers and progress.
    platform::Ref<Kest::KUI_PromptMedium> startAgainPrompt;
    static std::string StartAgainTitle() { return Tr("menu.startAgainTitle"); }
    static std::string StartAgainText() { return Tr("menu.startAgainText"); }

    void ToggleMenu();
    void MenuIconPressed();
    void MenuClose();
    void HTUShow();
    void HTUHide();
    void ShowInfoPage();
    void HideInfoPage();
    // true: the list view's colour; false: the map's.
    void ChangeMenuColour(bool isList);
    void GoToFeedbackScene();
    // Opens the prompt; its main button clears the progress, its other one closes it.
    void AskStartAgain();
    void ConfirmStartAgain();
    void CancelStartAgain();
    bool startAgainAsked() const;

protected:
    void Awake() override;
};

}  // namespace app
