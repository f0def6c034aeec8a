/*
 * Tests typed-out text, a tap zone and a trigger zone on a runtime that is stepped by hand, frame
 * by frame. Each group has a fixture that builds its objects, hooks listeners to their events and
 * steps once before the test body runs. The tests then move time, fingers or balls and compare
 * what the listeners noted (an end frame, a number of taps, a journal) with the state of the
 * label, zone or collider. The typing tests measure from Begin, so it has to come before the
 * typing starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchFixture.h"
#include "platform/core/Time.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioServer.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KTexter.h"
#include "toolkit/touch/KTapZone.h"
#include "toolkit/touch/KTriggerZone.h"

using namespace platform;
using Kest::KTapZone;
using Kest::KTexter;
using Kest::KTriggerZone;
using touch_test::TouchTest;

namespace {

// ---------------------------------------------------------------- typewriter

class TexterTest : public testing_support::UiTest {
protected:
    TexterTest() {
        label = CreateUIObject("Label")->gameObject()->AddComponent<Text>();
        label->SetText("old");
        host = GameObject::Create("Host")->AddComponent<Component>();
        // The listener reads start when the event fires, not when it is added, so Begin can still
        // set it afterwards.
        onEnd.AddListener([this] { endFrame = Time::frameCount() - start; });
        rt.Step();
    }
    // Steps until `seconds` after the start, noting the frame of every change of the label.
    void RunFor(double seconds) {
        // The text is taken at the call, so a change made before it, such as the emptying of the
        // label, is not noted.
        std::string last = label->text();
        // The limit counts from Begin, not from this call: RunFor(0.05) and then RunFor(0.5) stops
        // at 0.5 s. The small tolerance keeps rounding in the summed frame times from adding a
        // frame.
        while (Time::time() - startTime < seconds - 1e-9) {
            rt.Step();
            if (label->text() != last) {
                last = label->text();
                changes.push_back({last, static_cast<int>(Time::frameCount() - start)});
            }
        }
    }
    void Begin() {
        start = Time::frameCount();
        startTime = Time::time();
    }
    struct Change {
        std::string text;
        int frame;
    };
    Text* label = nullptr;
    Component* host = nullptr;
    KestEvent onEnd;
    uint64_t start = 0;
    double startTime = 0;
    // Stays at -1 until the end event fires, which is how a test tells that it never came.
    int64_t endFrame = -1;
    std::vector<Change> changes;
};

TEST_F(TexterTest, TypesOneCharacterPerGapAfterTheDelayThenEnds) {
    Begin();
    TaskHandle h = KTexter::StartTexter("abc", label, 0.1f, &onEnd, host, 0.5f);
    EXPECT_EQ(label->text(), "");  // emptied at once
    EXPECT_TRUE(h.IsRunning());
    RunFor(1.0);
    // On the fixed 1/60 s clock: 0.5 s is frame 30, then every 6 frames.
    ASSERT_EQ(changes.size(), 3u);
    const char* texts[] = {"a", "ab", "abc"};
    const int frames[] = {30, 36, 42};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(changes[i].text, texts[i]);
        EXPECT_NEAR(changes[i].frame, frames[i], 1) << i;
    }
    // The end comes one gap after the last letter: 42 + 6 = 48.
    EXPECT_NEAR(static_cast<double>(endFrame), 48, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TexterTest, AnEmptyTextEndsRightAfterTheDelay) {
    Begin();
    KTexter::StartTexter("", label, 0.1f, &onEnd, host, 0.5f);
    RunFor(1.0);
    EXPECT_EQ(label->text(), "");
    // With no letters there are no gaps to wait for: 0.5 s at 60 frames a second is frame 30.
    EXPECT_NEAR(static_cast<double>(endFrame), 30, 1);
}

TEST_F(TexterTest, TextAddedMeanwhileStaysInFrontAndLettersAreWhole) {
    Begin();
    // The accented letter takes two bytes in UTF-8, so typing byte by byte would show a broken
    // half first. The end event may be null.
    KTexter::StartTexter("é!", label, 0.1f, nullptr, host, 0);
    RunFor(0.05);
    EXPECT_EQ(label->text(), "é");
    // The next letter has to be appended to whatever the label holds by then. Writing back a
    // prefix of the typed text would wipe out the marker.
    label->SetText(label->text() + "[x]");
    RunFor(0.5);
    EXPECT_EQ(label->text(), "é[x]!");
}

TEST_F(TexterTest, ADeactivatedHostEndsTheTypingWithoutTheEndEvent) {
    Begin();
    KTexter::StartTexter("abcdef", label, 0.1f, &onEnd, host, 0);
    RunFor(0.15);
    host->gameObject()->SetActive(false);
    std::string typed = label->text();
    // Six letters at 0.1 s would be done well before 1.5 s, so leftover typing or a late end event
    // would show up here.
    RunFor(1.5);
    EXPECT_EQ(label->text(), typed);
    EXPECT_EQ(endFrame, -1);
}

TEST_F(TexterTest, TheBuiltRoutineWaitsToBeStarted) {
    // Building the routine must not touch the label. Only StartCoroutine runs it, up to its first
    // wait, which is why the label is empty before any step.
    FrameTask routine = KTexter::Transition_IE("ab", label, 0.1f, &onEnd, 0);
    rt.StepFrames(3);
    EXPECT_EQ(label->text(), "old");
    Begin();
    host->StartCoroutine(std::move(routine));
    EXPECT_EQ(label->text(), "");
    rt.Step();  // a wait of no seconds still lasts to the next frame
    EXPECT_EQ(label->text(), "a");
    RunFor(0.5);
    EXPECT_EQ(label->text(), "ab");
    EXPECT_GE(endFrame, 0);
}

TEST_F(TexterTest, EachCharacterPlaysTheSoundOverTheLastOnes) {
    // A constant level lets the capture count the ticks: each one sounding adds 0.1. At one second
    // long, the ticks begun at about 0, 0.1 and 0.2 s still overlap at 0.22 s.
    std::vector<float> samples(48000, 0.1f);  // one second at a tenth of full scale
    auto clip = AudioClip::Create("Tick", 48000, 1, samples);
    auto* source = host->gameObject()->AddComponent<AudioSource>();
    AudioServer::Get().StartCapture();
    Begin();
    KTexter::StartTexter("abc", label, 0.1f, source, clip, &onEnd, host, 0);
    RunFor(0.25);
    std::vector<float> out = AudioServer::Get().StopCapture();
    ASSERT_GT(out.size(), 2u * 48000 / 5);
    // Stereo frames: at 0.05 s one tick sounds, at 0.22 s all three do.
    EXPECT_NEAR(out[2 * 2400], 0.1f, 1e-3f);
    EXPECT_NEAR(out[2 * 10560], 0.3f, 1e-3f);
    EXPECT_EQ(label->text(), "abc");
}

// ---------------------------------------------------------------- tap zone

class TapZoneTest : public TouchTest {
protected:
    TapZoneTest() {
        zone = Box("Zone", {0, -2, 0}, {2, 2, 2})->AddComponent<KTapZone>();
        zone->On_Tap.AddListener([this] { ++taps; });
        rt.Step();
    }
    // Has to name the same point as the box made in the constructor.
    Vector2 OnZone() const { return ScreenOf({0, -2, 0}); }
    KTapZone* zone = nullptr;
    int taps = 0;
};

TEST_F(TapZoneTest, APressReleasedOnTheZoneTaps) {
    Down(0, OnZone());
    // Released 20 pixels from where it was pressed, but still on the zone: the two points need not
    // be the same.
    Up(0, OnZone() + Vector2(20, 0));
    EXPECT_EQ(taps, 1);
    // Pressed on it but released elsewhere, or pressed elsewhere: no tap.
    Down(0, OnZone());
    Up(0, ScreenOf({0, 3, 0}));
    Down(0, ScreenOf({0, 3, 0}));
    Move(0, OnZone());
    Up(0, OnZone());
    EXPECT_EQ(taps, 1);
    // The mouse taps as well.
    MouseMoveTo(OnZone());
    MouseDownAt(OnZone());
    MouseUpAt(OnZone());
    EXPECT_EQ(taps, 2);
}

TEST_F(TapZoneTest, NoTapWhileAnotherFingerRestsOnAButton) {
    MakeImage("Button", canvas->gameObject(), {0, 600}, {300, 150});
    Down(0, OnZone());
    Down(1, ScreenAt({0, 600}));
    // Finger 1 is still down on the button, so this release does not count. Once it has lifted,
    // the next press taps again.
    Up(0, OnZone());
    EXPECT_EQ(taps, 0);
    Up(1, ScreenAt({0, 600}));
    Down(0, OnZone());
    Up(0, OnZone());
    EXPECT_EQ(taps, 1);
}

TEST_F(TapZoneTest, NoTapThroughUIOverTheZone) {
    // The panel is centred on the zone's screen point, so the same press that taps in the other
    // tests meets the panel first.
    MakeImage("Panel", canvas->gameObject(), ScreenToCanvas(OnZone()), {100, 100});
    Down(0, OnZone());
    Up(0, OnZone());
    EXPECT_EQ(taps, 0);
}

// ---------------------------------------------------------------- trigger zone

class TriggerZoneTest : public TouchTest {
protected:
    TriggerZoneTest() {
        GameObject* g = GameObject::Create("Zone");
        sphere = g->AddComponent<SphereCollider>();
        sphere->radius = 1;
        sphere->isTrigger = true;
        zone = g->AddComponent<KTriggerZone>();
        zone->onTriggerEnter.AddListener([this] { journal.push_back("enter"); });
        zone->onTriggerLeft.AddListener([this] { journal.push_back("left"); });
        a = Ball("A", {5, 0, 0});
        b = Ball("B", {-5, 0, 0});
        rt.Step();
    }
    GameObject* Ball(const char* name, Vector3 at) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(at);
        // With this radius a ball touches the zone when its centre is nearer than the zone's
        // radius plus 0.1: 1.1 at first, 1.2 once the zone has grown.
        g->AddComponent<SphereCollider>()->radius = 0.1f;
        return g;
    }
    // The step after the move lets the zone notice it, so a test can check the zone straight after
    // Put.
    void Put(GameObject* g, Vector3 at) {
        g->transform()->SetPosition(at);
        rt.Step();
    }
    SphereCollider* sphere = nullptr;
    KTriggerZone* zone = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

TEST_F(TriggerZoneTest, TheSphereGrowsWhileSomethingIsInsideSoTheBoundaryDoesNotFlicker) {
    EXPECT_EQ(zone->triggerCollider.get(), sphere);
    // The ball reaches in to 1.05 - 0.1 = 0.95, inside the radius of 1.
    Put(a, {1.05f, 0, 0});
    EXPECT_TRUE(zone->isTriggered);
    EXPECT_FLOAT_EQ(sphere->radius, 1.1f);
    Put(a, {1.15f, 0, 0});  // outside the first size, inside the grown one
    EXPECT_TRUE(zone->isTriggered);
    // The near side is now at 1.15, beyond the grown radius of 1.1, so the zone is left and
    // shrinks back.
    Put(a, {1.25f, 0, 0});
    EXPECT_FALSE(zone->isTriggered);
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f);
    Put(a, {1.15f, 0, 0});  // back at the first size: outside again
    EXPECT_FALSE(zone->isTriggered);
    EXPECT_EQ(journal, (touch_test::Journal{"enter", "left"}));
}

TEST_F(TriggerZoneTest, TheZoneIsLeftWhenItsLastOccupantLeaves) {
    Put(a, {0.5f, 0, 0});
    Put(b, {-0.5f, 0, 0});
    Put(a, {5, 0, 0});
    EXPECT_TRUE(zone->isTriggered) << "B is still inside";
    EXPECT_FLOAT_EQ(sphere->radius, 1.1f);
    // A returns before B goes, so the zone is never empty in between and the journal must not get
    // a second pair of entries.
    Put(a, {0.5f, 0, 0});
    Put(b, {-5, 0, 0});
    EXPECT_TRUE(zone->isTriggered) << "A came back";
    Put(a, {5, 0, 0});
    EXPECT_FALSE(zone->isTriggered);
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f);
    EXPECT_EQ(journal, (touch_test::Journal{"enter", "left"}));
}

TEST_F(TriggerZoneTest, AnOccupantDestroyedInsideNoLongerCounts) {
    Put(a, {0.5f, 0, 0});
    Put(b, {-0.5f, 0, 0});
    // B vanishes without moving out. If it still counted, the zone would stay triggered after A
    // has left.
    Object::DestroyImmediate(b);
    Put(a, {5, 0, 0});
    EXPECT_FALSE(zone->isTriggered);
    EXPECT_EQ(journal, (touch_test::Journal{"enter", "left"}));
}

}  // namespace
