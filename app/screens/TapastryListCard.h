#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class KToggle;

namespace platform {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace platform

namespace app {

// One card of the trail list: the panel's picture, title and two-digit number
// with a dash in the trail's colour. Cards come from the registry's pool and
// appear one after another.
class TapastryListCard : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<KToggle> tMainShow;
    platform::Ref<platform::Image> cardImage;
    platform::Ref<platform::RichTextLabel> cardTitle;
    platform::Ref<platform::RichTextLabel> cardInfo;
    platform::Ref<platform::Image> dashImage;
    Action onClicked;
    // A tick with "Visited" or "Collected" at the card's corner.
    platform::Ref<platform::GameObject> visitedMark;
    platform::Ref<platform::RichTextLabel> visitedText;
    // The panel shown, -1 before the first fill.
    int panelId = -1;

    // Fills the card and shows it after `delay` seconds: the picture is the
    // panel's `mainImage` among the tapestry pictures...
    void SetData(const std::string& title, int id, const std::string& imageSource, platform::Color colour, float delay,
                 Action onClicked);
    // ... or among the audio trail's own pictures.
    void SetDataAV9(const std::string& title, int id, const std::string& imageSource, platform::Color colour,
                    float delay, Action onClicked);

    // Shows the mark with `text`, or hides it.
    void SetVisited(bool visited, const std::string& text);

    // Bound to the card's button.
    void OnPrimaryClick();

    // Hides with the transition, then deactivates the card.
    void SelfHide();
    // Snaps hidden and deactivates the card at once.
    void SelfQuickHide();

private:
    void Fill(const std::string& title, int id, std::shared_ptr<platform::Sprite> picture, platform::Color colour,
              float delay, Action onClicked);
};

}  // namespace app
