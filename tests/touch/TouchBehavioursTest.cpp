/*
 * Exercises the one-finger components: dragging in a plane, dropping on an area, clicking a
 * button, moving a sticker on the canvas, and placements that tie drag, scale and rotation of one
 * holder together. Fixtures connect callbacks to a journal, so many tests compare not just which
 * events came but in what order. World points are projected to the screen to place the finger.
 * Areas are noticed by the physics step, so a runtime step has to lie between the last move and a
 * check or release that depends on the overlap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchFixture.h"
#include "platform/core/Time.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/touch/KDTouchRotate.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouch3DPlacable.h"
#include "toolkit/touch/KTouchButton.h"
#include "toolkit/touch/KTouchDragDrop.h"
#include "toolkit/touch/KTouchMove.h"
#include "toolkit/touch/KTouchUIMove.h"

using namespace platform;
using Kest::directionalPlane;
using Kest::KMoveDragDropUI;
using Kest::KTouchButton;
using Kest::KTouchDragDrop;
using Kest::KTouchMove;
using Kest::KTouchMoveDrag;
using Kest::KTouchMoveDragMagnetic;
using touch_test::Journal;
using touch_test::TouchTest;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class MoveTest : public TouchTest {
protected:
    // Works for KTouchMove and the types built on its interface. The XY plane faces the camera, so
    // a finger's ray meets it at a definite point. Touch and release go through listener lists;
    // onMove and onDragReleased hold one function each, so a test that assigns its own replaces
    // the journal entry.
    template <class T> T* Draggable(Vector3 at) {
        auto* m = Box("Piece", at, {2, 2, 2})->AddComponent<T>();
        m->planeDirection = directionalPlane::object_XY;
        m->onTouch.AddListener([this] { journal.push_back("touch"); });
        m->onTouchRelease.AddListener([this] { journal.push_back("release"); });
        m->onMove = [this] { journal.push_back("move"); };
        m->onDragReleased = [this] { journal.push_back("dragReleased"); };
        return m;
    }
};

TEST_F(MoveTest, TheGrabbedPointStaysUnderTheFinger) {
    KTouchMove* m = Draggable<KTouchMove>({0, 0, 0});
    Down(0, ScreenOf({0.5f, 0.25f, 0}));
    // The offset is the object's position minus the touched point: (0, 0) - (0.5, 0.25).
    ExpectNear(m->offset, {-0.5f, -0.25f, 0});
    // The offset is added back to the point under the finger: 2 - 0.5 = 1.5 and 1 - 0.25 = 0.75.
    // Without it the centre would jump to the finger.
    Move(0, ScreenOf({2, 1, 0}));
    ExpectNear(m->transform()->position(), {1.5f, 0.75f, 0});
    Move(0, ScreenOf({-1, -1, 0}));
    ExpectNear(m->transform()->position(), {-1.5f, -1.25f, 0});
    Up(0, ScreenOf({-1, -1, 0}));
    // The general release is announced before the end of the drag; listeners of both can count on
    // that order.
    EXPECT_EQ(journal, (Journal{"touch", "move", "move", "release", "dragReleased"}));
    EXPECT_FALSE(m->confirmedTouched);
    // Without a touch, moves do nothing.
    auto mouse = std::make_shared<Kest::KTouch>(manager, 0);
    m->OnTouchMove(*mouse);
    ExpectNear(m->transform()->position(), {-1.5f, -1.25f, 0});
}

TEST_F(MoveTest, ARayAlongThePlaneKeepsTheOffsetAndMovesNothing) {
    KTouchMove* m = Draggable<KTouchMove>({0, 0, 0});
    m->planeDirection = directionalPlane::object_XZ;  // the camera looks along it
    // A marker: if the touch worked out an offset after all, it would be overwritten.
    m->offset = {7, 7, 7};
    Down(0, ScreenOf({0.5f, 0.25f, 0}));
    ExpectNear(m->offset, {7, 7, 7});
    Move(0, ScreenOf({2, 1, 0}));
    ExpectNear(m->transform()->position(), {0, 0, 0});
    // The touch itself still counts, since the finger did hit the box; it is the plane that the
    // ray misses.
    EXPECT_EQ(journal, (Journal{"touch"}));
}

TEST_F(MoveTest, NonInteractableIgnoresTheTouchAndAListenerCanStopIt) {
    KTouchMove* m = Draggable<KTouchMove>({0, 0, 0});
    m->SetInteractable(false);
    Down(0, ScreenOf({0.5f, 0, 0}));
    Move(0, ScreenOf({2, 0, 0}));
    Up(0, ScreenOf({2, 0, 0}));
    EXPECT_TRUE(journal.empty());
    ExpectNear(m->transform()->position(), {0, 0, 0});

    m->SetInteractable(true);
    // Another marker, which a normal grab at this point would replace with {-0.5, 0, 0}.
    m->offset = {3, 3, 3};
    // Runs inside the touch event, so the handler has to look at the interactable state again
    // after raising it, before it stores the offset.
    m->onTouch.AddListener([m] { m->SetInteractable(false); });
    Down(0, ScreenOf({0.5f, 0, 0}));
    ExpectNear(m->offset, {3, 3, 3});  // the step ended with the listener
}

TEST_F(MoveTest, OnlyTheDragHandlerMovesOnSetPositionAtTouch) {
    KTouchMove* plain = Draggable<KTouchMove>({-3, 0, 0});
    KTouchMoveDrag* drag = Draggable<KTouchMoveDrag>({3, 0, 0});
    auto touch = std::make_shared<Kest::KTouch>(manager, 0);
    MouseMoveTo(ScreenOf({0, 2, 0}));
    // Both components get the same call with the pointer at {0, 2, 0}. The plain one ignores it;
    // the drag one puts its centre there, with no grab offset.
    plain->SetPositionAtTouch(*touch);
    drag->SetPositionAtTouch(*touch);
    ExpectNear(plain->transform()->position(), {-3, 0, 0});
    ExpectNear(drag->transform()->position(), {0, 2, 0});
    drag->SetInteractable(false);
    MouseMoveTo(ScreenOf({1, 1, 0}));
    // The pointer has moved on to {1, 1, 0}, so staying at the old place is a refusal and not a
    // coincidence.
    drag->SetPositionAtTouch(*touch);
    ExpectNear(drag->transform()->position(), {0, 2, 0});
}

TEST_F(MoveTest, AMagneticTargetTrailsTheDraggedObject) {
    auto* m = Draggable<KTouchMoveDragMagnetic>({0, 0, 0});
    GameObject* shown = GameObject::Create("Shown");
    m->target = shown->transform();
    Down(0, ScreenOf({0, 0, 0}));
    Move(0, ScreenOf({3, 0, 0}));
    ExpectNear(m->transform()->position(), {3, 0, 0});
    // Taken straight after the move, while the smoothing has covered part of the way: the dragged
    // object is at 3, the target somewhere behind.
    float afterOne = shown->transform()->position().x;
    EXPECT_GT(afterOne, 0.0f);
    EXPECT_LT(afterOne, 3.0f);
    rt.StepFrames(90);
    ExpectNear(shown->transform()->position(), {3, 0, 0}, 1e-2f);
}

// A piece dragged in the XY plane onto a 2D area named "Area", with its return toggle.
class DragDropTest : public TouchTest {
protected:
    DragDropTest() {
        GameObject* piece = Box("Piece", start);
        piece->AddComponent<BoxCollider2D>()->size = {1, 1};
        toggle = piece->AddComponent<KToggle>();
        drop = piece->AddComponent<KTouchDragDrop>();
        drop->planeDirection = directionalPlane::object_XY;
        drop->triggerName = "Area";
        drop->targetToggle = toggle;
        drop->onDragAreaTriggered.AddListener([this] { journal.push_back("entered"); });
        drop->onDragAreaUnriggered.AddListener([this] { journal.push_back("left"); });
        drop->onDropCompleteEvent.AddListener([this] { journal.push_back("dropEvent"); });
        // The plain callback is given the component that was dropped, so one handler can serve
        // several pieces; the name in the journal shows it is the right one.
        drop->onDropComplete = [this](KTouchDragDrop* d) { journal.push_back("dropped " + d->gameObject()->name()); };
        drop->onReturnedAfterFail = [this](KTouchDragDrop*) { journal.push_back("returned"); };
        GameObject* area = GameObject::Create("Area");
        area->transform()->SetPosition({2, 0, 0});
        auto* c = area->AddComponent<BoxCollider2D>();
        c->size = {1, 1};
        c->isTrigger = true;
        // By the end of this step the component has its return animation with the start position
        // stored in it, which the first test below relies on.
        rt.Step();
    }
    // Leaves the finger down, so the caller decides whether to let go, drag on or just look.
    void DragTo(Vector3 to) {
        Down(0, ScreenOf(drop->transform()->position()));
        Vector3 from = drop->transform()->position();
        // Ten small moves instead of one leap. From -2 to 2 that is 0.4 units each, less than the
        // width of the colliders, so the piece slides into the area as a real drag does.
        for (int i = 1; i <= 10; ++i) Move(0, ScreenOf(Vector3::Lerp(from, to, i / 10.0f)));
        rt.Step();  // the physics step notices the overlap before the next updates
    }
    // Initialised before the constructor's body, which places the piece here; the return tests
    // compare with it.
    const Vector3 start{-2, 0, 0};
    KToggle* toggle = nullptr;
    KTouchDragDrop* drop = nullptr;
};

TEST_F(DragDropTest, TheStartIsTheToggleHiddenState) {
    ASSERT_NE(drop->targetAnimation, nullptr);
    // The component drives the move module that belongs to the toggle, so playing the toggle is
    // what moves the piece.
    EXPECT_EQ(toggle->GetModuleOfType<TM_TR_Move>(), drop->targetAnimation);
    // moveOff is the position at progress 0. Returning the piece therefore means hiding the
    // toggle.
    ExpectNear(drop->targetAnimation->moveOff, start);
    EXPECT_FLOAT_EQ(toggle->progress, 0);
}

TEST_F(DragDropTest, ADropOnTheAreaCompletes) {
    DragTo({2, 0, 0});
    EXPECT_EQ(journal, (Journal{"entered"}));
    // This flag, set on entering, is what separates a drop from a miss when the finger lifts.
    EXPECT_TRUE(drop->isTriggered);
    Up(0, ScreenOf({2, 0, 0}));
    // The callback with the piece runs before the event without arguments.
    EXPECT_EQ(journal, (Journal{"entered", "dropped Piece", "dropEvent"}));
    // Long enough for a return to show, had the drop started one by mistake.
    rt.StepFrames(30);
    ExpectNear(drop->transform()->position(), {2, 0, 0});
    EXPECT_TRUE(drop->GetIsInteractable());
}

TEST_F(DragDropTest, AMissedDropAnimatesBackAndCannotBeTouchedUntilItArrives) {
    DragTo({0, 3, 0});
    Up(0, ScreenOf({0, 3, 0}));
    // Locked at the moment of release, before a single frame of the way back has been played.
    EXPECT_FALSE(drop->GetIsInteractable());
    // The place of the miss becomes the toggle's shown state, so the animation runs from there to
    // the start and not from some earlier position.
    ExpectNear(drop->targetAnimation->moveOn, {0, 3, 0});
    rt.StepFrames(5);
    // After five frames the piece has to be strictly between the two ends: moving, but not there
    // yet.
    Vector3 midway = drop->transform()->position();
    EXPECT_LT(midway.y, 3.0f);
    EXPECT_GT(midway.y, 0.0f);

    // Touching it on the way back does nothing, and does not restart the return.
    int touches = 0;
    drop->onTouch.AddListener([&] { ++touches; });
    Down(0, ScreenOf(midway));
    Move(0, ScreenOf({3, -3, 0}));
    Up(0, ScreenOf({3, -3, 0}));
    EXPECT_EQ(touches, 0);
    // A full toggle time from here is more than enough, because the return has been under way
    // since the release. A restart from the touch would also show in the journal or the position.
    rt.StepSeconds(toggle->time);
    ExpectNear(drop->transform()->position(), start);
    EXPECT_TRUE(drop->GetIsInteractable());
    // One entry: the miss raises neither drop event, and the return is reported a single time.
    EXPECT_EQ(journal, (Journal{"returned"}));
}

TEST_F(DragDropTest, AnAreaReachedWithoutATouchDoesNotTrigger) {
    // Placed by code, with no finger down: the colliders overlap but nothing is being dragged.
    drop->transform()->SetPosition({2, 0, 0});
    rt.StepFrames(2);
    EXPECT_FALSE(drop->isTriggered);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.Contains(LogType::Log, "Area"));  // the other collider's name
}

TEST_F(DragDropTest, LeavingTheAreaWhileDraggedUntriggersAndOtherNamesDoNot) {
    GameObject* decoy = GameObject::Create("area");  // another case: not the area
    decoy->transform()->SetPosition({0, -3, 0});
    auto* c = decoy->AddComponent<BoxCollider2D>();
    c->isTrigger = true;
    DragTo({2, 0, 0});
    // The same finger drags on from the area to the decoy, without a release between.
    for (int i = 1; i <= 10; ++i) Move(0, ScreenOf(Vector3::Lerp({2, 0, 0}, {0, -3, 0}, i / 10.0f)));
    rt.Step();
    // There is no second "entered", although the piece ends on the decoy: names are compared with
    // their case.
    EXPECT_EQ(journal, (Journal{"entered", "left"}));
    EXPECT_FALSE(drop->isTriggered);
}

// A button in the lower part of the screen, with a UI strip along the top.
class ButtonTest : public TouchTest {
protected:
    // Clicks and releases are counted apart because a release can come without a click, and over
    // the strip neither comes.
    ButtonTest() {
        button = Box("Button", {0, -3, 0}, {2, 2, 2})->AddComponent<KTouchButton>();
        button->onClick.AddListener([this] { ++clicks; });
        button->onTouchRelease.AddListener([this] { ++releases; });
        MakeImage("Top Bar", canvas->gameObject(), {0, 860}, {1080, 200});
    }
    // A press on the button, a move straight up by `pixels`, and the release there.
    void Press(float pixels, Vector2 extra = {}) {
        Vector2 at = ScreenOf({0, -3, 0});
        Down(0, at);
        Move(0, at + Vector2(0, pixels) + extra);
        Up(0, at + Vector2(0, pixels) + extra);
    }
    KTouchButton* button = nullptr;
    int clicks = 0, releases = 0;
};

TEST_F(ButtonTest, ClicksOnlyWhenMovedLessThanTheLimit) {
    struct Case {
        float pixels;
        int clicks;
    };
    // The limit itself no longer clicks: 299 pixels do, 300 do not.
    const Case cases[] = {{1, 1}, {150, 1}, {299, 1}, {300, 0}, {450, 0}};
    for (const Case& c : cases) {
        // The same button serves all the cases, so the counts start again for each.
        clicks = releases = 0;
        Press(c.pixels);
        EXPECT_EQ(clicks, c.clicks) << c.pixels;
        // A finger that moved too far loses the click, not the release.
        EXPECT_EQ(releases, 1) << c.pixels;
        EXPECT_FALSE(button->confirmedTouched) << c.pixels;
    }
}

TEST_F(ButtonTest, AReleaseOverUINeitherClicksNorReleases) {
    Vector2 bar = ScreenAt({0, 860});
    Vector2 at = ScreenOf({0, -3, 0});
    button->minMoveDistnce = 10000;  // the distance is not what stops it
    Down(0, at);
    Move(0, bar);
    Up(0, bar);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(releases, 0);
    // The release over UI is dropped before the touch is cleared, so the button goes on counting
    // as touched.
    EXPECT_TRUE(button->confirmedTouched);
}

TEST_F(ButtonTest, ANonInteractableButtonDoesNotClickButStillReleases) {
    button->SetInteractable(false);
    int touches = 0;
    button->onTouch.AddListener([&] { ++touches; });
    Press(0);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(clicks, 0);
    // Listeners of the release must therefore not take it as a sign that a touch was announced
    // first.
    EXPECT_EQ(releases, 1);
    // The place of the press is stored even while the button is off: x and y in screen pixels, z
    // left at 0.
    ExpectNear(button->startPOs, {ScreenOf({0, -3, 0}).x, ScreenOf({0, -3, 0}).y, 0});
}

TEST_F(ButtonTest, ListenersComeAndGoAndTheStateIsAnnouncedLater) {
    int heard = 0;
    Kest::KListener listener([&] { ++heard; });
    button->SetListener(listener);
    Press(0);
    EXPECT_EQ(heard, 1);
    // A listener is recognised by its own identity and not by what it does: this one has the same
    // body but was never added.
    button->RemoveListener(Kest::KListener([&] { ++heard; }));  // another listener: nothing removed
    Press(0);
    EXPECT_EQ(heard, 2);
    button->RemoveListener(listener);
    Press(0);
    EXPECT_EQ(heard, 2);
    // The onClick listener from the fixture heard all three presses, whatever came and went beside
    // it.
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(log.Contains(LogType::Log, "SetListener"));
    EXPECT_TRUE(log.Contains(LogType::Log, "RemoveListener"));

    std::vector<bool> states;
    button->onDissable.AddListener([&](bool b) { states.push_back(b); });
    button->SetState(true);
    // With a delay the call returns at once and the event follows later, so the list still holds
    // one entry on the next line.
    button->SetState(false, 0.5f);
    EXPECT_EQ(states, (std::vector<bool>{true}));
    // Just past the 0.5 seconds, leaving a little room for whole frames.
    rt.StepSeconds(0.55);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

class StickerTest : public TouchTest {
protected:
    // Collider sizes match the images because both are in canvas units here. The sticker is given
    // the bin's collider, but a later test shows that it goes by the name of what it meets.
    StickerTest() {
        Image* bin = MakeImage("Bin", canvas->gameObject(), {300, -600}, {200, 200});
        binCollider = bin->gameObject()->AddComponent<BoxCollider2D>();
        binCollider->size = {200, 200};
        binCollider->isTrigger = true;
        Image* s = MakeImage("Sticker", canvas->gameObject(), {-300, 0}, {150, 150});
        s->gameObject()->AddComponent<BoxCollider2D>()->size = {150, 150};
        sticker = s->gameObject()->AddComponent<KMoveDragDropUI>();
        sticker->triggerCollider = binCollider;
        sticker->onTouch.AddListener([this] { journal.push_back("touch"); });
        sticker->onTouchRelease.AddListener([this] { journal.push_back("release"); });
        sticker->onDragAreaTriggered.AddListener([this] { journal.push_back("in"); });
        sticker->onDragAreaUnTriggered.AddListener([this] { journal.push_back("out"); });
        rt.Step();
    }
    // On this canvas the transform's position can serve as a screen point, which is how the tests
    // know where to put the finger.
    Vector2 StickerAt() const {
        Vector3 p = sticker->transform()->position();
        return {p.x, p.y};
    }
    KMoveDragDropUI* sticker = nullptr;
    BoxCollider2D* binCollider = nullptr;
};

TEST_F(StickerTest, DraggedInScreenSpaceOntoTheBinAndOff) {
    Vector2 start = StickerAt();
    // Grabbed away from its centre on purpose: a sticker that snapped to the finger would be off
    // by (20, -10) below.
    Vector2 grab = start + Vector2(20, -10);
    Down(0, grab);
    Move(0, grab + Vector2(40, 30));
    Vector2 moved = StickerAt();
    EXPECT_NEAR(moved.x, start.x + 40, 1e-3f);
    EXPECT_NEAR(moved.y, start.y + 30, 1e-3f);

    Vector2 bin = ScreenAt({300, -600});
    // Adds the same grab offset, so that the sticker's centre and not the finger ends on the
    // middle of the bin.
    Move(0, bin + Vector2(20, -10));
    rt.Step();
    EXPECT_TRUE(sticker->isTriggered);
    Move(0, ScreenAt({-300, 300}));
    // Leaving is noticed by the physics step just as entering is.
    rt.Step();
    EXPECT_FALSE(sticker->isTriggered);
    Up(0, ScreenAt({-300, 300}));
    EXPECT_EQ(journal, (Journal{"touch", "in", "out", "release"}));
    EXPECT_TRUE(log.Contains(LogType::Log, "IS DROPPED"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Works "));
    EXPECT_TRUE(log.Contains(LogType::Log, "Left "));
}

TEST_F(StickerTest, NotInteractableItStillSaysItWasTouchedButStays) {
    // Unlike KTouchMove, which stays silent when switched off, the sticker still raises touch and
    // release; the position is all that is held back.
    sticker->interactable = false;
    Vector2 start = StickerAt();
    Down(0, start);
    Move(0, start + Vector2(100, 0));
    Up(0, start + Vector2(100, 0));
    EXPECT_EQ(journal, (Journal{"touch", "release"}));
    EXPECT_NEAR(StickerAt().x, start.x, 1e-3f);
}

TEST_F(StickerTest, AnyObjectNamedLikeTheBinCounts) {
    // A different object from the one in triggerCollider, at another place, sharing just the name.
    Image* twin = MakeImage("Bin", canvas->gameObject(), {-300, 600}, {200, 200});
    auto* c = twin->gameObject()->AddComponent<BoxCollider2D>();
    c->size = {200, 200};
    c->isTrigger = true;
    Down(0, StickerAt());
    Move(0, ScreenAt({-300, 600}));
    rt.Step();
    EXPECT_TRUE(sticker->isTriggered);
}

class PlacableTest : public TouchTest {};

TEST_F(PlacableTest, PartsRaiseThePlacementEventsAndAttachedContentHangsFromThePivot) {
    GameObject* holder = Box("Holder", {0, 0, 0}, {2, 2, 2});
    auto* drag = holder->AddComponent<KTouchMoveDrag>();
    drag->planeDirection = directionalPlane::object_XY;
    int ownMoves = 0;
    // Assigned before the placement component is added, which listens to the same part and must
    // not push this function out.
    drag->onMove = [&] { ++ownMoves; };
    auto* scale = holder->AddComponent<Kest::KDTouchScale>();
    holder->AddComponent<Kest::KDTouchRotate>();
    auto* placable = holder->AddComponent<Kest::KTouch3DPlacable>();
    int moved = 0, scaled = 0, rotated = 0;
    placable->onMoved.AddListener([&] { ++moved; });
    placable->onScaled.AddListener([&] { ++scaled; });
    placable->onRotated.AddListener([&] { ++rotated; });

    Down(0, ScreenOf({0, 0, 0}));
    Move(0, ScreenOf({0.5f, 0, 0}));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ownMoves, 1);  // the part keeps its own callback
    // The finger count goes from one to two, which brings the scale and rotate parts in.
    Down(1, ScreenOf({1.5f, 0, 0}));
    Move(1, ScreenOf({2, 0, 0}));
    EXPECT_EQ(scaled, 1);
    // The finger slides straight outwards, so the angle between the two does not change; the
    // rotation is reported for the move all the same.
    EXPECT_EQ(rotated, 1);
    EXPECT_GT(scale->progress, 0.0f);

    // Attaching: the holder takes the content's scale, the content hangs from the pivot
    // in place, and the non-scalable part keeps its world size.
    GameObject* pivot = GameObject::Create("Pivot", holder);
    GameObject* badge = GameObject::Create("Badge", holder);
    placable->pivot = pivot->transform();
    placable->nonScalable.push_back(badge->transform());
    // The pinch has left the holder at some other scale. Back at 1, the badge is 1 in the world
    // too, the size it has to keep.
    holder->transform()->SetLocalScale({1, 1, 1});
    GameObject* content = GameObject::Create("Content");
    content->transform()->SetPosition({4, 0, 0});
    content->transform()->SetLocalScale({3, 3, 3});
    placable->Attach(content->transform());
    // The content goes under the pivot, a child of the holder, so later gestures on the holder
    // carry it along.
    EXPECT_EQ(content->parent(), pivot);
    EXPECT_EQ(badge->parent(), holder);
    ExpectNear(holder->transform()->localScale(), {3, 3, 3});
    // Unmoved although its parent chain now has a scale of 3, so the world position is kept and
    // the local one adjusted.
    ExpectNear(content->transform()->position(), {4, 0, 0});
    // The holder grew from 1 to 3, so the badge's own scale has to drop to a third: 3 x 1/3 = 1.
    ExpectNear(badge->transform()->lossyScale(), {1, 1, 1});
    EXPECT_EQ(placable->currentChild.get(), content->transform());
}

TEST_F(PlacableTest, TheMagneticPlacementSteersItsSmoothedParts) {
    GameObject* holder = Box("Holder", {0, 0, 0}, {2, 2, 2});
    auto* drag = holder->AddComponent<KTouchMoveDragMagnetic>();
    auto* scale = holder->AddComponent<Kest::KDTouchScaleMagnetic>();
    auto* rotate = holder->AddComponent<Kest::KDTouchRotateMagnetic>();
    auto* placable = holder->AddComponent<Kest::KTouch3DPlacableMagnetic>();
    // No step has run yet: the parts on the same object are found while the component is being
    // added, so they must be there before it.
    EXPECT_EQ(placable->drag.get(), drag);
    GameObject* content = GameObject::Create("Content");
    placable->Attach(content->transform());
    // Attaching hands the content to the three parts as their target. They lead it by smoothing,
    // which is why it needs no new parent.
    EXPECT_EQ(drag->target.get(), content->transform());
    EXPECT_EQ(scale->target.get(), content->transform());
    EXPECT_EQ(rotate->target.get(), content->transform());
    EXPECT_EQ(content->parent(), nullptr);  // no re-parenting

    // Reaches both drag and rotation; scaling has no such setting in this test.
    placable->OnSpaceChange(Kest::Space::Self);
    // Planes and axes are chosen by index: 2 gives the YZ plane here, and 0 below gives the X
    // axis.
    placable->SetMoveDiretion(2);
    placable->SetRotateAxisDiretion(0);
    placable->SetRotateSpeed(3);
    placable->SetScaleSpeed(0.5f);
    EXPECT_EQ(drag->space, Kest::Space::Self);
    EXPECT_EQ(rotate->space, Kest::Space::Self);
    EXPECT_EQ(drag->planeDirection, directionalPlane::object_YZ);
    EXPECT_EQ(rotate->rotationAxis, Kest::rotationalPlane::X);
    EXPECT_FLOAT_EQ(rotate->rotationSpeed, 3);
    EXPECT_FLOAT_EQ(scale->scaleSpeed, 0.5f);

    placable->DissableAll();
    EXPECT_FALSE(drag->GetIsInteractable());
    EXPECT_FALSE(scale->GetIsInteractable());
    EXPECT_FALSE(rotate->GetIsInteractable());

    GameObject* bare = GameObject::Create("Bare");
    // With no drag on the object the component logs the lack and carries on, so a half-built
    // holder shows up in the log.
    bare->AddComponent<Kest::KTouch3DPlacableMagnetic>();
    EXPECT_TRUE(log.Contains(LogType::Log, "no drag"));
}

}  // namespace
