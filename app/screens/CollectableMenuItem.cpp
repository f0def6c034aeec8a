/*
 * Fills one entry with its image, number and collected state, and passes button clicks to the
 * callback stored with them. SetData leaves the image's colour alone; the two colour methods set
 * that separately, so the caller decides when the image appears.
 */
#include "app/screens/CollectableMenuItem.h"

#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

void CollectableMenuItem::SetData(const std::string& image, int id, bool isCollected, Action onClicked) {
    if (collectableImage) collectableImage->SetSprite(Pref::GetCollectableSprite(image));
    onClick = std::move(onClicked);
    if (coverText) coverText->SetText(Pref::IDToString(id));
    platform::Accessible::Describe(gameObject(), Tr(isCollected ? "reader.sticker" : "reader.stickerMissing",
                                                     {Pref::IDToString(id)}));
    // The number is shown or hidden explicitly in both cases, because an item filled a second time
    // may still be in the other state.
    if (!coverTextToggle) return;
    if (isCollected)
        coverTextToggle->Hide();
    else
        coverTextToggle->Show();
}

void CollectableMenuItem::ShowCollectableColour() {
    if (collectableImage) collectableImage->SetColor(clearColour);
}

void CollectableMenuItem::HideCollectableColour() {
    if (collectableImage) collectableImage->SetColor(hideColour);
}

void CollectableMenuItem::EnableClick(bool enabled) {
    if (button) button->SetInteractable(enabled);
}

void CollectableMenuItem::OnPrimaryClick() {
    if (onClick) onClick();
}

}  // namespace app
