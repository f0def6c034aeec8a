/*
 * Colours a card's dash and plays its delayed entrance.
 */
#include "app/screens/IntroductionCard.h"

#include "platform/core/GameObject.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"

namespace app {

void IntroductionCard::SetData(platform::Color colour, float delay) {
    if (platform::Image* dash = dashImage.get()) dash->SetColor(colour);
    gameObject()->SetActive(true);
    if (KToggle* show = tMainShow.get()) {
        // Snapping to hidden first lets the entrance play in full even if the card was already
        // showing.
        show->QuickHide();
        show->Show(delay);
    }
}

void IntroductionCard::HideCard() {
    if (KToggle* show = tMainShow.get()) show->Hide();
}

}  // namespace app
