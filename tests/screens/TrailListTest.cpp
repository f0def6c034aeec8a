/*
 * Builds the main scene in a test runtime with recorders in place of its three trail pages, and
 * checks what the trail list does on fills, taps, drags and restarts. A test first shapes the
 * saved record (Returning, or AppData and SaveData) and then calls StartMain, because the start of
 * the scene decides from that record which prompts appear. StartMain also fetches the pointers the
 * tests use, so it must run before any of them is touched. Time moves by StepSeconds and
 * StepFrames, and delays are checked by stopping just short of the moment and then just past it.
 */
#include <string>
#include <vector>

#include "RecordingPages.h"
#include "ScreensFixture.h"
#include "app/screens/SideMenuCanvas.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/screens/TapastryListCard.h"
#include "app/screens/TapestryPlectrum.h"
#include "app/screens/TutorialController.h"
#include "app/state/Pref.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/graph/KGraph.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"

namespace screens_test {

using app::AppData;
using app::AVType;
using app::TapastryListCanvas;

// The main scene with trail pages that note what they are asked.
class TrailListTest : public ScreensTest {
protected:
    // The order gives the build indices: the splash page is 0, which clearing the progress returns
    // to, and the main scene is 1, which StartMain loads.
    TrailListTest() {
        rt.SetBuildList({{"Splash", app::BuildSplashScene},
                         {"Main", [](platform::Scene& scene) {
                              // The pages are swapped while the scene is being built, before
                              // StartMain runs the first frame, so whatever the list asks of its
                              // pages at its start already reaches the recorders.
                              app::BuildMainScene(scene);
                              auto* list = Find("MainCanvas")->GetComponent<TapastryListCanvas>();
                              // All three recorders sit on one object, and StartMain tells them
                              // apart by component type.
                              platform::GameObject* pages = platform::GameObject::Create("TestPages");
                              list->_AV9Canvas = pages->AddComponent<RecordingAudioPage>();
                              list->_AV10Canvas = pages->AddComponent<RecordingPanelPage>();
                              list->_AV11Canvas = pages->AddComponent<RecordingKidsPage>();
                          }}});
    }

    // Loads the main scene and runs its first frame (the start of its components).
    void StartMain() {
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(rt.LoadSceneNow(1));
        rt.StepFrames(1);
        // Each load builds new objects, so these pointers hold until the next load and a test that
        // loads again has to fetch them again through here.
        list = Find("MainCanvas")->GetComponent<TapastryListCanvas>();
        ASSERT_NE(list, nullptr);
        tutorial = list->tutorialController.get();
        audio = Find("TestPages")->GetComponent<RecordingAudioPage>();
        panel = Find("TestPages")->GetComponent<RecordingPanelPage>();
        kids = Find("TestPages")->GetComponent<RecordingKidsPage>();
    }
    // A visitor who has been here before: the prompts and tutorials are done.
    static void Returning() {
        // This leaves firstRun alone, so the first StartMain after it still makes the unlock
        // lists. It must be called before StartMain to keep the prompts away.
        AppData& d = AppData::Data();
        d.ArrowsPrompted = d.PinchZoomPrompted = true;
        d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = true;
        ASSERT_TRUE(AppData::SaveData());
    }
    // The cards of the list in their order on screen, active ones only.
    std::vector<app::TapastryListCard*> Cards() const {
        std::vector<app::TapastryListCard*> out;
        for (auto& child : list->contentPos->gameObject()->children())
            if (child->activeSelf())
                if (auto* c = child->GetComponent<app::TapastryListCard>()) out.push_back(c);
        // The raw pointers let a test compare two calls and see whether the same cards are still
        // in use, in the same order.
        return out;
    }
    // Counts the pins that are switched on, whereas the size of tapestryPlectrumList counts
    // entries whatever their state.
    int ActivePins() const {
        int n = 0;
        for (auto& r : list->tapestryPlectrumList)
            if (r && r->gameObject()->activeSelf()) ++n;
        return n;
    }
    std::string Shown() const { return list->carouselText->text(); }

