#include <gtest/gtest.h>

#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/ScrollRect.h"
#include "ui/UiFixture.h"

using namespace platform;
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
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->gameObject()->AddComponent<Image>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->gameObject()->GetComponent<ScrollRect>()->onValueChanged.AddListener([this](Vector2 v) { changes.push_back(v); });
        rt.Step();
    }
    void Drag(Vector2 fromCanvas, Vector2 byCanvas, int frames) {
        Vector2 a = ScreenAt(fromCanvas);
        Vector2 d = ScreenAt(fromCanvas + byCanvas) - a;
        FingerDown(0, a);
        rt.Step();
        for (int i = 1; i <= frames; ++i) {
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
    rt.StepFrames(300);
    EXPECT_LT(std::fabs(scroll->velocity().y), std::fabs(v));
    EXPECT_LE(content->anchoredPosition().y, 600.5f);
}

TEST_F(ScrollRectTest, ElasticEndsStretchAndPullBack) {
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
    content->SetSizeDelta({0, 300});  // smaller than the view
    rt.Step();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

}  // namespace
