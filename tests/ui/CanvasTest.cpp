#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

class CanvasTest : public UiTest {
protected:
    // Red at the screen's centre, and the element hit there.
    bool RedAtCentre() {
        auto frame = Draw();
        Color32 c = frame->GetPixel32(Screen::width() / 2, Screen::height() / 2);
        return c.r > 240 && c.g < 15;
    }
    GameObject* HitAtCentre() {
        std::vector<RaycastResult> hits;
        EventSystem::current()->RaycastAll(ScreenAt({0, 0}), hits);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
};

// Roots are kept between frames, so each change of the tree above a canvas
// has to reach what it draws and what it hits.
TEST_F(CanvasTest, ANestedCanvasFollowsTheTreeAsItChanges) {
    MakeEventSystem();
    Canvas* outer = MakeCanvas("Outer");
    GameObject* mid = MakeRect("Mid", outer->gameObject(), {0, 0}, {400, 400})->gameObject();
    RectTransform* innerRt = MakeRect("Inner", mid, {0, 0}, {400, 400});
    auto* inner = innerRt->gameObject()->AddComponent<Canvas>();
    innerRt->gameObject()->AddComponent<GraphicRaycaster>();
    Image* red = MakeImage("Red", innerRt->gameObject(), {0, 0}, {200, 200}, Color::red());
    rt.Step();

    EXPECT_EQ(inner->parentCanvas(), outer);
    EXPECT_EQ(inner->rootCanvas(), outer);
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_TRUE(RedAtCentre());
    EXPECT_EQ(HitAtCentre(), red->gameObject());

    // A disabled canvas above hides the nested one, in drawing and in hits.
    outer->SetEnabled(false);
    EXPECT_FALSE(inner->shown());
    EXPECT_FALSE(RedAtCentre());
    EXPECT_EQ(HitAtCentre(), nullptr);

    // Moved out from under it, the nested canvas is a root of its own and shows.
    mid->SetParent(nullptr, false);
    EXPECT_TRUE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), inner);
    EXPECT_TRUE(inner->shown());
    EXPECT_TRUE(RedAtCentre());
    EXPECT_EQ(HitAtCentre(), red->gameObject());

    // Back under it (placed as a nested canvas again, since as a root it filled
    // the screen), hidden again.
    mid->SetParent(outer->gameObject(), false);
    innerRt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    innerRt->SetLocalScale({1, 1, 1});
    innerRt->SetSizeDelta({400, 400});
    innerRt->SetAnchoredPosition({0, 0});
    EXPECT_EQ(inner->rootCanvas(), outer);
    EXPECT_FALSE(RedAtCentre());
    outer->SetEnabled(true);
    EXPECT_TRUE(RedAtCentre());

    // A canvas added above the old root becomes the root of both.
    GameObject* top = CreateUIObject("Top")->gameObject();
    outer->gameObject()->SetParent(top, false);
    EXPECT_EQ(inner->rootCanvas(), outer);
    auto* topCanvas = top->AddComponent<Canvas>();
    EXPECT_EQ(outer->parentCanvas(), topCanvas);
    EXPECT_EQ(inner->rootCanvas(), topCanvas);
    EXPECT_FALSE(outer->isRootCanvas());

    // And when it goes, the old root is one again.
    Object::DestroyImmediate(topCanvas);
    EXPECT_TRUE(outer->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), outer);

    // A canvas component destroyed between the two leaves the nested one to the next above.
    auto* midCanvas = mid->AddComponent<Canvas>();
    EXPECT_EQ(inner->parentCanvas(), midCanvas);
    Object::DestroyImmediate(midCanvas);
    EXPECT_EQ(inner->parentCanvas(), outer);
}

}  // namespace
