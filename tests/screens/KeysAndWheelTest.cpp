// The guide with a keyboard and a mouse: Escape and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "app/scenes/SceneStyle.h"
#include "app/screens/AV9Canvas.h"
#include "app/screens/SideMenuCanvas.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/RectTransformUtility.h"
#include "platform/scene/ui/ScrollRect.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/ui/KUI_Prompt.h"

namespace {

using platform::InputEvent;
using KToggle = ::KToggle;

// Input goes in as real events through the input queue. The three pointers at the end are null
// until StartMain has found their objects, so a test calls StartMain before it uses them.
class KeysAndWheelTest : public screens_test::ScreensTest {
protected:
    // The ASSERT lines here end only this helper when they fail; the test that called it carries
    // on with whatever pointers were set by then.
    void StartMain() {
        app::AppData& d = app::AppData::Data();
        // The prompt and tutorial flags are set and saved before scene 1 is loaded, so the scene
        // starts with them already true. The Escape test later reads ArrowsPrompted to see that
        // nothing was reset.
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
    // The key goes down for one frame and then up, and a second passes so that closing animations
    // end before a test looks at activeInHierarchy.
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
    // The pointer is moved in a frame of its own, so it already rests at the spot when the wheel
    // event arrives. Negative notches scroll the list forward and positive ones bring it back;
    // over the enlarged picture, positive notches zoom in.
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

    // Both layers are closed by now, so this third press has nothing to act on.
    Escape();
    EXPECT_FALSE(menu->cornerMenuOpen) << "nothing open: Escape does not open the menu";

    menu->MenuIconPressed();
    StepSeconds(1);
    Escape();
    EXPECT_FALSE(menu->cornerMenuOpen);

    // The info page is opened directly while the corner menu is closed, so this Escape has the
    // page alone to close.
    menu->ShowInfoPage();
    StepSeconds(1);
    Escape();
    EXPECT_FALSE(menu->infoPageToggle->isOpen);

    // Here two layers are open at once, the menu and the prompt over it, and one Escape may take
    // away the prompt only.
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
    // The start position is kept and differences are compared, so the test does not depend on
    // where the list rests after loading.
    const float before = content->anchoredPosition().y;
    Wheel({540, 1200}, -1);
    EXPECT_NEAR(content->anchoredPosition().y - before, app::scene_style::layout::wheelStep, 0.5f);
    Wheel({540, 1200}, 1);
    EXPECT_NEAR(content->anchoredPosition().y, before, 0.5f);

    av9->setData(list->_AV9Data.tapestryData.data.at(0));
    av9->Show();
    StepSeconds(1);
    platform::Transform* picture = av9->imageEnlarge->transform();
    // The page is open but its picture is not enlarged, so two notches must leave the scale at 1.
    // That also fixes the starting scale for the zoom that follows.
    Wheel({540, 960}, 2);
    EXPECT_FLOAT_EQ(picture->localScale().x, 1.0f) << "the picture is not enlarged yet";
    av9->ShowEnlargedImage();
    StepSeconds(1);
    Wheel({540, 960}, 2);
    const float zoomed = picture->localScale().x;
    EXPECT_GT(zoomed, 1.05f);
    // One notch out after two in must shrink the picture, yet never below its natural size of 1.
    Wheel({540, 960}, -1);
    EXPECT_LT(picture->localScale().x, zoomed);
    EXPECT_GE(picture->localScale().x, 1.0f);
}

// In any window, portrait or wider, what waits off screen is neither drawn nor
// in the way: every hidden sliding page is switched off or outside the screen,
// and the list/map switch takes its clicks (a parked page once covered it).
TEST_F(KeysAndWheelTest, NothingParkedShowsOrTakesClicksAtAnyWindowSize) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{900, 600}, Size{360, 640}, Size{1600, 600}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        // The size is set before the scene is loaded, so the pages are laid out and parked for
        // this window from the start.
        platform::Screen::SetResolution(size.w, size.h);
        StartMain();
        // A page opened and closed again parks once more.
        av9->setData(list->_AV9Data.tapestryData.data.at(0));
        av9->Show();
        StepSeconds(1);
        av9->Hide();
        StepSeconds(1);
        int parked = 0;
        for (KToggle* toggle : platform::FindObjectsOfType<KToggle>()) {
            // Only toggles resting fully closed count as parked: not open, not in motion and with
            // progress exactly 0.
            if (toggle->isOpen || toggle->isRunning() || toggle->progress != 0) continue;
            // A carousel card's progress is its place along the strip, not whether it is shown.
            platform::Transform* up = toggle->transform()->parent();
            if (up && up->gameObject()->GetComponent<Kest::KSwipeToggleList>()) continue;
            auto* move = toggle->GetModuleOfType<TM_RcT_Move>();
            if (!move || !move->rtrSrc) continue;
            ++parked;
            // The limits start the wrong way round, so the first corner replaces all four and the
            // rest can only widen the box.
            float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
            for (const platform::Vector3& c : move->rtrSrc->GetWorldCorners()) {
                platform::Vector2 p = platform::RectTransformUtility::WorldToScreenPoint(nullptr, c);
                left = std::min(left, p.x), right = std::max(right, p.x);
                bottom = std::min(bottom, p.y), top = std::max(top, p.y);
            }
            // The comparisons are strict, so a page that only touches an edge counts as outside:
            // in a window 900 wide, one whose left side is at 900 passes.
            const bool onScreen = right > 0 && left < size.w && top > 0 && bottom < size.h;
            EXPECT_FALSE(onScreen) << toggle->gameObject()->GetPath() << " waits on the screen at x " << left << " to "
                                   << right << ", y " << bottom << " to " << top;
        }
        // Without this count the loop above would pass even if it had skipped every toggle.
        EXPECT_GT(parked, 3) << "the hidden layers were found";
        for (const char* half : {"MapHalf", "ListHalf"}) {
            platform::GameObject* g = Find(std::string("MainCanvas/Header/ViewSwitch/") + half);
            ASSERT_NE(g, nullptr);
            std::string why;
            auto at = platform::ScriptPlayer::ScreenCentreOf(g, &why);
            ASSERT_TRUE(at.has_value()) << why;
            std::vector<platform::RaycastResult> hits;
            platform::EventSystem::current()->RaycastAll(*at, hits);
            ASSERT_FALSE(hits.empty());
            // The front-most hit has to be the half itself; anything lying over its centre takes
            // the first place and is named in the message.
            EXPECT_EQ(hits.front().gameObject.get(), g) << "covered by " << hits.front().gameObject->GetPath();
        }
        // Scene 0 replaces the main scene before the next size is set. StartMain then loads scene
        // 1 afresh and looks up list, menu and av9 again.
        rt.LoadSceneNow(0);
        rt.StepFrames(2);
    }
}

}  // namespace
