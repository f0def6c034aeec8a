#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/world/Camera.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::CountedImage;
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

// World canvases far out of a camera's view are not walked; one whose
// graphics reach into the view from just outside it still shows them.
TEST_F(CanvasTest, AWorldCanvasFarOutOfViewIsSkippedAndNearTheViewDrawn) {
    GameObject* camObj = GameObject::Create("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    camObj->transform()->SetPosition({0, 0, -10});  // about 6.5 x 11.5 units seen at the canvas
    RectTransform* pin = CreateUIObject("Pin");
    auto* canvas = pin->gameObject()->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    canvas->worldCamera = cam;
    pin->SetSizeDelta({100, 100});
    pin->SetLocalScale({0.01f, 0.01f, 0.01f});  // one unit square
    RectTransform* label = CreateUIObject("Label", pin->gameObject());
    label->SetSizeDelta({300, 100});  // three times the canvas's width
    auto* img = label->gameObject()->AddComponent<CountedImage>();
    img->SetColor(Color::red());

    pin->SetPosition({50, 0, 0});
    rt.Step();
    auto frame = Draw();
    EXPECT_EQ(img->drawn, 0);
    EXPECT_LT(frame->GetPixel32(Screen::width() / 2, Screen::height() / 2).r, 15);

    pin->SetPosition({0, 0, 0});
    frame = Draw();
    EXPECT_GT(img->drawn, 0);
    EXPECT_GT(frame->GetPixel32(Screen::width() / 2, Screen::height() / 2).r, 240);

    // The canvas's rectangle just right of the view (x 3.5 to 4.5), its label
    // reaching into it (from 2.5).
    pin->SetPosition({4, 0, 0});
    frame = Draw();
    EXPECT_GT(frame->GetPixel32(Screen::width() - 4, Screen::height() / 2).r, 240);
    EXPECT_LT(frame->GetPixel32(Screen::width() / 2, Screen::height() / 2).r, 15);
}

}  // namespace
