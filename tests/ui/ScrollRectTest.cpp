/*
 * Exercises a vertical scroll view: its normalised position, dragging with inertia, elastic and
 * clamped ends, and the skipping of items far out of view. The fixture puts 1000 units of content
 * in a 400-unit view, so the content's anchored y runs from 0 at the top to 600 at the bottom.
 * Drags are given in canvas units, sent as touches with a frame after each one, and judged by
 * where the content ends up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/ScrollRect.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::CountedImage;
using testing_support::UiTest;

namespace {

class ScrollRectTest : public UiTest {
protected:
    ScrollRectTest() {
        MakeEventSystem();
        Canvas* canvas = MakeCanvas();
        Image* view = MakeImage("View", canvas->gameObject(), {0, 0}, {400, 400});
        view->gameObject()->AddComponent<Mask>();
        // Content 1000 high, its top at the view's top.
        content = CreateUIObject("Content", view->gameObject());
        // Anchor and pivot both sit on the top edge, so the anchored y is simply how far the
        // content has been scrolled up.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->gameObject()->AddComponent<Image>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        // Anything the first frame reports is recorded too, so tests should look at the last entry
        // and not at the count.
        scroll->gameObject()->GetComponent<ScrollRect>()->onValueChanged.AddListener([this](Vector2 v) { changes.push_back(v); });
        rt.Step();
    }
    void Drag(Vector2 fromCanvas, Vector2 byCanvas, int frames) {
        Vector2 a = ScreenAt(fromCanvas);
        // Subtracting two converted points leaves only the canvas scale in the distance; the
        // canvas offset cancels out.
        Vector2 d = ScreenAt(fromCanvas + byCanvas) - a;
        FingerDown(0, a);
        rt.Step();
        for (int i = 1; i <= frames; ++i) {
            // Each place is worked out from the start, so rounding does not build up and the last
            // move lands on a + d. With 10 frames the third move is 0.3 of the way.
            FingerMove(0, a + d * (static_cast<float>(i) / frames));
            rt.Step();
        }
        FingerUp(0, a + d);
        rt.Step();
    }
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Vector2> changes;
};

TEST_F(ScrollRectTest, NormalisedPositionReadsAndWritesTheContentPlace) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // top in view
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3f);  // bottom in view
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    // A quarter up from the bottom leaves three quarters of the 600 above the view: 450.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition().y, 450, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 0.25f, 1e-4f);
}

TEST_F(ScrollRectTest, DraggingMovesTheContentAndInertiaCarriesIt) {
    scroll->inertia = true;
    Drag({0, -100}, {0, 200}, 10);
    float afterDrag = content->anchoredPosition().y;
    EXPECT_GT(afterDrag, 150);  // dragged up by about the finger's way (less the threshold)
    EXPECT_LE(afterDrag, 200.5f);
    rt.StepFrames(10);
    EXPECT_GT(content->anchoredPosition().y, afterDrag + 5);  // still gliding
    float v = scroll->velocity().y;
    // Enough frames for the glide to slow down; even so it may not carry the content past the
    // bottom end at 600.
    rt.StepFrames(300);
    EXPECT_LT(std::fabs(scroll->velocity().y), std::fabs(v));
    EXPECT_LE(content->anchoredPosition().y, 600.5f);
}

TEST_F(ScrollRectTest, ElasticEndsStretchAndPullBack) {
    // Without inertia, the pull back to the end is what moves the content after the release.
    scroll->inertia = false;
    Drag({0, 0}, {0, -300}, 10);  // past the top end
    float stretched = content->anchoredPosition().y;
    EXPECT_LT(stretched, -10);
    EXPECT_GT(stretched, -300);  // rubber band: less than the finger moved
    rt.StepFrames(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1.0f);
}

TEST_F(ScrollRectTest, ClampedViewsNeverLeaveTheirEnds) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag({0, 0}, {0, -300}, 10);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    // With 300 units in a 400-unit view there is nothing to scroll, and the content has to rest at
    // the top.
    content->SetSizeDelta({0, 300});  // smaller than the view
    rt.Step();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

// A long list costs what is near its view: items more than a view away are
// neither drawn nor hit-tested, and show as soon as they scroll near.
TEST_F(ScrollRectTest, ItemsFarOutOfViewAreSkippedUntilTheyScrollNear) {
    std::vector<CountedImage*> items;
    for (int i = 0; i < 10; ++i) {
        RectTransform* r = CreateUIObject("Item" + std::to_string(i), content->gameObject());
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetSizeDelta({0, 100});
        // Item i covers 100 x i to 100 x (i + 1) below the content's top.
        r->SetAnchoredPosition({0, -100.0f * static_cast<float>(i)});
        auto* img = r->gameObject()->AddComponent<CountedImage>();
        img->SetColor(i == 9 ? Color::red() : Color::blue());
        items.push_back(img);
    }
    // The middle between two opposite corners, in screen pixels, so it serves both the hit test
    // and the pixel read.
    auto centreOf = [](Graphic* g) {
        auto c = g->rectTransform()->GetWorldCorners();
        return Vector2{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    };
    auto hitAt = [](Vector2 p) {
        std::vector<RaycastResult> hits;
        EventSystem::current()->RaycastAll(p, hits);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    };
    // The view shows 0 to 400, and one view further ends at 800. Item 7, at 700 to 800, is still
    // drawn; item 9, at 900 to 1000, is not.
    Draw();
    EXPECT_GT(items[0]->drawn, 0);
    EXPECT_GT(items[7]->drawn, 0);  // within a view of it
    EXPECT_EQ(items[9]->drawn, 0);
    EXPECT_EQ(hitAt(centreOf(items[0])), items[0]->gameObject());

    scroll->SetVerticalNormalizedPosition(0);  // the end in view
    rt.Step();
    // Read after the step and just before Draw, so a difference comes from that draw alone. The
    // view now shows 600 to 1000, and item 0 ends 500 above it.
    int firstBefore = items[0]->drawn;
    auto frame = Draw();
    EXPECT_GT(items[9]->drawn, 0);
    EXPECT_EQ(items[0]->drawn, firstBefore);
    Vector2 last = centreOf(items[9]);
    // Item 9 is the only red one, so this pixel shows that it was really painted and not merely
    // counted.
    Color32 c = frame->GetPixel32(static_cast<int>(last.x), static_cast<int>(last.y));
    EXPECT_GT(c.r, 240);
    EXPECT_LT(c.b, 15);
    EXPECT_EQ(hitAt(last), items[9]->gameObject());
}

}  // namespace
