#pragma once

#include <functional>

#include "app/state/AVType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class KToggle;

namespace platform {
class GameObject;
}

namespace app {

// The trail list's one-time guidance: the arrows prompt that shows how to swipe
// between trails, one tutorial per trail over a darkened background, and the
// pinch-to-zoom prompt of the map. What has been seen is kept in the progress record.
class TutorialController : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<KToggle> backgroundToggle;
    platform::Ref<KToggle> backgroundFadeToggle;
    platform::Ref<KToggle> AV9Toggle;
    platform::Ref<KToggle> AV10Toggle;
    platform::Ref<KToggle> AV11Toggle;
    platform::Ref<KToggle> arrowContainerToggle;
    platform::Ref<KToggle> leftArrow;
    platform::Ref<KToggle> rightArrow;
    platform::Ref<KToggle> arrowCoverFadeToggle;
    platform::Ref<KToggle> swipeHandToggleLoop;
    platform::Ref<KToggle> pinchZoomFadeToggle;
    platform::Ref<KToggle> pinchZoomScaleLoop;
    platform::Ref<platform::GameObject> AV9TutObj;
    platform::Ref<platform::GameObject> AV10TutObj;
    platform::Ref<platform::GameObject> AV11TutObj;
    platform::Ref<platform::GameObject> pinchZoomObject;

    void ShowArrowPrompt(Action callback);

    void ShowTutorial(platform::GameObject* AVObject, KToggle* AVToggle);
    void HideTutorial(platform::GameObject* AVObject, KToggle* AVToggle);
    void HideTutorial(platform::GameObject* AVObject, KToggle* AVToggle, Action callback);

    void ShowAV9Tutuorial();
    void ShowAV10Tutuorial();
    void ShowAV11Tutuorial();
    // Bound to the tutorials' close controls.
    void HideAV9Tutotial();
    void HideAV10Tutotial();
    void HideAV11Tutotial();
    void ShowCurrentTutorial();

    void SetAVTutoialViewed(AVType _AVType);
    void SetPinchZoomViewed();

    void ShowMapZoomPrompt();
    void ShowMapZoomPrompt(Action callback);

private:
    // Closing a tutorial: its flag the first time, then the pinch prompt if it has not run.
    void HideTrailTutorial(AVType type, platform::GameObject* obj, KToggle* toggle);
};

}  // namespace app