    TapastryListCanvas* list = nullptr;
    app::TutorialController* tutorial = nullptr;
    RecordingAudioPage* audio = nullptr;
    RecordingPanelPage* panel = nullptr;
    RecordingKidsPage* kids = nullptr;
};

// Returning is not called, so the record has its defaults and the whole first-run path is taken.
TEST_F(TrailListTest, AFreshInstallMakesTheUnlockListsShowsTheAudioTrailAndPromptsTheArrowsAfterTwoSeconds) {
    StartMain();
    const AppData& d = AppData::Data();
    EXPECT_FALSE(d.firstRunFlags.firstRun);
    EXPECT_EQ(d.av9Unlockables.data.size(), 10u);
    EXPECT_EQ(d.av10Unlockables.data.size(), 24u);
    EXPECT_EQ(d.av11Unlockables.data.size(), 8u);
    ASSERT_TRUE(d.selectedAV9Audio && d.selectedAV11Panel);
    EXPECT_EQ(d.selectedAV9Audio->id, 0);
    // Saved at the start, before the prompt plays.
    EXPECT_NE(ProgressFile().find("\"ArrowsPrompted\":true"), std::string::npos);
    EXPECT_NE(ProgressFile().find("\"firstRun\":false"), std::string::npos);
    EXPECT_EQ(Shown(), "Audio Trail");
    EXPECT_EQ(list->ListTextTitle->text(), "Audio Trail");
    EXPECT_EQ(list->ListText->text(), list->_AV9Data.trailSummary);
    EXPECT_EQ(Cards().size(), 10u);
    EXPECT_EQ(ActivePins(), 10);
    // The audio trail's tutorial waits for the next fill: the arrows had not been prompted yet.
    EXPECT_FALSE(tutorial->AV9TutObj->activeSelf());
    // Everything is blocked until the prompt is over.
    EXPECT_EQ(tutorial->backgroundToggle->progress, 1);

    KToggle* cover = tutorial->arrowCoverFadeToggle.get();
    // 1.85 s stops short of the two-second delay, and 1.85 + 0.3 = 2.15 s is past it; the margins
    // leave room for the frame steps.
    StepSeconds(1.85);
    EXPECT_FALSE(cover->isOpen);
    StepSeconds(0.3);
    EXPECT_TRUE(cover->isOpen);
    StepSeconds(3);
    EXPECT_FALSE(cover->gameObject()->activeSelf());
    EXPECT_EQ(tutorial->backgroundToggle->progress, 0);
    EXPECT_TRUE(tutorial->leftArrow->isOpen);
    EXPECT_TRUE(tutorial->rightArrow->isOpen);

    // The next fill of the audio trail shows its tutorial.
    list->FillData(1);
    // The detour over trail 1 is needed, since filling the trail already shown does nothing and
    // its tutorial would not come up.
    list->FillData(0);
    StepSeconds(1);
    EXPECT_TRUE(tutorial->AV9TutObj->activeSelf());
    EXPECT_TRUE(tutorial->AV9Toggle->isOpen);
}

TEST_F(TrailListTest, ALaterStartHidesTheArrowsAtOnceAndShowsTheTutorialNotYetSeen) {
    // Only the arrows flag is set: the audio trail's tutorial is still unseen, so the fill at the
    // start may show it straight away.
    AppData::Data().ArrowsPrompted = true;
    ASSERT_TRUE(AppData::SaveData());
    StartMain();
    EXPECT_FALSE(tutorial->arrowCoverFadeToggle->gameObject()->activeSelf());
    EXPECT_EQ(tutorial->arrowContainerToggle->progress, 0);
    StepSeconds(1);
    EXPECT_TRUE(tutorial->AV9TutObj->activeSelf());
    EXPECT_TRUE(tutorial->AV9Toggle->isOpen);
    // The pinch prompt's object is there while the prompt has not run.
    EXPECT_TRUE(tutorial->pinchZoomObject->activeSelf());
}

// Coming back to the main scene in the same run (after a camera scene): the
// carousel snaps to the trail last shown, its emblem in the middle, without
// filling the trail a second time.
TEST_F(TrailListTest, ALaterStartSnapsTheCarouselToTheTrailLastShown) {
    Returning();
    for (int trail : {2, 1}) {
        SCOPED_TRACE(trail);
        // The selected trail is static and survives the load, which is how the new scene knows
        // where to put the carousel.
        TapastryListCanvas::currentlySelectedTrail = trail;
        StartMain();
        int selections = 0;
        // The listener is added after the first frame, so it counts selections raised while the
        // carousel should be at rest; a glide or a second fill would show up here.
        list->carousel->OnItemSelected.AddListener([&](int) { ++selections; });
        StepSeconds(0.5);
        EXPECT_EQ(TapastryListCanvas::currentlySelectedTrail, trail);
        // The carousel has more places than there are trails, so the trail is the remainder: cards
        // 1 and 4 both stand for the panel trail.
        EXPECT_EQ(list->carousel->NearestCard() % 3, trail);
        EXPECT_NEAR(list->carousel->PlaceOf(list->carousel->NearestCard()), list->carousel->lockPosition, 1e-4f)
            << "the trail's emblem stands in the middle";
        EXPECT_FALSE(list->carousel->isSettling()) << "a snap, not a glide";
        EXPECT_EQ(selections, 0);
        EXPECT_EQ(Shown(), trail == 2 ? "Kids' Trail" : "Panel Trail");
    }
}

TEST_F(TrailListTest, EveryCarouselIndexShowsItsTrailModuloThree) {
    Returning();
    StartMain();
    struct Case {
        int index;
        const char* name;
        size_t panels;
    };
    // Neighbouring cases never share a trail (the indices 4, 2, 3, 5, 1, 0 give trails 1, 2, 0, 2,
    // 1, 0). A repeat would be skipped by FillData and prove nothing.
    const Case cases[] = {{4, "Panel Trail", 24}, {2, "Kids' Trail", 8}, {3, "Audio Trail", 10},
                          {5, "Kids' Trail", 8},  {1, "Panel Trail", 24}, {0, "Audio Trail", 10}};
    for (const Case& c : cases) {
        list->FillData(c.index);
        rt.StepFrames(1);
        EXPECT_EQ(Shown(), c.name) << c.index;
        EXPECT_EQ(TapastryListCanvas::currentlySelectedTrail, c.index % 3) << c.index;
        EXPECT_EQ(Cards().size(), c.panels) << c.index;
        EXPECT_EQ(list->tapestryPlectrumList.size(), c.panels) << c.index;
    }
}

TEST_F(TrailListTest, FillingTheTrailAlreadyShownDoesNothing) {
    Returning();
    StartMain();
    // By the step of 0.05 s the tenth card opens after 0.05 x 11 = 0.55 s, so all ten have
    // finished their animation by now.
    StepSeconds(1.5);
    std::vector<app::TapastryListCard*> before = Cards();
    ASSERT_EQ(before.size(), 10u);
    for (auto* c : before) ASSERT_EQ(c->tMainShow->progress, 1);
    list->FillData(0);
    // Index 3 is the audio trail too (3 % 3 = 0), so the comparison has to be made on the trail
    // and not on the raw index.
    list->FillData(3);
    rt.StepFrames(1);
    // The same cards in the same order, still fully shown: a refill would have started their
    // animations again.
    EXPECT_EQ(Cards(), before);
    for (auto* c : before) {
        EXPECT_EQ(c->tMainShow->progress, 1);
        EXPECT_FALSE(c->tMainShow->isRunning());
    }
}

TEST_F(TrailListTest, ANegativeIndexClearsTheCardsAndPinsAndShowsNoTrail) {
    Returning();
    StartMain();
    StepSeconds(1);
    list->FillData(-1);
    EXPECT_TRUE(Cards().empty());
    // The cards are gone at once, but the pins are given a second before the pool is checked for
    // any still in use.
    StepSeconds(1);
    EXPECT_EQ(list->pref->plectrumPool.GetActiveCount(), 0);
    // The carousel keeps the name it had, because a negative index empties the list without
    // choosing another trail.
    EXPECT_EQ(Shown(), "Audio Trail");
}

TEST_F(TrailListTest, CardsAndPinsAppearOneAfterAnotherAtTheStep) {
    Returning();
    StartMain();
    list->FillData(1);
    std::vector<app::TapastryListCard*> cards = Cards();
    ASSERT_EQ(cards.size(), 24u);
    app::TapestryPlectrum* firstPin = list->tapestryPlectrumList.front().get();
    app::TapestryPlectrum* lastPin = list->tapestryPlectrumList.back().get();
    // The first after 0.05 x 2 s, the last (the 24th) after 0.05 x 25 s.
    StepSeconds(0.07);
    EXPECT_FALSE(cards.front()->tMainShow->isOpen);
    EXPECT_FALSE(firstPin->tMainShow->isOpen);
    // 0.07 + 0.06 = 0.13 s lies between the first card's 0.10 s and the second's 0.15 s, so
    // exactly one card and one pin may be open.
    StepSeconds(0.06);
    EXPECT_TRUE(cards.front()->tMainShow->isOpen);
    EXPECT_TRUE(firstPin->tMainShow->isOpen);
    EXPECT_FALSE(cards[1]->tMainShow->isOpen);
    // This brings the total to 1.2 s, just before the last card's 1.25 s; the next step of 0.1 s
    // goes past it.
    StepSeconds(1.2 - 0.13);
    EXPECT_FALSE(cards.back()->tMainShow->isOpen);
    EXPECT_FALSE(lastPin->tMainShow->isOpen);
    StepSeconds(0.1);
    EXPECT_TRUE(cards.back()->tMainShow->isOpen);
    EXPECT_TRUE(lastPin->tMainShow->isOpen);
}

TEST_F(TrailListTest, CardsShowTheirPanelPinsStandAtTheirNodes) {
    Returning();
    StartMain();
    StepSeconds(1.5);
    std::vector<app::TapastryListCard*> cards = Cards();
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_EQ(cards[2]->cardTitle->text(), list->_AV9Data.tapestryData.data[2]->title);
    // The label is the panel's id padded to two digits, not its place in the list: the third audio
    // panel has id 6.
    EXPECT_EQ(cards[2]->cardInfo->text(), "06");
    EXPECT_NE(cards[2]->cardImage->sprite(), nullptr);
    const platform::Color dash = cards[2]->dashImage->color();
    // The dash takes the trail's colour but is mostly transparent, so the alpha is checked apart
    // from the colour.
    EXPECT_NEAR(dash.a, 0.3f, 1e-4);
    EXPECT_NEAR(dash.b, list->AV9Colour.b, 1e-4);

    app::TapestryPlectrum* pin = list->tapestryPlectrumList[2].get();
    // The pin, its tag and its card name the panel alike.
    EXPECT_EQ(pin->plectrumText->text(), "06");
    EXPECT_EQ(pin->panelNumberText->text(), "PANEL 06");
    const platform::Vector3 node = list->pref->kGraphAV9->graph.GetNode(2);
    // Node and pin are compared in local coordinates, by distance, to allow for rounding.
    EXPECT_NEAR((pin->transform()->localPosition() - node).magnitude(), 0, 1e-4);
    EXPECT_EQ(pin->plectrumImage->color(), list->AV9Colour);
    EXPECT_EQ(pin->plectrumCircle->color(), list->AV9ColourDark);
}

// A panel whose kGraphIndex is no node of the trail's graph gets no pin on
// the map (none at the origin or anywhere else); its card and the other pins stay.
TEST_F(TrailListTest, APinWithoutANodeIsNotOnTheMap) {
    Returning();
    StartMain();
    // The change is made in the list's own data and is read when the pins are next made, hence the
    // fills of trail 1 and then 0 below.
    list->_AV9Data.tapestryData.data[2]->kGraphIndex = 99;
    list->FillData(1);
    list->FillData(0);
    StepSeconds(1.5);
    EXPECT_EQ(Cards().size(), 10u);
    // Nine pins, each its own panel's: none for panel 6 (the third), none listed twice.
    ASSERT_EQ(list->tapestryPlectrumList.size(), 9u);
    // The set shows that the nine entries are nine different pins; a pin listed twice would still
    // give a list of nine.
    std::set<app::TapestryPlectrum*> distinct;
    for (auto& ref : list->tapestryPlectrumList) {
        app::TapestryPlectrum* pin = ref.get();
        ASSERT_NE(pin, nullptr);
        distinct.insert(pin);
        EXPECT_TRUE(pin->gameObject()->activeInHierarchy());
        EXPECT_NE(pin->panelNumberText->text(), "PANEL 06");
    }
    EXPECT_EQ(distinct.size(), 9u);
    EXPECT_EQ(ActivePins(), 9);
    // The panel is not dropped silently: the log names the index that has no node.
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "kGraphIndex 99"));
}

