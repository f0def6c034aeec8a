/*
 * Checks how a RectTransform turns anchors, pivot, offsets and size into a rectangle and a
 * position, and how a Canvas scales its reference size to the screen. The expected numbers are
 * worked out by hand, mostly for a child of a 400 x 200 parent. The anchors pick a region of the
 * parent and sizeDelta is added to that region's size. The anchored position then leads from the
 * pivot's place in the region to the pivot of the rectangle. The canvas tests also depend on the
 * screen resolution, which they set or take from the fixture.
 */
#include <gtest/gtest.h>

#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

// Allows 0.001 on each axis for float rounding; what names the failing case in the message.
void ExpectNear(Vector2 a, Vector2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

class RectTransformTest : public UiTest {
protected:
    // Its pivot is in the middle, so its rectangle runs from (-200, -100) to (200, 100). The
    // expected values below count from those edges.
    RectTransform* Parent() {
        RectTransform* p = CreateUIObject("Parent");
        p->SetSizeDelta({400, 200});
        return p;
    }
};

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // localPosition is measured from the parent's pivot, but rect from the child's own. The x or y
    // of rect is therefore negative unless the pivot lies on the low edge of that axis.
    Vector2 localPosition;
    Rect rect;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangleAndPosition) {
    // Take the right edge: its anchors cover x = 200 and y from -100 to 100, so the size is 0 + 60
    // by 200 + 0. The pivot's place there is (200, 0), and the anchored x of -8 makes it 192. With
    // a pivot x of 1 the rectangle lies from -60 to 0.
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {10, 20}, {-50, -25, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {0, 0}, {-190, -95, 380, 190}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 50}, {-195, 95}, {0, -50, 50, 50}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, {0, -90}, {-200, 0, 400, 40}},
        {"right edge, pivot right", {1, 0}, {1, 1}, {1, 0.5f}, {-8, 0}, {60, 0}, {192, 0}, {-60, -100, 60, 200}},
    };
    RectTransform* parent = Parent();
    for (const auto& c : cases) {
        RectTransform* r = CreateUIObject(c.name, parent->gameObject());
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        r->SetAnchoredPosition(c.anchoredPosition);
        ExpectNear({r->localPosition().x, r->localPosition().y}, c.localPosition, c.name);
        EXPECT_EQ(r->rect(), c.rect) << c.name;
    }
}

TEST_F(RectTransformTest, OffsetsSetTheEdgesRelativeToTheAnchors) {
    RectTransform* r = CreateUIObject("Bar", Parent()->gameObject());
    r->SetAnchors({0, 0}, {1, 0});
    r->SetPivot({0.5f, 0});
    // The anchors lie along the parent's bottom edge. The low corner is 10 in from the left, the
    // high corner 10 in from the right and 40 up, which gives 400 - 20 = 380 by 40.
    r->SetOffsetMin({10, 0});
    r->SetOffsetMax({-10, 40});
    EXPECT_EQ(r->rect().size(), Vector2(380, 40));
    ExpectNear(r->offsetMin(), {10, 0}, "offsetMin");
    ExpectNear(r->offsetMax(), {-10, 40}, "offsetMax");
    ExpectNear({r->localPosition().x, r->localPosition().y}, {0, -100}, "position");
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheParentsSize) {
    RectTransform* parent = Parent();
    RectTransform* child = CreateUIObject("Child", parent->gameObject());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-40, -40});
    RectTransform* grandchild = CreateUIObject("Grandchild", child->gameObject());
    grandchild->SetAnchors({1, 1}, {1, 1});
    grandchild->SetSizeDelta({10, 10});
    // Resized last, so the change has to pass down two levels. The child becomes 600 - 40 by 300 -
    // 40, and half of that is the corner checked below.
    parent->SetSizeDelta({600, 300});
    EXPECT_EQ(child->rect().size(), Vector2(560, 260));
    // Anchored to the child's top-right corner, which moved with it.
    ExpectNear({grandchild->localPosition().x, grandchild->localPosition().y}, {280, 130}, "corner");
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsAndInsetFromEdge) {
    RectTransform* r = CreateUIObject("R", Parent()->gameObject());
    r->SetAnchors({0, 0}, {1, 1});
    // The stretched anchors alone give a height of 200, so sizeDelta y has to become -150 to reach
    // 50.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(r->rect().height, 50);
    EXPECT_FLOAT_EQ(r->rect().width, 400 + 100);  // sizeDelta x kept its default of 100
    // Replaces the height of 50 with 30 and places the rectangle from the parent's top edge,
    // whatever the anchors were before.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 30);
    EXPECT_FLOAT_EQ(r->rect().height, 30);
    // Top edge 20 below the parent's top (y = 100).
    Vector3 top = r->TransformPoint(Vector3(0, r->rect().yMax(), 0));
    EXPECT_NEAR(top.y, 80, 1e-3f);
}

