/*
 * Fills one card of the trail list and runs its entrance and exit. The two public setters differ
 * only in where they look the picture up; both then go through Fill, which sets the texts, picture
 * and click action and starts the show transition. The visited mark is not part of a fill, so a
 * card that is filled again keeps its old mark until SetVisited is called.
 */
#include "app/screens/TapastryListCard.h"

#include <string>

#include "platform/scene/ui/Accessible.h"

#include "app/screens/Hiding.h"
#include "app/screens/PictureCrop.h"
#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"

namespace app {

void TapastryListCard::SetData(const std::string& title, int id, const std::string& imageSource,
                               platform::Color colour, float delay, Action onClicked_) {
    Fill(title, id, Pref::GetTapestryCardSprite(imageSource), colour, delay, std::move(onClicked_));
}

void TapastryListCard::SetDataAV9(const std::string& title, int id, const std::string& imageSource,
                                  platform::Color colour, float delay, Action onClicked_) {
    Fill(title, id, Pref::GetRegularImageSprite(imageSource), colour, delay, std::move(onClicked_));
}

void TapastryListCard::SetVisited(bool visited, const std::string& text) {
    if (auto* t = visitedText.get()) t->SetText(text);
    if (auto* mark = visitedMark.get()) mark->SetActive(visited);
}

void TapastryListCard::Fill(const std::string& title, int id, std::shared_ptr<platform::Sprite> picture,
                            platform::Color colour, float delay, Action onClicked_) {
    panelId = id;
    // "Panel 3, St Wenna's Chapel on the Knoll"
    platform::Accessible::Describe(gameObject(), Tr("card.label", {std::to_string(id), title}));
    if (auto* t = cardTitle.get()) t->SetText(title);
    if (auto* t = cardInfo.get()) t->SetText(Pref::IDToString(id));
    // Only the trail colour's red, green and blue are used; the dash is always drawn at 0.3 alpha.
    if (auto* d = dashImage.get()) d->SetColor({colour.r, colour.g, colour.b, 0.3f});
    if (auto* img = cardImage.get()) {
        // A missing picture leaves the frame empty rather than a plain block of colour.
        img->SetEnabled(picture != nullptr);
        // The crop needs the frame's current size, so an image without a rect transform gets the
        // picture uncropped.
        platform::RectTransform* frame = img->rectTransform();
        img->SetSprite(frame ? CropToFill(picture, frame->rect().size()) : picture);
    }
    onClicked = std::move(onClicked_);
    gameObject()->SetActive(true);
    // Snapped hidden first, so that a card filled while still showing plays its entrance from the
    // start.
    if (auto* show = tMainShow.get()) {
        show->QuickHide();
        show->Show(delay);
    }
}

void TapastryListCard::OnPrimaryClick() {
    if (onClicked) onClicked();
}

void TapastryListCard::SelfHide() {
    HideThenDeactivate(tMainShow.get(), gameObject());
}

void TapastryListCard::SelfQuickHide() {
    // Skips the transition, unlike SelfHide, so the object can be deactivated in the same call.
    if (auto* show = tMainShow.get()) show->QuickHide();
    gameObject()->SetActive(false);
}

}  // namespace app
