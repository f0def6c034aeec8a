/*
 * Counts down from targetIdleTime each frame and loads the splash page once when the count runs
 * out; presses refill it.
 */
#include "app/feedback/FeedbackIdleController.h"

#include "app/scenes/StationScenes.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Time.h"
#include "platform/services/input/Input.h"

namespace app {

void FeedbackIdleController::Awake() { currentIdleTime = targetIdleTime; }

void FeedbackIdleController::Start() { timerOn = true; }

void FeedbackIdleController::ResetTimer() { currentIdleTime = targetIdleTime; }

void FeedbackIdleController::OnPointerDown(platform::PointerEventData&) { ResetTimer(); }

void FeedbackIdleController::LoadSplashScreen() { SceneChanger::LoadScene(StationScene::StationSplash); }

void FeedbackIdleController::Update() {
    if (timerOn) {
        // Time is taken off before the press is looked at, so a press in the last frame still
        // counts: 0.01 s left less a 0.016 s frame is below zero, but the refill comes before the
        // test below.
        currentIdleTime -= platform::Time::deltaTime();
        // A press while the return is already under way (under the cover) does not call it back.
        if (platform::Input::GetMouseButtonDown(0) && !sceneChangeInitialised) ResetTimer();
    }
    if (currentIdleTime <= 0 && !sceneChangeInitialised) {
        sceneChangeInitialised = true;
        LoadSplashScreen();
    }
}

}  // namespace app
