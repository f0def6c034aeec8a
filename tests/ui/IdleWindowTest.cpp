// The window sleeps when nothing moves: a frame like the last one is not
// drawn, and the loop may wait for input. It must still wake for every tap,
// timed wait, frame task, animation and playing sound.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/FrameTask.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/host/Frontend.h"
#include "platform/scene/vision/CameraFeed.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Image.h"

using namespace platform;

namespace {

// A tap turns it green; 0.2 s later a timed wait turns it blue.
class TapThenWait : public Component, public IPointerClickHandler {
public:
    Image* image = nullptr;
    void OnPointerClick(PointerEventData&) override {
        image->SetColor(Color::green());
        StartCoroutine(Later());
    }

private:
    FrameTask Later() {
        co_await WaitForSeconds{0.2f};
        image->SetColor(Color::blue());
    }
};

class NextFrameForever : public Component {
public:
    FrameTask Run() {
        for (;;) co_await NextFrame{};
    }
};

class IdleWindowTest : public testing_support::UiTest {
protected:
    IdleWindowTest() {
        MakeEventSystem();
        canvas = MakeCanvas();
        image = MakeImage("Button", canvas->gameObject(), {0, 0}, {400, 400}, Color::red());
        button = image->gameObject()->AddComponent<TapThenWait>();
        button->image = image;
    }
    // Steps until the frames stop changing; how many were drawn on the way.
    int Settle() {
        uint64_t before = render->framesDrawn();
        for (int i = 0; i < 10 && (i < 2 || render->lastFrameDrawn()); ++i) rt.Step();
        return static_cast<int>(render->framesDrawn() - before);
    }
    void Tap() {
        FingerDown(0, ScreenAt({0, 0}));
        rt.Step();
        FingerUp(0, ScreenAt({0, 0}));
        rt.Step();
    }
    Color32 Centre() { return render->DrawToTexture()->GetPixel32(270, 480); }

    Canvas* canvas = nullptr;
    Image* image = nullptr;
    TapThenWait* button = nullptr;
};

TEST_F(IdleWindowTest, AnIdleSceneDrawsNothingAndWaitsUntilTheHeartbeat) {
    EXPECT_GE(Settle(), 1) << "the first frame is drawn";
    uint64_t drawn = render->framesDrawn();
    rt.StepFrames(30);
    EXPECT_EQ(render->framesDrawn(), drawn) << "thirty frames like the last one: none drawn";
    EXPECT_FALSE(render->lastFrameDrawn());
    EXPECT_DOUBLE_EQ(IdleSeconds(rt), kIdleHeartbeatSeconds) << "no timer: sleep up to the heartbeat";
}

TEST_F(IdleWindowTest, ATapDrawsAgainAndSoDoesTheEndOfAWait) {
    Settle();
    ASSERT_EQ(Centre(), Color32(255, 0, 0, 255));
    uint64_t drawn = render->framesDrawn();
    Tap();
    EXPECT_GT(render->framesDrawn(), drawn) << "the tap's frame is drawn";
    EXPECT_EQ(Centre(), Color32(0, 255, 0, 255));
    Settle();
    // Idle again, but only until the 0.2 s wait ends.
    double sleep = IdleSeconds(rt);
    EXPECT_GT(sleep, 0.0);
    EXPECT_LE(sleep, 0.2 + 1e-9);
    EXPECT_LT(sleep, kIdleHeartbeatSeconds) << "the wait ends before the heartbeat";
    drawn = render->framesDrawn();
    rt.StepSeconds(sleep);
    rt.Step();
    EXPECT_GT(render->framesDrawn(), drawn) << "the wait's end is drawn";
    EXPECT_EQ(Centre(), Color32(0, 0, 255, 255));
    Settle();
    EXPECT_DOUBLE_EQ(IdleSeconds(rt), kIdleHeartbeatSeconds);
}

TEST_F(IdleWindowTest, FrameTasksAnimationsAndSoundsKeepTheWindowAwake) {
    Settle();
    ASSERT_GT(IdleSeconds(rt), 0.0);

    // A frame task waiting a frame, even one that changes nothing on screen.
    auto* waiter = GameObject::Create("Waiter")->AddComponent<NextFrameForever>();
    TaskHandle h = waiter->StartCoroutine(waiter->Run());
    rt.Step();
    EXPECT_EQ(IdleSeconds(rt), 0.0);
    waiter->StopCoroutine(h);
    rt.Step();
    Settle();
    EXPECT_GT(IdleSeconds(rt), 0.0);

    // A toggle's transition: drawn every frame while it runs.
    auto* toggle = image->gameObject()->AddComponent<KToggle>();
    toggle->time = 0.5f;
    auto fade = std::make_unique<TM_Img_ColorChangeRGBA>();
    fade->colorChangeOff = Color::red();
    fade->colorChangeOn = Color::white();
    toggle->AddModule(std::move(fade));
    toggle->Link();
    toggle->Show();
    for (int i = 0; i < 10; ++i) {
        rt.Step();
        EXPECT_TRUE(render->lastFrameDrawn()) << "frame " << i;
        EXPECT_EQ(IdleSeconds(rt), 0.0);
    }
    rt.StepSeconds(1);
    Settle();
    EXPECT_GT(IdleSeconds(rt), 0.0);

    // A sound playing: its time runs on, so the window stays awake.
    std::vector<float> samples(48000, 0.1f);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Create("tone", 48000, 1, samples));
    source->Play();
    rt.Step();
    EXPECT_EQ(IdleSeconds(rt), 0.0);
    source->Stop();
    rt.Step();
    EXPECT_GT(IdleSeconds(rt), 0.0);

    // A camera in use: its next picture comes on its own time.
    auto* feed = MakeImage("Feed", canvas->gameObject(), {0, 0}, {100, 100}, Color::black())
                     ->gameObject()->AddComponent<CameraFeed>();
    Settle();
    EXPECT_FALSE(render->lastFrameDrawn());
    EXPECT_EQ(IdleSeconds(rt), 0.0);
    feed->SetEnabled(false);
    Settle();
    EXPECT_GT(IdleSeconds(rt), 0.0);
}

TEST_F(IdleWindowTest, AnInvalidatedFrameIsDrawnEvenUnchanged) {
    Settle();
    uint64_t drawn = render->framesDrawn();
    render->Invalidate();
    rt.Step();
    EXPECT_EQ(render->framesDrawn(), drawn + 1);
    rt.Step();
    EXPECT_EQ(render->framesDrawn(), drawn + 1);
}

}  // namespace
