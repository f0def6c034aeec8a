// The guide with a keyboard and a mouse: Escape and the wheel.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "app/scenes/SceneStyle.h"
#include "app/screens/AV9Canvas.h"
#include "app/screens/SideMenuCanvas.h"
#include "platform/ui/ScrollRect.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/ui/KUI_Prompt.h"

namespace {

using platform::InputEvent;

class KeysAndWheelTest : public screens_test::ScreensTest {
protected:
    void StartMain() {
        app::AppData& d = app::AppData::Data();
        d.ArrowsPrompted = d.PinchZoomPrompted = true;
        d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = true;
        ASSERT_TRUE(app::AppData::SaveData());
        ASSERT_TRUE(rt.LoadSceneNow(1));
        StepSeconds(0.5);
        list = Find("MainCanvas")->GetComponent<app::TapastryListCanvas>();
        menu = list->sideMenu.get();
        av9 = Find("TrailPagesCanvas/AV9Canvas")->GetComponent<app::AV9Canvas>();
        ASSERT_NE(av9, nullptr);
    }
    void Escape() {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = platform::KeyCode::Escape;
        input->Push(e);
        rt.StepFrames(1);
        e.kind = InputEvent::Kind::KeyUp;
        input->Push(e);
        StepSeconds(1);
    }
    void Wheel(platform::Vector2 at, float notches) {
        InputEvent move;
        move.kind = InputEvent::Kind::MouseMove;
        move.position = at;
        input->Push(move);
        rt.StepFrames(1);
        InputEvent e;
        e.kind = InputEvent::Kind::MouseWheel;
        e.position = at;
        e.wheel = {0, notches};
        input->Push(e);
        rt.StepFrames(2);
    }
    app::TapastryListCanvas* list = nullptr;
    app::SideMenuCanvas* menu = nullptr;
    app::AV9Canvas* av9 = nullptr;
};

// Escape does what the open page's or prompt's own back or close control does,
// the front-most first, and nothing when nothing is open.
TEST_F(KeysAndWheelTest, EscapeClosesTheFrontmostPageOrPrompt) {
    StartMain();
    av9->setData(list->_AV9Data.tapestryData.data.at(0));
    av9->Show();
    StepSeconds(1);
    av9->ShowEnlargedImage();
    StepSeconds(1);
    ASSERT_TRUE(av9->enlargeImageFade->isOpen);
    Escape();
    EXPECT_FALSE(av9->enlargeImageFade->isOpen) << "the enlarged picture closes first";
    EXPECT_TRUE(av9->gameObject()->activeInHierarchy()) << "its page stays";
    Escape();
    EXPECT_FALSE(av9->gameObject()->activeInHierarchy());

    Escape();
    EXPECT_FALSE(menu->cornerMenuOpen) << "nothing open: Escape does not open the menu";

    menu->MenuIconPressed();
    StepSeconds(1);
    Escape();
    EXPECT_FALSE(menu->cornerMenuOpen);

    menu->ShowInfoPage();
    StepSeconds(1);
    Escape();
    EXPECT_FALSE(menu->infoPageToggle->isOpen);

    menu->MenuIconPressed();
    StepSeconds(1);
    menu->AskStartAgain();
    StepSeconds(1);
    ASSERT_TRUE(menu->startAgainAsked());
    Escape();
    EXPECT_FALSE(menu->startAgainAsked());
    EXPECT_FALSE(menu->startAgainPrompt->gameObject()->activeInHierarchy());
    EXPECT_TRUE(menu->cornerMenuOpen) << "the menu under the prompt stays";
    EXPECT_FALSE(app::AppData::Data().firstRunFlags.firstRun) << "nothing was cleared";
    EXPECT_TRUE(app::AppData::Data().ArrowsPrompted);
}

// One notch of the wheel scrolls the list by about three lines; over the
// enlarged picture it zooms in and out.
TEST_F(KeysAndWheelTest, TheWheelScrollsListsAndZoomsTheEnlargedPicture) {
    StartMain();
    platform::RectTransform* content = list->contentPos.get();
    ASSERT_NE(content, nullptr);
    const float before = content->anchoredPosition().y;
    Wheel({540, 1200}, -1);
    EXPECT_NEAR(content->anchoredPosition().y - before, app::scene_style::layout::wheelStep, 0.5f);
    Wheel({540, 1200}, 1);
    EXPECT_NEAR(content->anchoredPosition().y, before, 0.5f);

    av9->setData(list->_AV9Data.tapestryData.data.at(0));
    av9->Show();
    StepSeconds(1);
    platform::Transform* picture = av9->imageEnlarge->transform();
    Wheel({540, 960}, 2);
    EXPECT_FLOAT_EQ(picture->localScale().x, 1.0f) << "the picture is not enlarged yet";
    av9->ShowEnlargedImage();
    StepSeconds(1);
    Wheel({540, 960}, 2);
    const float zoomed = picture->localScale().x;
    EXPECT_GT(zoomed, 1.05f);
    Wheel({540, 960}, -1);
    EXPECT_LT(picture->localScale().x, zoomed);
    EXPECT_GE(picture->localScale().x, 1.0f);
}

}  // namespace
