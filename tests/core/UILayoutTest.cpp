/*
 * Checks two layout helpers: one turns a rectangle's place on the screen into a world point at a
 * given depth in front of a camera, the other gives a rectangle the layout of another under a
 * different parent. The fixture sets a fixed screen size and builds the canvas; each test adds its
 * rectangles and runs a step before it calls the helper.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Camera.h"
#include "toolkit/core/UIExtentions.h"

using namespace platform;
using Kest::UIExtentions;

namespace {

// A 1080 x 1920 screen: on the overlay canvas one unit is one screen pixel.
class UILayoutTest : public testing_support::RuntimeTest {
protected:
    UILayoutTest() {
        previousW = Screen::width();
        previousH = Screen::height();
        Screen::SetResolution(1080, 1920);
        rt.AddSubsystem(std::make_unique<UISystem>());
        canvas = CreateUIObject("Canvas");
        canvas->gameObject()->AddComponent<Canvas>();
        rt.Step();
    }
    // Puts back the size the constructor changed, since other tests in the process share it.
    ~UILayoutTest() override { Screen::SetResolution(previousW, previousH); }
    RectTransform* Rect(const char* name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        RectTransform* r = CreateUIObject(name, parent);
        // Both anchors are the same point, so the size delta is the full size and not an addition
        // to a stretched span.
        r->SetAnchors(anchor, anchor);
        r->SetAnchoredPosition(pos);
        r->SetSizeDelta(size);
        return r;
    }
    int previousW = 0, previousH = 0;
    RectTransform* canvas = nullptr;
};

TEST_F(UILayoutTest, WorldPosIsTheWorldPointBehindTheRectangleAtTheDepth) {
    GameObject* camObject = GameObject::Create("Cam");
    auto* cam = camObject->AddComponent<Camera>();
    camObject->transform()->SetPosition({1, 2, -10});
    RectTransform* middle = Rect("Middle", canvas->gameObject(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    RectTransform* corner = Rect("Corner", canvas->gameObject(), {1, 1}, {0, 0}, {100, 100});
    rt.Step();
    const Vector3 centre = UIExtentions::worldPos(middle, *cam, 5);
    // The middle of the screen lies on the camera's axis, so x and y are the camera's own 1 and 2,
    // and z is -10 + 5 = -5.
    EXPECT_NEAR(centre.x, 1, 1e-3f);
    EXPECT_NEAR(centre.y, 2, 1e-3f);
    EXPECT_NEAR(centre.z, -5, 1e-3f);
    // The top-right corner of the screen, at that depth, is where the camera maps it.
    const Vector3 topRight = UIExtentions::worldPos(corner, *cam, 5);
    // The corner's world point depends on the camera's view, so it is checked by projecting it
    // back: it has to land on pixel (1080, 1920) at depth 5.
    const Vector3 screen = cam->WorldToScreenPoint(topRight);
    EXPECT_NEAR(screen.x, 1080, 0.05f);
    EXPECT_NEAR(screen.y, 1920, 0.05f);
    EXPECT_NEAR(screen.z, 5, 1e-3f);
}

TEST_F(UILayoutTest, CopyingAnotherRectanglesLayoutPutsItWhereThatOneIsUnderItsOwnParent) {
    // The target sits under a shifted parent; the copy keeps its own parent.
    RectTransform* otherParent = Rect("Other", canvas->gameObject(), {0, 0}, {300, 400}, {500, 500});
    // This hangs from its parent's top-left corner, while the copy starts from the centre of
    // another parent. Taking over the position numbers unchanged would put the copy elsewhere on
    // the screen.
    RectTransform* target = Rect("Target", otherParent->gameObject(), {0, 1}, {60, -70}, {120, 80});
    target->SetPivot({0, 1});
    RectTransform* ownParent = Rect("Own", canvas->gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    RectTransform* copy = Rect("Copy", ownParent->gameObject(), {0.5f, 0.5f}, {5, 5}, {10, 10});
    rt.Step();
    UIExtentions::CopyLayout(copy, target);
    EXPECT_EQ(copy->gameObject()->parent(), ownParent->gameObject());
    EXPECT_EQ(copy->pivot(), target->pivot());
    EXPECT_EQ(copy->sizeDelta(), Vector2(120, 80));
    // Same place on screen as the target.
    EXPECT_NEAR(copy->position().x, target->position().x, 1e-3f);
    EXPECT_NEAR(copy->position().y, target->position().y, 1e-3f);
    // The position is where the pivot lies. Since the pivots are equal too, the same position and
    // size mean that both rectangles cover the same area.
    EXPECT_NEAR(copy->rect().width, 120, 1e-3f);
}

}  // namespace