TEST_F(TrailListTest, OpeningAnAudioPanelTwiceCountsOneVisit) {
    Returning();
    StartMain();
    StepSeconds(1.5);
    // A tap on the third card opens its panel.
    Tap(Cards()[2]->gameObject());
    // The page is filled by panel id (6), while the card was picked by its place (2).
    EXPECT_TRUE(audio->log.Has("setData 6"));
    EXPECT_TRUE(audio->log.Has("Show"));
    // Calls the card's click handler directly, which opens the same panel a second time without
    // another tap.
    list->AV9CardClicked(list->_AV9Data.tapestryData.data[2]);
    const AppData& d = AppData::Data();
    // The number counts panels visited for the first time, not openings, so it stays at 1.
    EXPECT_EQ(d.av9VisitedNumber, 1);
    ASSERT_NE(d.av9Unlockables.GetUnlockable(6), nullptr);
    EXPECT_TRUE(d.av9Unlockables.GetUnlockable(6)->isUnlocked);
    EXPECT_NE(ProgressFile().find("\"av9VisitedNumber\":1"), std::string::npos);
}

TEST_F(TrailListTest, OpeningPanelAndKidsPanelsFillsTheirPages) {
    Returning();
    StartMain();
    list->FillData(1);
    StepSeconds(2);
    Tap(Cards()[1]->gameObject());
    EXPECT_TRUE(panel->log.Has("setData 1"));
    EXPECT_TRUE(panel->log.Has("Show"));
    list->FillData(2);
    StepSeconds(1.5);
    // The start has already filled the collectables once, and the comparison below is with the
    // exact list of calls, so the earlier ones are cleared.
    kids->log.calls.clear();
    Tap(Cards()[1]->gameObject());
    // The order matters as well: the panel's data and the collectables are in place before the
    // splash is shown.
    EXPECT_EQ(kids->log.calls, (std::vector<std::string>{"Setdata 4", "FillCollectableList 8", "ShowSplash"}));
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 0);
}

