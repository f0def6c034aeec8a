/*
 * Checks the prompts, tutorials and corner menu that lie over the main scene, using the scene with
 * its own pages. Each test sets the flags of what has already been seen, saves them and only then
 * calls StartMain, which loads the scene, runs one frame and fetches the list, tutorial and menu
 * pointers. A flag left unset lets its prompt or tutorial come up and cover the rest, so the flags
 * decide which path a test takes.
 */
#include <string>

#include "ScreensFixture.h"
#include "app/screens/IntroductionCard.h"
#include "app/screens/SideMenuCanvas.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/screens/TutorialController.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"

namespace screens_test {

using app::AppData;

class TutorialTest : public ScreensTest {
protected:
    void StartMain() {
        ASSERT_TRUE(rt.LoadSceneNow(1));
        rt.StepFrames(1);
        list = Find("MainCanvas")->GetComponent<app::TapastryListCanvas>();
        ASSERT_NE(list, nullptr);
        tutorial = list->tutorialController.get();
        menu = list->sideMenu.get();
    }
    app::TapastryListCanvas* list = nullptr;
    app::TutorialController* tutorial = nullptr;
    app::SideMenuCanvas* menu = nullptr;
};

TEST_F(TutorialTest, ClosingTheFirstTutorialPlaysThePinchPromptOnceAndLaterOnesDoNot) {
    // The arrows count as done but no tutorial does, so the audio trail's tutorial opens at the
    // start and can be closed as the first one.
    AppData::Data().ArrowsPrompted = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    StepSeconds(1);
    ASSERT_TRUE(tutorial->AV9Toggle->isOpen);
    Tap("MainCanvas/Tutorials/Background/AV9Tutorial/Card/Close");
    StepSeconds(1);
    EXPECT_FALSE(tutorial->AV9TutObj->activeSelf());
    EXPECT_EQ(tutorial->backgroundToggle->progress, 0);
    // Closing the tutorial saves both flags at once; the pinch prompt counts as prompted while it
    // is still playing.
    EXPECT_NE(ProgressFile().find("\"AV9TutotialViewed\":true"), std::string::npos);
    EXPECT_NE(ProgressFile().find("\"PinchZoomPrompted\":true"), std::string::npos);
    // The pinch prompt plays its two pulses, fades out and goes.
    EXPECT_TRUE(tutorial->pinchZoomObject->activeSelf());
    EXPECT_TRUE(tutorial->pinchZoomFadeToggle->isOpen);
    StepSeconds(2.5);
    EXPECT_FALSE(tutorial->pinchZoomObject->activeSelf());

    list->FillData(1);
    StepSeconds(1);
    ASSERT_TRUE(tutorial->AV10Toggle->isOpen);
    tutorial->HideAV10Tutotial();
    StepSeconds(0.2);
    // Looked at shortly after the closing and again a second later, so a prompt that came with a
    // delay would be caught too.
    EXPECT_FALSE(tutorial->pinchZoomObject->activeSelf());
    StepSeconds(1);
    EXPECT_FALSE(tutorial->pinchZoomObject->activeSelf());
    EXPECT_TRUE(AppData::Data().AV10TutotialViewed);
}

TEST_F(TutorialTest, MarkingTheCollectablesPageSetsNoFlagButStillWritesTheFile) {
    StartMain();
    StepSeconds(0.5);
    // The start has already written the file, so it is deleted here; finding it again proves that
    // the next call wrote it.
    ASSERT_TRUE(platform::Files::Delete(dir.File("UserProgress.json")));
    tutorial->SetAVTutoialViewed(app::AVType::Collectable);
    EXPECT_TRUE(platform::Files::Exists(dir.File("UserProgress.json")));
    const AppData& d = AppData::Data();
    EXPECT_FALSE(d.AV9TutotialViewed || d.AV10TutotialViewed || d.AV11TutotialViewed);
}

TEST_F(TutorialTest, TheCurrentTutorialIsTheKidsTrailsWhileItIsShown) {
    AppData& d = AppData::Data();
    // With both tutorials marked as viewed, neither the start nor the fill of trail 2 opens one.
    // What opens below is due to ShowCurrentTutorial alone, which ignores the viewed flag.
    d.ArrowsPrompted = d.AV11TutotialViewed = d.AV9TutotialViewed = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    list->FillData(2);
    StepSeconds(0.5);
    EXPECT_FALSE(tutorial->AV11TutObj->activeSelf());
    tutorial->ShowCurrentTutorial();
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "ShowCurrentTutorial: AV11"));
    StepSeconds(1);
    EXPECT_TRUE(tutorial->AV11TutObj->activeSelf());
    EXPECT_TRUE(tutorial->AV11Toggle->isOpen);
}

