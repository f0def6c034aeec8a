/*
 * Checks when a touch counts as blocked by the user interface. The fixture builds a canvas with
 * one image on it; the tests push finger events into the input system and run a step before they
 * ask. One finger on the image is enough, whichever finger it is, and without an event system the
 * answer is no.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"
#include "toolkit/core/UIExtentions.h"

using namespace platform;
using Kest::UIExtentions;

namespace {

// A 1080 x 1920 screen with one 200 x 200 button in its lower left quarter.
class PointerOverUITest : public testing_support::RuntimeTest {
protected:
    PointerOverUITest() {
        // The screen size is shared by the whole process, so it is noted before the change and put
        // back by the destructor.
        previousW = Screen::width();
        previousH = Screen::height();
        Screen::SetResolution(1080, 1920);
        input = rt.AddSubsystem(std::make_unique<InputSystem>());
        rt.AddSubsystem(std::make_unique<UISystem>());
        rt.SetBuildList({{"UI", [](Scene&) {
                              GameObject::Create("EventSystem")->AddComponent<EventSystem>();
                              RectTransform* root = CreateUIObject("Canvas");
                              root->gameObject()->AddComponent<Canvas>();
                              root->gameObject()->AddComponent<GraphicRaycaster>();
                              RectTransform* button = CreateUIObject("Button", root->gameObject());
                              // With anchors and pivot in the lower left corner, the button covers
                              // 100 to 300 on both axes. So onButton (200, 200) is its middle, and
                              // offButton (700, 1500) is well outside.
                              button->SetAnchors({0, 0}, {0, 0});
                              button->SetPivot({0, 0});
                              button->SetAnchoredPosition({100, 100});
                              button->SetSizeDelta({200, 200});
                              button->gameObject()->AddComponent<Image>();
                          }}});
        rt.LoadSceneNow(0);
        rt.Step();
    }
    ~PointerOverUITest() override { Screen::SetResolution(previousW, previousH); }

    // Only queues the event: a step must follow before it shows up as a touch. The id ties a later
    // move to the finger that went down.
    void Finger(InputEvent::Kind kind, int id, Vector2 at) {
        InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        input->Push(e);
    }

    InputSystem* input = nullptr;
    int previousW = 0, previousH = 0;
    const Vector2 onButton{200, 200};
    const Vector2 offButton{700, 1500};
};

TEST_F(PointerOverUITest, NothingTouchingIsNotBlocked) {
    EXPECT_FALSE(UIExtentions::PointerBlockedByUI());
}

TEST_F(PointerOverUITest, OneOfTwoFingersOnAButtonBlocks) {
    Finger(InputEvent::Kind::FingerDown, 0, offButton);
    rt.Step();
    EXPECT_FALSE(UIExtentions::PointerBlockedByUI()) << "one finger, off the button";

    Finger(InputEvent::Kind::FingerDown, 1, onButton);
    rt.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(UIExtentions::PointerBlockedByUI()) << "the second finger is on the button";

    // Finger 1 moves to (750, 1500) while finger 0 still rests at (700, 1500), so neither is
    // within 100 to 300.
    Finger(InputEvent::Kind::FingerMove, 1, offButton + Vector2(50, 0));
    rt.Step();
    EXPECT_FALSE(UIExtentions::PointerBlockedByUI()) << "both off the button";
}

TEST_F(PointerOverUITest, TheFirstFingerOnAButtonBlocks) {
    Finger(InputEvent::Kind::FingerDown, 0, onButton);
    Finger(InputEvent::Kind::FingerDown, 1, offButton);
    rt.Step();
    // The roles are swapped from the test before: an answer taken from the last finger alone would
    // be wrong here.
    EXPECT_TRUE(UIExtentions::PointerBlockedByUI());
}

TEST_F(PointerOverUITest, WithoutAnEventSystemNothingBlocks) {
    Finger(InputEvent::Kind::FingerDown, 0, onButton);
    rt.Step();
    // Shows first that this touch does block, so the change below can only come from losing the
    // event system. No step runs in between, and the finger stays where it is.
    ASSERT_TRUE(UIExtentions::PointerBlockedByUI());
    Object::DestroyImmediate(EventSystem::current()->gameObject());
    EXPECT_FALSE(UIExtentions::PointerBlockedByUI());
}

}  // namespace