TEST_F(TrailListTest, TheReturnPageReopensAfterAFifthOfASecond) {
    struct Case {
        AVType page;
        std::string fill;
        std::string show;
    };
    const Case cases[] = {{AVType::AV9, "setData 8", "QuickShow"},
                          {AVType::AV11, "Setdata 7", "QuickShowSplash"},
                          {AVType::Collectable, "", "QuickShowCollectable"},
                          {AVType::NULL_, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        Returning();
        StartMain();  // the first start makes the lists and panels
        AppData& d = AppData::Data();
        d.selectedAV9Audio = list->_AV9Data.tapestryData.data[4];   // panel 8
        d.selectedAV11Panel = list->_AV11Data.tapestryData.data[2];  // panel 7
        d.retutnFromPage = c.page;
        ASSERT_TRUE(AppData::SaveData());
        // Drops the record held in memory, so the second start has to take the page and the panels
        // from the file just saved.
        app::Data_Controller::ResetForTests();
        StartMain();
        // Taken after the second StartMain, because that load made new recorders.
        PageCalls& log = c.page == AVType::AV9 ? audio->log : kids->log;
        // The page gets its data at the start itself; only the showing waits for the 0.2 s.
        if (!c.fill.empty()) {
            EXPECT_TRUE(log.Has(c.fill));
        }
        StepSeconds(0.1);
        if (!c.show.empty()) {
            EXPECT_FALSE(log.Has(c.show));
        }
        // 0.1 + 0.15 = 0.25 s, just past the fifth of a second.
        StepSeconds(0.15);
        if (!c.show.empty()) {
            EXPECT_TRUE(log.Has(c.show));
        }
        if (c.page == AVType::NULL_) {
            EXPECT_TRUE(audio->log.calls.empty());
            // With no page to return to, the only call is the filling of the collectables that
            // belongs to the start.
            EXPECT_EQ(kids->log.calls, std::vector<std::string>{"FillCollectableList 8"});
        }
        // Not reset here: the splash page does that.
        EXPECT_EQ(AppData::Data().retutnFromPage, c.page);
    }
}

TEST_F(TrailListTest, PanelNumbersFollowTheMapCameraAlsoOnTheNextTrailsPins) {
    Returning();
    StartMain();
    StepSeconds(1);
    list->ShowPanelNumbers(true);
    for (auto& p : list->tapestryPlectrumList) EXPECT_TRUE(p->panelNumberToggle->isOpen);
    // No second ShowPanelNumbers call follows: the pins of the new trail have to pick up the
    // setting already made.
    list->FillData(1);
    StepSeconds(1.5);
    for (auto& p : list->tapestryPlectrumList) EXPECT_EQ(p->panelNumberToggle->progress, 1);
    list->ShowPanelNumbers(false);
    StepSeconds(0.5);
    for (auto& p : list->tapestryPlectrumList) EXPECT_EQ(p->panelNumberToggle->progress, 0);
}

TEST_F(TrailListTest, SwipingTheCarouselGoesFromTrailToTrailAndIndexFourIsThePanelTrail) {
    Returning();
    StartMain();
    StepSeconds(0.5);
    const float y = 1920 - 252;
    const char* expected[] = {"Panel Trail", "Kids' Trail", "Audio Trail", "Panel Trail"};
    const size_t panels[] = {24, 8, 10, 24};
    for (int i = 0; i < 4; ++i) {
        // A drag to the left of 360 units moves the carousel on by one card.
        Drag({720, y}, {360, y}, 12);
        StepSeconds(0.5);
        EXPECT_EQ(Shown(), expected[i]) << i;
        EXPECT_EQ(Cards().size(), panels[i]) << i;
    }
    // The carousel's index runs on past the third card instead of wrapping: four swipes from 0
    // give 4, and 4 % 3 = 1 is the panel trail.
    EXPECT_EQ(list->carousel->currentID, 4);
    EXPECT_EQ(TapastryListCanvas::currentlySelectedTrail, 1);
    // And back the other way.
    Drag({360, y}, {720, y}, 12);
    // One card back from 4 is 3, which is the audio trail again.
    StepSeconds(0.5);
    EXPECT_EQ(Shown(), "Audio Trail");
}

TEST_F(TrailListTest, TheSwitchTogglesListAndMapAndTheKidsTabGoesWithTheMap) {
    Returning();
    StartMain();
    StepSeconds(0.5);
    app::SideMenuCanvas* menu = list->sideMenu.get();
    ASSERT_TRUE(list->radioButton->IsSelected());
    Tap("MainCanvas/Header/ViewSwitch/MapHalf");
    StepSeconds(0.6);
    EXPECT_FALSE(list->radioButton->IsSelected());
    // The side panel's progress tells the view: 1 with the list, 0 with the map.
    EXPECT_EQ(list->moveSidePanel->progress, 0);
    EXPECT_EQ(menu->menuHamburger->color(), menu->mapMenuColourOff);
    // Two toggles decide together whether the kids' tab is seen. This one follows the view and
    // opens with the map on any trail; AV11SideTab follows the trail.
    EXPECT_TRUE(list->AV11SideTabFade->isOpen);
    // The kids' trail in the map view: its tab slides in.
    list->FillData(2);
    StepSeconds(0.6);
    EXPECT_TRUE(list->AV11SideTab->gameObject()->activeSelf());
    EXPECT_EQ(list->AV11SideTab->progress, 1);
    // The tap reaches the tab only now that both toggles have it in place, and it opens the
    // collectables rather than the splash.
    Tap("MainCanvas/KidsTab/Tab/Face");
    EXPECT_TRUE(kids->log.Has("ShowCollectable"));
    Tap("MainCanvas/Header/ViewSwitch/ListHalf");
    StepSeconds(0.6);
    EXPECT_TRUE(list->radioButton->IsSelected());
    EXPECT_EQ(list->moveSidePanel->progress, 1);
    EXPECT_EQ(menu->menuHamburger->color(), menu->listMenuColourOff);
    EXPECT_EQ(list->AV11SideTabFade->progress, 0);
    // Leaving the kids' trail takes the tab away.
    list->FillData(0);
    StepSeconds(0.6);
    EXPECT_FALSE(list->AV11SideTab->gameObject()->activeSelf());
}

// With a mouse: each half of the switch picks its own view, so a click on the
// view already shown changes nothing.
TEST_F(TrailListTest, AClickOnTheHalfAlreadyShownChangesNothing) {
    Returning();
    StartMain();
    StepSeconds(0.5);
    struct Step {
        const char* half;
        bool listShown;
    };
    // The first step already clicks the half in view, and each half is then clicked twice in a
    // row; a switch that merely flipped would fail at the first step.
    for (const Step& step : {Step{"ListHalf", true}, Step{"MapHalf", false}, Step{"MapHalf", false},
                             Step{"ListHalf", true}, Step{"ListHalf", true}}) {
        Tap(std::string("MainCanvas/Header/ViewSwitch/") + step.half);
        StepSeconds(0.6);
        EXPECT_EQ(list->radioButton->IsSelected(), step.listShown) << step.half;
        EXPECT_EQ(list->moveSidePanel->progress, step.listShown ? 1.0f : 0.0f) << step.half;
    }
}

// The arrows beside the carousel (a first visit) move it one trail each way.
TEST_F(TrailListTest, TheArrowsBesideTheCarouselMoveItOneTrail) {
    StartMain();
    StepSeconds(3);  // the arrows prompt has come
    ASSERT_EQ(Shown(), "Audio Trail");
    struct Step {
        const char* arrow;
        const char* shown;
    };
    // Three steps to the right go all the way round to the audio trail, and two to the left go
    // back over the same join to the panel trail.
    for (const Step& step : {Step{"RightArrow", "Panel Trail"}, Step{"RightArrow", "Kids' Trail"},
                             Step{"RightArrow", "Audio Trail"}, Step{"LeftArrow", "Kids' Trail"},
                             Step{"LeftArrow", "Panel Trail"}}) {
        Tap(std::string("MainCanvas/Tutorials/") + step.arrow);
        StepSeconds(0.6);
        EXPECT_EQ(Shown(), step.shown) << step.arrow;
    }
}

TEST_F(TrailListTest, ClearingProgressGoesBackToTheSplashPageWithANewRecord) {
    Returning();
    StartMain();
    // One visit and another trail are set up first, so that the zero count and the return to trail
    // 0 below can only come from the clearing.
    list->AV9CardClicked(list->_AV9Data.tapestryData.data[1]);
    list->FillData(2);
    StepSeconds(0.5);
    list->ClearAppData();
    // The file is read before any time is stepped: the cleared record is written at once, while
    // the change of page takes a moment.
    EXPECT_NE(ProgressFile().find("\"firstRun\":true"), std::string::npos);
    EXPECT_NE(ProgressFile().find("\"av9VisitedNumber\":0"), std::string::npos);
    StepSeconds(1.5);
    // The list and its recorders belong to the scene just left, so only the static trail and the
    // record are looked at until StartMain runs again.
    EXPECT_EQ(platform::SceneManager::GetActiveScene().buildIndex(), 0);
    // The carousel went back to the first trail before the page changed.
    EXPECT_EQ(TapastryListCanvas::currentlySelectedTrail, 0);
    // The next start of the main scene makes the lists again.
    StartMain();
    EXPECT_FALSE(AppData::Data().firstRunFlags.firstRun);
    EXPECT_EQ(AppData::Data().av9Unlockables.data.size(), 10u);
    // The new start marks the arrows as prompted, but the audio trail's tutorial has not been
    // closed since the clearing. Both flags together would mean that the old record had survived.
    EXPECT_FALSE(AppData::Data().ArrowsPrompted && AppData::Data().AV9TutotialViewed);
}

}  // namespace screens_test
