#pragma once

#include <functional>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Image;
class RichTextLabel;
}  // namespace platform

namespace Kest {
class KUI_TButton;
}

class KToggle;

namespace app {

// One collectable in the kids' trail's side panel: in colour when collected,
// otherwise hidden under its two-digit number.
class CollectableMenuItem : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::Image> collectableImage;
    platform::Color clearColour = platform::Color::white();
    platform::Color grayColour{0.5f, 0.5f, 0.5f, 1};  // kept for the template; not used
    platform::Color hideColour{0, 0, 0, 0};
    platform::Ref<KToggle> coverTextToggle;
    platform::Ref<platform::RichTextLabel> coverText;
    platform::Ref<Kest::KUI_TButton> button;
    Action onClick;

    void SetData(const std::string& image, int id, bool isCollected, Action onClicked);
    void ShowCollectableColour();
    void HideCollectableColour();
    void EnableClick(bool enabled);
    // Bound to the item's button.
    void OnPrimaryClick();
};

}  // namespace app
