/*
 * Feeds mouse and finger input to the event system frame by frame and checks which element is hit
 * and which handlers run, in what order and with what data. A Recorder on an element turns its
 * callbacks into a short log such as "down up click" that a test compares whole. Input only queues
 * up until rt.Step runs a frame, so every action is followed by a step before its effect is read.
 * HitNames skips this path and asks one canvas's raycaster directly. The later tests hit a canvas
 * through a camera and count how often an element is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/input/Input.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/world/Camera.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

// Records every pointer event it gets, with its delta.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override {
        Add("drag", e);
        // Summed over all drag events, so a test can compare the total with the distance the
        // pointer travelled.
        dragSum += e.delta;
    }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }

    // Joins the events with single spaces; an element that received nothing gives an empty string.
    std::string Log() const {
        std::string s;
        for (auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    std::vector<std::string> events;
    // Grows in step with events, but clearing events leaves it alone, so after a clear the indexes
    // of the two no longer match.
    std::vector<int> pointerIds;
    Vector2 dragSum;
    Vector2 lastPosition;

private:
    void Add(const char* what, const PointerEventData& e) {
        events.push_back(what);
        pointerIds.push_back(e.pointerId);
        lastPosition = e.position;
    }
};

class EventSystemTest : public UiTest {
protected:
    // Every test of this fixture starts with an event system and one empty canvas already in
    // place.
    EventSystemTest() {
        es = MakeEventSystem();
        canvas = MakeCanvas();
    }
    std::vector<std::string> HitNames(Vector2 screen) {
        std::vector<RaycastResult> hits;
        // Needs no frame step and sees only this canvas; use RaycastAll when several canvases have
        // to be ordered against each other.
        canvas->GetComponent<GraphicRaycaster>()->Raycast(screen, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    EventSystem* es = nullptr;
    Canvas* canvas = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(EventSystemTest, RaycastReturnsElementsFrontToBackAndHonoursBlocking) {
    Image* back = MakeImage("Back", canvas->gameObject(), {0, 0}, {600, 600});
    Image* middle = MakeImage("Middle", back->gameObject(), {0, 0}, {400, 400});
    MakeImage("Front", canvas->gameObject(), {0, 0}, {200, 200});
    Vector2 centre = ScreenAt({0, 0});
    // Hits come in reverse drawing order: a child lies in front of its parent, and a later sibling
    // in front of an earlier one with all its children.
    EXPECT_EQ(HitNames(centre), (Names{"Front", "Middle", "Back"}));
    // At x 250 only Back is reached: it extends 300 from the centre, Middle 200 and Front 100.
    EXPECT_EQ(HitNames(ScreenAt({250, 0})), (Names{"Back"}));
    EXPECT_EQ(HitNames(ScreenAt({400, 0})), (Names{}));

    // Affects this element alone; its parent behind it is still hit.
    middle->raycastTarget = false;
    EXPECT_EQ(HitNames(centre), (Names{"Front", "Back"}));
    middle->raycastTarget = true;

    auto* group = back->gameObject()->AddComponent<CanvasGroup>();
    // Unlike raycastTarget, the group acts on its whole subtree, so Back and its child Middle both
    // drop out while the sibling Front stays.
    group->blocksRaycasts = false;
    EXPECT_EQ(HitNames(centre), (Names{"Front"}));
    // A disabled group counts as absent, even though blocksRaycasts is still false.
    group->SetEnabled(false);
    EXPECT_EQ(HitNames(centre), (Names{"Front", "Middle", "Back"}));

    middle->gameObject()->SetActive(false);
    EXPECT_EQ(HitNames(centre), (Names{"Front", "Back"}));
    middle->gameObject()->SetActive(true);
    // Disabling just the image has the same effect on hits as deactivating its object.
    middle->SetEnabled(false);
    EXPECT_EQ(HitNames(centre), (Names{"Front", "Back"}));

    canvas->SetEnabled(false);
    EXPECT_EQ(HitNames(centre), (Names{}));
}

TEST_F(EventSystemTest, MasksClipRaycastsAndCanvasesSortAcrossEachOther) {
    Image* viewport = MakeImage("Viewport", canvas->gameObject(), {0, 0}, {200, 200});
    viewport->gameObject()->AddComponent<Mask>();
    MakeImage("Overflow", viewport->gameObject(), {0, 0}, {800, 200});
    EXPECT_EQ(HitNames(ScreenAt({50, 0})), (Names{"Overflow", "Viewport"}));
    // Overflow reaches to x 400 and would be hit here, but the mask on its parent ends at x 100.
    EXPECT_EQ(HitNames(ScreenAt({300, 0})), (Names{}));  // outside the mask

    Canvas* top = MakeCanvas("Top", 5);
    MakeImage("Popup", top->gameObject(), {0, 0}, {100, 100});
    std::vector<RaycastResult> all;
    es->RaycastAll(ScreenAt({0, 0}), all);
    // The third hit is Viewport. The assertion also guards the indexing below.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject->name(), "Popup");
    EXPECT_EQ(all[1].gameObject->name(), "Overflow");
}

TEST_F(EventSystemTest, PointerOverUIForTheMouseAndEachFinger) {
    MakeImage("Panel", canvas->gameObject(), {0, 0}, {400, 400});
    // The panel ends 200 from the centre, so y 700 is well clear of it.
    Vector2 over = ScreenAt({0, 0}), off = ScreenAt({0, 700});
    MouseMove(off);
    rt.Step();
    EXPECT_FALSE(es->IsPointerOverGameObject());
    MouseMove(over);
    rt.Step();
    EXPECT_TRUE(es->IsPointerOverGameObject());
    // Parks the mouse off the panel, so what follows depends on the fingers.
    MouseMove(off);
    rt.Step();

    FingerDown(0, off);
    FingerDown(1, over);
    rt.Step();
    EXPECT_FALSE(es->IsPointerOverGameObject(0));
    EXPECT_TRUE(es->IsPointerOverGameObject(1));
    // The first finger moves the mouse: it is off the panel too.
    EXPECT_FALSE(es->IsPointerOverGameObject(-1));
    // The fingers swap places, which shows that each one is tracked under its own id.
    FingerMove(0, over);
    FingerMove(1, off);
    rt.Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(0));
    EXPECT_FALSE(es->IsPointerOverGameObject(1));
    EXPECT_TRUE(es->IsPointerOverGameObject(-1));
    FingerUp(0, over);
    FingerUp(1, off);
    rt.Step();
    rt.Step();
    // Lifted fingers are no longer pointers.
    EXPECT_FALSE(es->IsPointerOverGameObject(1));
    // This finger was lifted while over the panel, so the false comes from the lifting and not
    // from its position.
    EXPECT_FALSE(es->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ClickComesAfterTheUpOnlyWhenReleasedOverThePressedElement) {
    auto* a = MakeImage("A", canvas->gameObject(), {-200, 0}, {200, 200})->gameObject()->AddComponent<Recorder>();
    auto* b = MakeImage("B", canvas->gameObject(), {200, 0}, {200, 200})->gameObject()->AddComponent<Recorder>();
    // A finger id other than 0 shows that the id is passed on to the handlers unchanged.
    FingerDown(3, ScreenAt({-200, 0}));
    rt.Step();
    // Shifted by 10 but still inside A, which spans x -300 to -100, so the click is kept.
    FingerUp(3, ScreenAt({-190, 0}));
    rt.Step();
    EXPECT_EQ(a->Log(), "down up click");
    EXPECT_EQ(a->pointerIds, (std::vector<int>{3, 3, 3}));

    a->events.clear();
    FingerDown(0, ScreenAt({-200, 0}));
    rt.Step();
    FingerMove(0, ScreenAt({-200, 4}));  // below the drag threshold
    rt.Step();
    FingerUp(0, ScreenAt({200, 0}));     // released over B
    rt.Step();
    // Released over B: A gets its up but no click, and B gets nothing.
    EXPECT_EQ(b->Log(), "");
    // The log is checked piece by piece here, because the long jump to B may add drag events
    // between the down and the up.
    EXPECT_EQ(a->events.front(), "down");
    EXPECT_NE(std::find(a->events.begin(), a->events.end(), "up"), a->events.end());
    EXPECT_EQ(std::count(a->events.begin(), a->events.end(), "click"), 0);
}

TEST_F(EventSystemTest, ParentsHandleEventsForChildrenWithoutHandlers) {
    Image* parent = MakeImage("Button", canvas->gameObject(), {0, 0}, {300, 300});
    auto* rec = parent->gameObject()->AddComponent<Recorder>();
    // The label covers the centre and has no handlers, so the press hits it first and is passed up
    // to the parent.
    MakeImage("Label", parent->gameObject(), {0, 0}, {100, 100});
    MouseMove(ScreenAt({0, 0}));
    MouseDown(ScreenAt({0, 0}));
    rt.Step();
    MouseUp(ScreenAt({0, 0}));
    rt.Step();
    EXPECT_EQ(rec->Log(), "down up click");
    // The mouse reports pointer id -1, while fingers use their own ids from 0 up.
    EXPECT_EQ(rec->pointerIds.front(), -1);
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndDeltasAddUpToTheMovement) {
    es->pixelDragThreshold = 10;
    auto* rec = MakeImage("Handle", canvas->gameObject(), {0, 0}, {400, 400})->gameObject()->AddComponent<Recorder>();
    Vector2 start = ScreenAt({0, 0});
    FingerDown(0, start);
    rt.Step();
    // Offsets are added after ScreenAt, so they are screen pixels, the unit of the threshold.
    FingerMove(0, start + Vector2(6, 0));
    rt.Step();
    EXPECT_EQ(rec->Log(), "down");
    FingerMove(0, start + Vector2(12, 0));
    rt.Step();
    // Passing the threshold sends begin and the first drag in the same frame: 6 pixels was too
    // short, 12 is enough.
    EXPECT_EQ(rec->Log(), "down begin drag");
    FingerMove(0, start + Vector2(30, -8));
    rt.Step();
    FingerUp(0, start + Vector2(30, -8));
    rt.Step();
    // The end follows the up, and there is no click although the release is over the pressed
    // element, since a drag took place.
    EXPECT_EQ(rec->Log(), "down begin drag drag up end");
    // The first drag must include the 6 pixels held back below the threshold: 12 and then 18 make
    // 30, while frame steps alone would give 6 and 18, or 24.
    EXPECT_NEAR(rec->dragSum.x, 30, 1e-3f);
    EXPECT_NEAR(rec->dragSum.y, -8, 1e-3f);
}

TEST_F(EventSystemTest, APressOutsideTheSelectionDeselectsIt) {
    class Selectable : public Component, public IDeselectHandler {
    public:
        void OnDeselect() override { ++deselected; }
        int deselected = 0;
    };
    Image* field = MakeImage("Field", canvas->gameObject(), {0, 0}, {200, 100});
    auto* sel = field->gameObject()->AddComponent<Selectable>();
    es->SetSelectedGameObject(field->gameObject());
    FingerDown(0, ScreenAt({0, 0}));
    rt.Step();
    FingerUp(0, ScreenAt({0, 0}));
    rt.Step();
    // Pressing the selected object itself keeps the selection.
    EXPECT_EQ(sel->deselected, 0);
    FingerDown(0, ScreenAt({0, 600}));
    rt.Step();
    // The deselection comes with the press on empty space; no release is needed.
    EXPECT_EQ(sel->deselected, 1);
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
}

}  // namespace

namespace {

// Kept apart from EventSystemTest, whose constructor would already have made a canvas and an event
// system.
class CameraCanvasTest : public UiTest {};

TEST_F(CameraCanvasTest, ACameraSpaceCanvasFillsTheViewAndIsHitThroughTheCamera) {
    GameObject* camObj = GameObject::Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    camObj->transform()->SetPosition({5, 1, -3});
    // A moved and tilted camera makes sure the canvas follows the camera's pose and not the world
    // axes.
    camObj->transform()->SetEulerAngles({10, 20, 0});
    Canvas* canvas = MakeCanvas();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 10;
    MakeEventSystem();
    Image* box = MakeImage("Box", canvas->gameObject(), {200, -300}, {200, 200}, Color::red());
    // The canvas has to be fitted to the camera's view before its corners are read.
    rt.Step();
    // The canvas's corners land on the screen's corners.
    auto corners = canvas->rectTransform()->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right, so these two fix the whole
    // rectangle.
    Vector3 bl = cam->WorldToScreenPoint(corners[0]), tr = cam->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(bl.x, 0, 0.05f);
    EXPECT_NEAR(bl.y, 0, 0.05f);
    EXPECT_NEAR(tr.x, 540, 0.05f);
    EXPECT_NEAR(tr.y, 960, 0.05f);
    // The depth seen from the camera equals planeDistance.
    EXPECT_NEAR(bl.z, 10, 1e-3f);
    // Hit and drawn where the same element would be on an overlay.
    Vector2 at = ScreenAt({200, -300});
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(at, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.get(), box->gameObject());
    auto frame = Draw();
    Color32 c = frame->GetPixel32(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(c.r, 240);
    EXPECT_LT(c.g, 15);
    Vector2 off = ScreenAt({-200, 300});
    // The mirrored point shows background only, so a red fill of the whole screen would fail.
    EXPECT_LT(frame->GetPixel32(static_cast<int>(off.x), static_cast<int>(off.y)).r, 15);
}

// Hit tests only when the pointer or the tree changed, yet a press always
// reaches what is under the pointer at that moment.
class CountingImage : public Image {
public:
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const override {
        // Counts the question before passing it on, so the answer stays that of a plain Image.
        ++asked;
        return Image::IsRaycastLocationValid(screenPoint, eventCamera);
    }
    // Mutable because the overridden method is const.
    mutable int asked = 0;
};

TEST_F(EventSystemTest, AStillPointerIsNotHitTestedAgainButItsPressIs) {
    MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Box", canvas->gameObject(), {300, 0}, {200, 200});
    auto* box = rect->gameObject()->AddComponent<CountingImage>();
    auto* rec = rect->gameObject()->AddComponent<Recorder>();
    Vector2 at = ScreenAt({0, 0});
    MouseMove(at);
    rt.Step();
    // The second frame lets the hit tests caused by building the tree and moving the mouse come to
    // rest before the count is taken.
    rt.Step();
    int afterMove = box->asked;
    // The box is asked although the pointer at x 0 lies outside it, as it spans x 200 to 400.
    EXPECT_GT(afterMove, 0);
    for (int i = 0; i < 5; ++i) rt.Step();
    // Five idle frames must not add a single question.
    EXPECT_EQ(box->asked, afterMove);

    // The box slides under the still mouse (no change to the tree), and the
    // press lands on it.
    rect->SetAnchoredPosition({0, 0});
    rt.Step();
    MouseDown(at);
    rt.Step();
    MouseUp(at);
    rt.Step();
    EXPECT_EQ(rec->Log(), "down up click");

    // A change to the tree asks again.
    int beforeTree = box->asked;
    // The new object has nothing to do with the canvas; any change to the tree is enough to make
    // the next frame test again.
    GameObject::Create("Elsewhere");
    rt.Step();
    EXPECT_GT(box->asked, beforeTree);
}

}  // namespace
