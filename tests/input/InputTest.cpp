#include <gtest/gtest.h>

#include "platform/services/input/Input.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

// Adds key events to the fixture's finger and mouse helpers; a pushed key shows up only after the
// next step.
class InputTest : public UiTest {
protected:
    void Key(InputEvent::Kind kind, KeyCode k) {
        InputEvent e;
        e.kind = kind;
        e.key = k;
        input->Push(e);
    }
};

TEST_F(InputTest, AFingerGoesThroughItsPhases) {
    FingerDown(4, {100, 200});
    rt.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
    // A step without events turns Began into Stationary, as the finger is still down but has not
    // moved.
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    FingerMove(4, {110, 190});
    FingerMove(4, {130, 180});  // moves in one frame add up
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the last frame's position: (130, 180) - (100, 200) = (30, -20), not just the
    // second move's (20, -10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -20));
    FingerUp(4, {130, 180});
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed for the one frame that reports Ended and is gone on the next.
    rt.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

// All four events are queued before the first step, yet they are spread over four frames: finger
// down, finger up, button down, button up. Without this a quick tap would begin and end unseen
// within one frame.
TEST_F(InputTest, APressAndReleaseNeverShareAFrame) {
    FingerDown(0, {10, 10});
    FingerUp(0, {10, 10});
    MouseDown({5, 5});
    MouseUp({5, 5});
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the finger, as mouse button 0
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // the real button waits for the fingers to go
    rt.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the real mouse's press
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    rt.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, TheFirstFingerIsAlsoMouseButtonZero) {
    MouseMove({500, 500});
    rt.Step();
    FingerDown(0, {100, 100});
    rt.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The position follows the finger, although the mouse was last seen at (500, 500).
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 100, 0));
    FingerDown(1, {300, 300});  // a second finger does not press again
    FingerMove(0, {120, 100});
    rt.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(120, 100, 0));
    FingerUp(1, {300, 300});
    rt.Step();
    // Lifting the second finger does not release the button; that depends on the first finger
    // alone.
    EXPECT_TRUE(Input::GetMouseButton(0));
    FingerUp(0, {120, 100});
    rt.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    rt.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // The real mouse takes over again when it moves.
    MouseMove({50, 60});
    rt.Step();
    EXPECT_EQ(Input::mousePosition(), Vector3(50, 60, 0));
}

TEST_F(InputTest, KeysAndTypedText) {
    Key(InputEvent::Kind::KeyDown, KeyCode::LeftControl);
    InputEvent t;
    t.kind = InputEvent::Kind::Text;
    t.text = "hé";
    input->Push(t);
    rt.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftControl));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftControl));
    EXPECT_EQ(Input::inputString(), "hé");
    rt.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftControl));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftControl));
    // Typed text lasts for one frame, while the key stays held until its KeyUp arrives.
    EXPECT_EQ(Input::inputString(), "");
    Key(InputEvent::Kind::KeyUp, KeyCode::LeftControl);
    rt.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftControl));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftControl));
}

TEST(KeyNameTest, NamesAndAliases) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    };
    // Names match whatever their case, and short aliases are accepted. An empty name, an unknown
    // one and "None" all give no key.
    const Case cases[] = {
        {"LeftControl", KeyCode::LeftControl}, {"leftcontrol", KeyCode::LeftControl}, {"ctrl", KeyCode::LeftControl},
        {"Return", KeyCode::Return},           {"enter", KeyCode::Return},            {"esc", KeyCode::Escape},
        {"a", KeyCode::A},                     {"Z", KeyCode::Z},                     {"7", KeyCode::Alpha7},
        {"F12", KeyCode::F12},                 {"Backspace", KeyCode::Backspace},     {"", std::nullopt},
        {"Hyper", std::nullopt},               {"None", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Input::KeyFromName(c.name), c.key) << c.name;
    // The way back gives the full name, not the alias "ctrl".
    EXPECT_EQ(Input::KeyName(KeyCode::LeftControl), "LeftControl");
}

}  // namespace
