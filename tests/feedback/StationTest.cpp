/*
 * Tests the station's two scenes inside the test process: the watchdog that sends an abandoned
 * survey back to the splash page, and the splash page's pulse and tap. Time passes by stepping the
 * runtime, so the waits are written as exact amounts on either side of the 60 second limit. A
 * return has two stages that are checked apart: first the scene changer is asked for scene 0,
 * then, after its cover has come up, the active scene changes.
 */
#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "app/feedback/FeedbackIdleController.h"
#include "app/feedback/FeedbackSplash.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "toolkit/animation/KToggle.h"

using namespace feedback_test;

namespace {

class StationTest : public FeedbackTest {
protected:
    StationTest() { UseStation(); }

    // Held by reference: the watchdog goes with its scene.
    platform::Ref<app::FeedbackIdleController> OpenWatchedSurvey() {
        // The survey is at index 1 of the station's list. The result is null if the scene has no
        // watchdog, so the tests check it before use.
        OpenSurvey(1);
        return platform::FindObjectOfType<app::FeedbackIdleController>();
    }
    // The return to the splash page has been asked of the scene changer.
    bool ReturnAskedFor() {
        // currentScene already names the target while the survey is still active under the cover,
        // so this turns true before ActiveIndex does. Without a scene changer the answer is false.
        app::SceneChanger* changer = Changer();
        return changer && changer->currentScene == 0;
    }
    // A press on the page away from every control.
    void PressEmptySpot() {
        Finger(platform::InputEvent::Kind::FingerDown, {540, 1800});
        Finger(platform::InputEvent::Kind::FingerUp, {540, 1800});
        rt.StepFrames(1);
    }
    app::SceneChanger* Changer() { return platform::FindObjectOfType<app::SceneChanger>(); }
    bool WaitForScene(int index, int frames = 240) {
        // Stops as soon as the scene is active, and compares once more after the loop, so an
        // arrival on the very last frame still counts.
        for (int i = 0; i < frames && ActiveIndex() != index; ++i) rt.Step();
        return ActiveIndex() == index;
    }
};

TEST_F(StationTest, TheIdleTimeComesFromTheSettings) {
    // Written before the survey is opened, so the watchdog finds the value when its scene starts.
    // The 12.5 also shows that fractions are kept.
    SetSettings(R"({"stationIdleTime": 12.5})");
    platform::Ref<app::FeedbackIdleController> idle = OpenWatchedSurvey();
    ASSERT_NE(idle, nullptr);
    EXPECT_FLOAT_EQ(idle->targetIdleTime, 12.5f);
}

TEST_F(StationTest, SixtySecondsWithoutAPressReturnToTheSplashPage) {
    platform::Ref<app::FeedbackIdleController> idle = OpenWatchedSurvey();
    ASSERT_NE(idle, nullptr);
    ASSERT_FLOAT_EQ(idle->targetIdleTime, 60);
    rt.StepSeconds(59.5);
    EXPECT_FALSE(ReturnAskedFor()) << "no return before 60 s";
    EXPECT_FALSE(idle->returnRequested());
    // Brings the total to 60.1 seconds, just past the limit.
    rt.StepSeconds(0.6);
    EXPECT_TRUE(ReturnAskedFor());
    EXPECT_TRUE(WaitForScene(0));
    EXPECT_EQ(idle.get(), nullptr) << "gone with the survey";
}

TEST_F(StationTest, APressAt59SecondsRestartsTheFullMinute) {
    platform::Ref<app::FeedbackIdleController> idle = OpenWatchedSurvey();
    ASSERT_NE(idle, nullptr);
    rt.StepSeconds(59);
    PressEmptySpot();
    // By now 118.5 seconds have passed since the survey opened, so only a full restart of the
    // count at the press explains that no return was asked for. One second more makes 60.5 since
    // the press.
    rt.StepSeconds(59.5);
    EXPECT_FALSE(ReturnAskedFor()) << "59.5 s after the press";
    EXPECT_EQ(ActiveIndex(), 1);
    rt.StepSeconds(1);
    EXPECT_TRUE(ReturnAskedFor());
}

TEST_F(StationTest, TheReturnIsAskedForOnceAndPressesUnderTheCoverDoNotStopIt) {
    platform::Ref<app::FeedbackIdleController> idle = OpenWatchedSurvey();
    ASSERT_NE(idle, nullptr);
    rt.StepSeconds(60.1);
    ASSERT_TRUE(ReturnAskedFor());
    ASSERT_TRUE(idle) << "still under the cover";
    EXPECT_TRUE(idle->returnRequested());
    KToggle* cover = Changer()->Cover.get();
    ASSERT_NE(cover, nullptr);
    // Asked again, the cover would start over from hidden every frame.
    rt.StepFrames(6);
    const float shown = cover->progress;
    EXPECT_GT(shown, 0.05f);
    PressEmptySpot();
    PressEmptySpot();
    // Equal is allowed because a cover that is already fully shown cannot go further.
    EXPECT_GE(cover->progress, shown) << "a press under the cover does not start the change over";
    EXPECT_TRUE(WaitForScene(0));
}

TEST_F(StationTest, TheSplashPulsesUntilATapStartsTheSurvey) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    auto* splash = platform::FindObjectOfType<app::FeedbackSplash>();
    ASSERT_NE(splash, nullptr);
    KToggle* pulse = splash->fadeScreenToggle.get();
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->isOpen);
    rt.StepSeconds(splash->delay + 0.1);
    EXPECT_FALSE(pulse->isOpen) << "fading out after the delay";
    rt.StepSeconds(pulse->time + 0.1);
    EXPECT_TRUE(pulse->isOpen) << "and back in";
    // Again after the next delay: the pulse repeats.
    rt.StepSeconds(pulse->time + splash->delay);
    EXPECT_FALSE(pulse->isOpen);

    Tap("StationSplashCanvas/Start");
    EXPECT_TRUE(WaitForScene(1));
    // A survey reached through the splash page must have its watchdog too, not only one loaded
    // directly.
    EXPECT_NE(platform::FindObjectOfType<app::FeedbackIdleController>(), nullptr);
}

}  // namespace
