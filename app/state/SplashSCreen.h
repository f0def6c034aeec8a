#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class KToggle;

namespace app {

// The first scene's controller: forgets the page to reopen, plays the opening,
// and takes the visitor on through the scene changer.
class SplashSCreen : public platform::Component {
public:
    platform::Ref<KToggle> tMain;

    // Bound to the page's controls.
    void GoToScene(int ID);

protected:
    // Every launch starts with no page to return to.
    void Awake() override;
    // Shown at once, then hidden with its transition.
    void Start() override;
};

}  // namespace app
