#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class KToggle;

namespace platform {
class Image;
}

namespace app {

// A simple card that shows itself after a delay, with a dash in a trail's colour.
class IntroductionCard : public platform::Component {
public:
    platform::Ref<KToggle> tMainShow;
    platform::Ref<platform::Image> dashImage;

    void SetData(platform::Color colour, float delay);
    void HideCard();
};

}  // namespace app
