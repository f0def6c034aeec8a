/*
 * Feeds synthetic finger, mouse and key events to a touch manager and checks which objects are
 * called, and in what order. The fixture's input helpers run one frame per call, so managedTouches
 * and the journal can be read straight after each one. The recorders append to one shared journal,
 * so comparing it checks order across objects as well as counts. The first group covers single
 * touches and how UI, 3D and 2D hits compete for them; the second covers two-finger gestures and
 * their emulation with the mouse.
 */
#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "platform/services/input/Input.h"
#include "platform/scene/ui/Image.h"

using namespace platform;
using touch_test::DoubleRecorder;
using touch_test::Journal;
using touch_test::Recorder;
using touch_test::TouchTest;

namespace {

class TouchManagerTest : public TouchTest {};

TEST_F(TouchManagerTest, AFingerReachesTheObjectUnderItAndFollowsItToTheEnd) {
    Recorder* r = Record(Box("Cube", {0, 0, 0}));
    Down(0, ScreenOf({0, 0, 0}));
    ASSERT_EQ(manager->managedTouches.size(), 1u);
    EXPECT_EQ(manager->GetTouch(0)->touchable(), r);
    // The cube reaches 0.5 units, or 48 pixels, from its centre, while this point is 192 pixels
    // away on both axes, so a fresh hit test here would miss it.
    Move(0, ScreenOf({2, 2, 0}));  // off the object: the touch stays with it
    Move(0, ScreenOf({3, 2, 0}));
    Up(0, ScreenOf({3, 2, 0}));
    EXPECT_EQ(journal, (Journal{"Cube touch", "Cube move", "Cube move", "Cube release"}));
    EXPECT_TRUE(manager->managedTouches.empty());
    // A mouseID of -1 marks a finger touch; DoubleRecorder::Id relies on the same value.
    EXPECT_EQ(r->lastMouseID, -1);
    EXPECT_EQ(r->lastFingerId, 0);
}

TEST_F(TouchManagerTest, UIOfTheTestedCanvasHidesTheObjectBehindEvenWithoutATouchComponent) {
    Record(Box("Cube", {0, 0, 0}, {2, 2, 2}));
    // 100 canvas units are 50 pixels on this screen, so the panel covers about 0.26 world units
    // each side of the centre. The later point at 0.8 misses it but is still inside the cube,
    // which reaches 1.
    MakeImage("Panel", canvas->gameObject(), {0, 0}, {100, 100});  // over the cube's centre
    Down(0, ScreenOf({0, 0, 0}));
    Up(0, ScreenOf({0, 0, 0}));
    EXPECT_TRUE(journal.empty());
    // Beside the panel the cube is reached.
    Down(0, ScreenOf({0.8f, 0.8f, 0}));
    Up(0, ScreenOf({0.8f, 0.8f, 0}));
    EXPECT_EQ(journal, (Journal{"Cube touch", "Cube release"}));
}

TEST_F(TouchManagerTest, UIOfAnotherCanvasSkipsThe3DTestButNotThe2DTest) {
    Record(Box("Cube", {0, 0, 0}, {2, 2, 2}));
    GameObject* flat = GameObject::Create("Flat");
    flat->AddComponent<BoxCollider2D>()->size = {2, 2};
    Record(flat);
    // With nothing over them the 3D object wins.
    Down(0, ScreenOf({0, 0, 0}));
    Up(0, ScreenOf({0, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Cube touch", "Cube release"}));
    journal.clear();

    // The manager's currentCanvasRaycaster still belongs to the fixture's canvas, so the popup
    // cannot take the touch itself. It only blocks the 3D test, and the 2D object at the same spot
    // is found instead.
    Canvas* other = MakeCanvas("Other", 1);
    MakeImage("Popup", other->gameObject(), {0, 0}, {100, 100});
    Down(0, ScreenOf({0, 0, 0}));
    Up(0, ScreenOf({0, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Flat touch", "Flat release"}));
}

TEST_F(TouchManagerTest, WithCheckUIOffATouchBeginningOverAnyUIIsIgnoredEntirely) {
    manager->checkUI = false;
    Record(Box("Cube", {0, 0, 0}, {2, 2, 2}));
    MakeImage("Panel", canvas->gameObject(), {0, 0}, {100, 100});
    Down(0, ScreenOf({0, 0, 0}));
    EXPECT_TRUE(manager->managedTouches.empty());
    // The finger is now off the panel and over the cube, but where it went down decides: an
    // ignored touch is not picked up later in its drag.
    Move(0, ScreenOf({0.8f, 0.8f, 0}));
    Up(0, ScreenOf({0.8f, 0.8f, 0}));
    EXPECT_TRUE(journal.empty());
    // The canvas is not tested at all: a touch beside the panel reaches the cube.
    Down(0, ScreenOf({0.8f, 0.8f, 0}));
    Up(0, ScreenOf({0.8f, 0.8f, 0}));
    EXPECT_EQ(journal, (Journal{"Cube touch", "Cube release"}));
}

TEST_F(TouchManagerTest, AMousePressFromOffUIEndsOverUIWithCheckUIOff) {
    manager->checkUI = false;
    Record(Box("Cube", {2, 0, 0}, {2, 2, 2}));
    MakeImage("Panel", canvas->gameObject(), {0, 0}, {100, 100});
    MouseMoveTo(ScreenOf({2, 0, 0}));
    MouseDownAt(ScreenOf({2, 0, 0}));
    MouseMoveTo(ScreenOf({0, 0, 0}));  // now over the panel
    MouseUpAt(ScreenOf({0, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Cube touch", "Cube move", "Cube release"}));
    EXPECT_TRUE(manager->managedTouches.empty());

    // A press that began over the panel is never managed, wherever it goes.
    journal.clear();
    MouseDownAt(ScreenOf({0, 0, 0}));
    EXPECT_TRUE(manager->managedTouches.empty());
    MouseMoveTo(ScreenOf({2, 0, 0}));
    MouseUpAt(ScreenOf({2, 0, 0}));
    EXPECT_TRUE(journal.empty());
}

TEST_F(TouchManagerTest, OnlyTheFirstTouchComponentTakesATouchAndParentsStandIn) {
    GameObject* g = Box("Cube", {0, 0, 0});
    Recorder* a = Record(g);
    Recorder* b = Record(g);
    Down(0, ScreenOf({0, 0, 0}));
    Up(0, ScreenOf({0, 0, 0}));
    EXPECT_EQ(a->touches, 1);
    EXPECT_EQ(b->touches, 0);

    GameObject* parent = GameObject::Create("Holder");
    Recorder* holder = Record(parent);
    // Part has a collider but no recorder, and Holder has a recorder but no collider, so Holder is
    // reached only through the parent search that checkParent switches.
    Box("Part", {3, 0, 0}, {1, 1, 1}, parent);
    Down(0, ScreenOf({3, 0, 0}));
    Up(0, ScreenOf({3, 0, 0}));
    EXPECT_EQ(holder->touches, 1);
    EXPECT_EQ(holder->releases, 1);

    manager->checkParent = false;
    Down(0, ScreenOf({3, 0, 0}));
    Up(0, ScreenOf({3, 0, 0}));
    EXPECT_EQ(holder->touches, 1);
}

// Two stickers side by side; a gesture object between them only when asked.
class GestureTest : public TouchTest {
protected:
    // Fingers at x -2 and 2 have their midpoint at 0, inside Middle, which spans -0.5 to 0.5.
    // Middle carries two gesture recorders to show that both are called. Without withMiddle,
    // middle and middle2 stay null, so such tests must not read them.
    void Build(bool withMiddle) {
        left = Record(Box("Left", {-2, 0, 0}));
        right = Record(Box("Right", {2, 0, 0}));
        if (withMiddle) {
            GameObject* m = Box("Middle", {0, 0, 0});
            middle = RecordDouble(m);
            middle2 = RecordDouble(m);
        }
    }
    Recorder* left = nullptr;
    Recorder* right = nullptr;
    DoubleRecorder* middle = nullptr;
    DoubleRecorder* middle2 = nullptr;
};

TEST_F(GestureTest, TheGestureGoesToTheObjectUnderTheMidpointAndTheFirstFingerLetsGo) {
    Build(true);
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Left touch", "Middle double", "Middle double", "Left release"}));
    EXPECT_TRUE(manager->isDoubleTouching);
    // touch1 is the finger that came down second.
    EXPECT_EQ(middle->first, 1);
    EXPECT_EQ(middle->second, 0);
    EXPECT_EQ(right->touches, 0);
    EXPECT_EQ(middle2->touches, 1);  // every gesture component takes part

    journal.clear();
    Move(1, ScreenOf({3, 0, 0}));
    MoveBoth(ScreenOf({-3, 0, 0}), ScreenOf({3.5f, 0, 0}));
    // Move gives one call and MoveBoth two, because both fingers moved in its single frame: 1 + 2
    // = 3.
    EXPECT_EQ(middle->moves, 3);  // once per moved finger
    EXPECT_EQ(left->moves, 0);

    // The second finger lifts: the gesture ends, the first finger goes on with its old object.
    journal.clear();
    Up(1, ScreenOf({3.5f, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Middle drelease", "Middle drelease"}));
    EXPECT_FALSE(manager->isDoubleTouching);
    Move(0, ScreenOf({-2.5f, 0, 0}));
    Up(0, ScreenOf({-2.5f, 0, 0}));
    // Left was already released when the gesture began, yet the first touch still holds it, so it
    // gets a move and another release with no new touch call. A touchable must cope with more
    // releases than touches.
    EXPECT_EQ(journal, (Journal{"Middle drelease", "Middle drelease", "Left move", "Left release"}));
}

TEST_F(GestureTest, WithNothingUnderTheMidpointTheSecondFingerIsASingleTouch) {
    Build(false);
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_FALSE(manager->isDoubleTouching);
    EXPECT_EQ(journal, (Journal{"Left touch", "Right touch"}));
    Move(1, ScreenOf({2.2f, 0, 0}));
    Up(0, ScreenOf({-2, 0, 0}));
    Up(1, ScreenOf({2.2f, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Left touch", "Right touch", "Right move", "Left release", "Right release"}));
}

TEST_F(GestureTest, AThirdFingerIsASingleTouchAndAnEndedGestureIsNotReleasedTwice) {
    Build(true);
    GameObject* far = Box("Far", {0, 3, 0});
    Record(far);
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    Down(2, ScreenOf({0, 3, 0}));
    EXPECT_EQ(journal.back(), "Far touch");
    Up(2, ScreenOf({0, 3, 0}));
    Up(1, ScreenOf({2, 0, 0}));
    Up(0, ScreenOf({-2, 0, 0}));
    EXPECT_EQ(middle->releases, 1);

    // A new gesture on the same objects: each release belongs to one gesture.
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(middle->touches, 2);
    EXPECT_EQ(middle->releases, 1);
    // This time the first finger lifts first: either finger of the pair ends the gesture, and
    // lifting the other adds no release.
    Up(0, ScreenOf({-2, 0, 0}));
    EXPECT_EQ(middle->releases, 2);
    Up(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(middle->releases, 2);
    EXPECT_TRUE(manager->managedTouches.empty());
}

TEST_F(GestureTest, TheTwoDimensionalGestureTestOnlySaysItIsMissing) {
    Build(false);  // nothing 3D under the midpoint: the attempt goes on to 2D
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_TRUE(log.Contains(LogType::Log, "Double 2D touch no implemented"));
    Up(0, ScreenOf({-2, 0, 0}));
    Up(1, ScreenOf({2, 0, 0}));
    // The message count is compared because the text from the first attempt is still in the log,
    // where Contains would find it again.
    size_t said = log.messages.size();
    manager->check2D = false;
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(log.messages.size(), said);
}

TEST_F(GestureTest, AGestureOnTheCanvasWhenNothing3DIsUnderTheMidpoint) {
    left = Record(Box("Left", {-2, 0, 0}));
    Image* card = MakeImage("Card", canvas->gameObject(), {0, 0}, {100, 100});
    DoubleRecorder* d = RecordDouble(card->gameObject());
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(d->touches, 1);
    // This is read before the fingers lift, because the first touch keeps Left and its end would
    // bring another release.
    EXPECT_EQ(left->releases, 1);
    manager->checkUI = false;
    Up(0, ScreenOf({-2, 0, 0}));
    Up(1, ScreenOf({2, 0, 0}));
    Down(0, ScreenOf({-2, 0, 0}));
    Down(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(d->touches, 1);  // the canvas is not tested
}

// The mouse with left control held is a gesture of the mouse and an emulated finger.
TEST_F(GestureTest, LeftControlTurnsAMouseDragIntoAnEmulatedGestureUntilLetGo) {
    Build(true);
    Recorder* single = Record(middle->gameObject());
    Vector2 at = ScreenOf({0, 0, 0});
    MouseMoveTo(at);
    MouseDownAt(at);
    EXPECT_EQ(journal, (Journal{"Middle touch"}));
    Key(KeyCode::LeftControl, true);  // a held frame with control: the gesture starts
    EXPECT_TRUE(manager->isDoubleTouching);
    ASSERT_NE(manager->GetEmulatedTouch(), nullptr);
    EXPECT_EQ(manager->managedTouches.size(), 2u);
    // DoubleRecorder::Id returns 100 + mouseID for mouse touches, so 102 means mouseID 2 and 100
    // means mouseID 0. As with two fingers, touch1 is the one that joined later.
    EXPECT_EQ(middle->first, 102);   // the emulated finger
    EXPECT_EQ(middle->second, 100);  // the mouse
    EXPECT_EQ(single->releases, 1);  // the single-touch object lets go

    MouseMoveTo(at + Vector2(0, 30));
    MouseMoveTo(at + Vector2(0, 60));
    // An emulated gesture counts one move per mouse movement, not one per touch, so two movements
    // give 2, unlike MoveBoth with real fingers.
    EXPECT_EQ(middle->moves, 2);
    EXPECT_EQ(single->moves, 0);
    EXPECT_EQ(manager->GetEmulatedTouch()->lastMousePosition, Vector3(at.x, at.y + 60, 0));

    Key(KeyCode::LeftControl, false);
    EXPECT_EQ(middle->releases, 1);
    EXPECT_FALSE(manager->isDoubleTouching);
    EXPECT_EQ(manager->GetEmulatedTouch(), nullptr);
    // The button is still down, so the mouse's own touch stays managed until the release below,
    // which must not end the gesture a second time.
    EXPECT_EQ(manager->managedTouches.size(), 1u);
    MouseUpAt(at + Vector2(0, 60));
    EXPECT_TRUE(manager->managedTouches.empty());
    EXPECT_EQ(middle->releases, 1);
}

TEST_F(GestureTest, ControlHeldFromThePressAndReleasingTheMouseEndsTheGesture) {
    Build(true);
    Vector2 at = ScreenOf({0, 0, 0});
    MouseMoveTo(at);
    // With control down before the press, the gesture starts in the frame of the press itself and
    // needs no later held frame.
    Key(KeyCode::LeftControl, true);
    MouseDownAt(at);
    EXPECT_EQ(middle->touches, 1);
    MouseMoveTo(at + Vector2(10, 10));
    EXPECT_EQ(middle->moves, 1);
    // Control is still held, so the mouse release alone has to end the gesture and remove the
    // emulated touch together with the mouse's own.
    MouseUpAt(at + Vector2(10, 10));
    EXPECT_EQ(middle->releases, 1);
    EXPECT_FALSE(manager->isDoubleTouching);
    EXPECT_TRUE(manager->managedTouches.empty());
}

TEST_F(GestureTest, ControlOverAnObjectWithoutGesturesKeepsOneEmulatedFingerAndTheDragGoesOn) {
    Build(false);
    Vector2 at = ScreenOf({-2, 0, 0});
    MouseMoveTo(at);
    MouseDownAt(at);
    Key(KeyCode::LeftControl, true);
    // Ten frames pass with control held and no gesture target. Adding an emulated finger on each
    // of them would push managedTouches past the 2 expected below.
    for (int i = 1; i <= 10; ++i) MouseMoveTo(at + Vector2(0, 3.0f * i));
    EXPECT_EQ(manager->managedTouches.size(), 2u);
    EXPECT_FALSE(manager->isDoubleTouching);
    EXPECT_GE(left->moves, 9);  // the drag continues as a single touch
    Key(KeyCode::LeftControl, false);
    EXPECT_EQ(manager->managedTouches.size(), 1u);
    MouseUpAt(at);
    EXPECT_TRUE(manager->managedTouches.empty());
    EXPECT_EQ(left->releases, 1);
}

TEST_F(GestureTest, ADestroyedTouchableIsNoLongerCalled) {
    Build(false);
    Down(0, ScreenOf({-2, 0, 0}));
    Object::Destroy(left->gameObject());
    // A frame runs between Destroy and the next input. From here on left refers to a destroyed
    // object, so the checks read the journal, which the fixture owns, and not left's counters.
    rt.Step();
    Move(0, ScreenOf({-1, 0, 0}));
    Up(0, ScreenOf({-1, 0, 0}));
    EXPECT_EQ(journal, (Journal{"Left touch"}));
    EXPECT_TRUE(manager->managedTouches.empty());
}

}  // namespace