TEST_F(TutorialTest, TheMenuOpensAndClosesAndItsBackgroundGoesOnlyAfterThePanel) {
    AppData& d = AppData::Data();
    d.ArrowsPrompted = d.AV9TutotialViewed = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    StepSeconds(0.5);
    EXPECT_EQ(menu->backgroundMove->progress, 0);
    Tap("MainCanvas/SideMenu/MenuButton");
    StepSeconds(1);
    EXPECT_TRUE(menu->cornerMenuOpen);
    EXPECT_EQ(menu->backgroundMove->progress, 1);
    EXPECT_EQ(menu->menuMove->progress, 1);
    EXPECT_EQ(menu->menuCloseSwitchToggle->progress, 1);
    menu->ToggleMenu();
    EXPECT_FALSE(menu->cornerMenuOpen);
    // Two frames into the closing the background must still be in place, since it waits for the
    // panel to slide out first.
    rt.StepFrames(2);
    EXPECT_EQ(menu->backgroundMove->progress, 1);
    StepSeconds(1);
    EXPECT_EQ(menu->backgroundMove->progress, 0);
    EXPECT_EQ(menu->menuMove->progress, 0);
}

// After the first visit's prompt, the main scene comes back (from the menu, the
// survey, a page) with its arrows beside the carousel, and they still turn it.
TEST_F(TutorialTest, TheCarouselsArrowsAreThereOnEveryReturn) {
    AppData& d = AppData::Data();
    // The panel trail's tutorial is marked too, because the tap on the right arrow leads to that
    // trail.
    d.ArrowsPrompted = d.AV9TutotialViewed = d.AV10TutotialViewed = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    StepSeconds(1);
    for (KToggle* arrow : {tutorial->leftArrow.get(), tutorial->rightArrow.get()}) {
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->isOpen);
        EXPECT_EQ(arrow->transform()->localScale(), platform::Vector3(1, 1, 1));
    }
    const int before = list->carousel->currentID;
    Tap("MainCanvas/Tutorials/RightArrow");
    StepSeconds(1);
    EXPECT_NE(list->carousel->currentID, before);
}

TEST_F(TutorialTest, TheHowToUsePageHidesTheKidsTabWhileItIsUp) {
    AppData& d = AppData::Data();
    d.ArrowsPrompted = d.AV11TutotialViewed = d.AV9TutotialViewed = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    // The tab's fade is open only with the map, so the view has to be switched before its hiding
    // can be seen.
    Tap("MainCanvas/Header/ViewSwitch/MapHalf");
    list->FillData(2);
    StepSeconds(1);
    ASSERT_TRUE(list->AV11SideTabFade->isOpen);
    menu->MenuIconPressed();
    StepSeconds(1);
    Tap("MainCanvas/SideMenu/Panel/Items/List/Rows/HowToUse");
    StepSeconds(1.5);
    EXPECT_FALSE(menu->cornerMenuOpen);
    EXPECT_EQ(menu->HTUcanvasGroupToggle->progress, 1);
    // Closing the menu is not enough to bring the tab back; it stays faded out until the page
    // itself is closed.
    EXPECT_FALSE(list->AV11SideTabFade->isOpen);
    Tap("MainCanvas/SideMenu/HowToUse/Content/Card/Close");
    StepSeconds(1.5);
    EXPECT_EQ(menu->HTUbackgroundMovetoggle->progress, 0);
    EXPECT_TRUE(list->AV11SideTabFade->isOpen);
}

TEST_F(TutorialTest, TheMenuIconTakesTheListsOrTheMapsColour) {
    StartMain();
    // The argument tells whether the list is shown: false takes the map's colour, true the list's.
    menu->ChangeMenuColour(false);
    EXPECT_EQ(menu->menuHamburger->color(), menu->mapMenuColourOff);
    menu->ChangeMenuColour(true);
    EXPECT_EQ(menu->menuHamburger->color(), menu->listMenuColourOff);
}

TEST_F(TutorialTest, AnIntroductionCardShowsAfterItsDelay) {
    StartMain();
    platform::GameObject* g = platform::CreateUIObject("Intro", Find("MainCanvas"))->gameObject();
    auto* card = g->AddComponent<app::IntroductionCard>();
    auto* show = g->AddComponent<KToggle>();
    auto* dash = platform::CreateUIObject("Dash", g)->gameObject()->AddComponent<platform::Image>();
    // The card is put together by hand here, so the parts it works on have to be set before
    // SetData uses them.
    card->tMainShow = show;
    card->dashImage = dash;
    // Switched off first, to show that SetData switches the card on itself.
    g->SetActive(false);
    card->SetData(platform::Color::red(), 0.5f);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(dash->color(), platform::Color::red());
    // 0.4 s is short of the delay of 0.5 s, and the further 0.2 s goes past it.
    StepSeconds(0.4);
    EXPECT_FALSE(show->isOpen);
    StepSeconds(0.2);
    EXPECT_TRUE(show->isOpen);
    card->HideCard();
    // Hiding has no delay: the toggle is closed as soon as the call returns.
    EXPECT_FALSE(show->isOpen);
}

}  // namespace screens_test