TEST_F(RectTransformTest, ReparentingKeepsAnchoredPositionOrWorldPosition) {
    RectTransform* a = Parent();
    RectTransform* b = CreateUIObject("Other");
    b->SetSizeDelta({100, 100});
    b->SetAnchoredPosition({500, 0});
    RectTransform* child = CreateUIObject("Child", a->gameObject());
    child->SetAnchors({0, 0}, {0, 0});
    child->SetAnchoredPosition({30, 40});
    child->SetSizeDelta({20, 20});

    // With false the anchored position stays and the child moves in the world: (450 + 30, -50 +
    // 40) = (480, -10).
    child->gameObject()->SetParent(b->gameObject(), false);
    ExpectNear(child->anchoredPosition(), {30, 40}, "kept anchored position");
    // Now relative to b's lower-left corner (450, -50).
    ExpectNear({child->position().x, child->position().y}, {480, -10}, "world after move");

    Vector3 before = child->position();
    // With true the world position stays and the anchored one is worked out again: (480 + 200, -10
    // + 100) = (680, 90).
    child->gameObject()->SetParent(a->gameObject(), true);
    ExpectNear({child->position().x, child->position().y}, {before.x, before.y}, "world kept");
    // a's lower-left corner is (-200, -100).
    ExpectNear(child->anchoredPosition(), {680, 90}, "re-derived anchored position");
    EXPECT_EQ(child->rect().size(), Vector2(20, 20));
}

TEST_F(RectTransformTest, WorldCornersOnAScaledCanvasAreScreenPixels) {
    Canvas* canvas = MakeCanvas();
    // On the canvas the box covers x from 0 to 200 and y from -250 to -150, which are the numbers
    // scaled below.
    RectTransform* r = MakeRect("Box", canvas->gameObject(), {100, -200}, {200, 100});
    auto corners = r->GetWorldCorners();
    // Canvas scale 0.5 on a 540 x 960 screen: centre (270, 480).
    ExpectNear(corners[0], {270 + 0.5f * 0, 480 - 0.5f * 250}, "bottom-left");
    ExpectNear(corners[2], {270 + 0.5f * 200, 480 - 0.5f * 150}, "top-right");
    ExpectNear(r->worldCenter(), ScreenAt({100, -200}), "centre");
}

class DimensionCounter : public Component, public IRectTransformDimensionsListener {
public:
    void OnRectTransformDimensionsChange() override { ++calls; }
    int calls = 0;
};

TEST_F(RectTransformTest, DimensionListenersHearSizeChangesOnly) {
    RectTransform* parent = Parent();
    RectTransform* r = CreateUIObject("R", parent->gameObject());
    r->SetAnchors({0, 0}, {1, 1});
    // Added after the anchors are set, so the set-up is not counted.
    auto* counter = r->gameObject()->AddComponent<DimensionCounter>();
    r->SetAnchoredPosition({5, 5});
    EXPECT_EQ(counter->calls, 0);
    // Nothing is called on r here; it hears of the change because it is stretched over the parent.
    parent->SetSizeDelta({500, 200});
    EXPECT_EQ(counter->calls, 1);
    r->SetSizeDelta({-10, 0});
    EXPECT_EQ(counter->calls, 2);
}

struct ScaleCase {
    int width, height;
    float match;
    float scale;
};

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    // The reference size is 1080 x 1920. On a 1080 x 960 screen, match 0 goes by the width, 1080 /
    // 1080 = 1, and match 1 by the height, 960 / 1920 = 0.5. Match 0.5 gives the geometric mean,
    // the square root of 1 x 0.5, or 0.7071, and not the average 0.75.
    const ScaleCase cases[] = {
        {540, 960, 0.5f, 0.5f},      {1080, 1920, 0.5f, 1.0f}, {1080, 960, 0.0f, 1.0f},
        {1080, 960, 1.0f, 0.5f},     {1080, 960, 0.5f, 0.70710678f}, {270, 480, 0.5f, 0.25f},
    };
    Canvas* canvas = MakeCanvas();
    for (const auto& c : cases) {
        Screen::SetResolution(c.width, c.height);
        canvas->matchWidthOrHeight = c.match;
        canvas->UpdateRootPlacement();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
        // The rectangle is in canvas units, so size times scale must give the screen back. For
        // 1080 x 960 at match 1 it is 2160 x 1920 units.
        Rect r = canvas->rectTransform()->rect();
        EXPECT_NEAR(r.width * c.scale, static_cast<float>(c.width), 1e-2f);
        EXPECT_NEAR(r.height * c.scale, static_cast<float>(c.height), 1e-2f);
        EXPECT_NEAR(canvas->transform()->position().x, c.width * 0.5f, 1e-3f);
    }
    // Canvases follow the screen on the next frame by themselves.
    Screen::SetResolution(540, 960);
    canvas->matchWidthOrHeight = 0.5f;
    rt.Step();
    EXPECT_NEAR(canvas->rectTransform()->rect().width, 1080, 1e-2f);
}

}  // namespace
