#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ui/EventSystem.h"

namespace app {

// The station survey's watchdog: back to the splash page once nobody has
// pressed the screen for targetIdleTime seconds. The return is asked for once.
class FeedbackIdleController : public platform::Component, public platform::IPointerDownHandler {
public:
    float targetIdleTime = 60;
    float currentIdleTime = 0;
    bool timerOn = false;

    void ResetTimer();
    void LoadSplashScreen();
    bool returnRequested() const { return sceneChangeInitialised; }

    // A press on the component's own element.
    void OnPointerDown(platform::PointerEventData& e) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool sceneChangeInitialised = false;
};

}  // namespace app
