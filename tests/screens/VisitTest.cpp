#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GuideProgram.h"
#include "feedback/SurveyScript.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/TrailData.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/Texture.h"

namespace {

// Visits through the guide program itself, headless on the fixed clock, each
// from a fresh install; the progress file is read afterwards.
class VisitTest : public testing_support::GuideProgramTest {
protected:
    // The screenshot folder is wrapped in single quotes, so it may hold spaces but no single
    // quote. The flags are appended as they come, which leaves quoting to the caller, as the tour
    // does for its camera folder. An empty shots leaves the option out altogether.
    int Run(const std::string& script, const std::string& shots = "", const std::string& flags = "") {
        return RunGuide(script, (shots.empty() ? "" : "--screenshots '" + shots + "' ") + flags);
    }
    // Changes the progress file a first visit left, as a later visit finds it.
    void Prepare(const std::function<void(app::AppData&)>& change) {
        // This works on the app state inside the test process, not in the program, so it must
        // point at the same data folder that the program writes and Progress() reads.
        platform::Application::SetPersistentDataPath(dir.File("data"));
        // Resetting before and after keeps one call's state from reaching the next. The return
        // page test depends on this: it calls Prepare() three times, each after a new run of the
        // program on the same file.
        app::Data_Controller::ResetForTests();
        change(app::AppData::Data());
        // ASSERT needs a function returning void. A failure leaves Prepare() only; the calling
        // test goes on, already marked as failed.
        ASSERT_TRUE(app::AppData::SaveData());
        app::Data_Controller::ResetForTests();
    }
    // Reads the trail from the source tree's content, so the ids, titles and selections put into
    // the progress are ones that the content defines. A file that cannot be read as T fails the
    // test and gives a default T, so callers check the size or index with at() before using an
    // entry.
    template <class T> static T Trail(const std::string& name) {
        auto text = platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Trails/" + name + ".json");
        auto trail = platform::Json::FromJson<T>(text.value_or(""));
        EXPECT_TRUE(trail) << name;
        return trail.value_or(T{});
    }
    // Both text and doc are members because they are needed after the return: tests walk the node
    // and print text when a check fails. A further call parses into the same doc, so finish with
    // the old node first.
    platform::Json::Node Progress() {
        std::string error;
        text = platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("");
        EXPECT_TRUE(doc.Parse(text, &error)) << error;
        return doc.root();
    }
    // A missing field counts as otherwise. The checks pass the opposite of what they expect, for
    // instance true inside EXPECT_FALSE, so a field that was never written fails the test instead
    // of slipping through.
    static bool Bool(const platform::Json::Node& n, bool otherwise) { return n.exists() ? n.AsBool() : otherwise; }
    // Each true adds 1 to the sum; an entry without isUnlocked counts as locked.
    static int Unlocked(const platform::Json::Node& list) {
        int n = 0;
        for (size_t i = 0; i < list["data"].size(); ++i) n += Bool(list["data"][i]["isUnlocked"], false);
        return n;
    }

    std::string text;
    platform::Json::Document doc;
};

// Opens almost every script. The last wait leaves time for the main scene to come up, since the
// lines that follow address objects under MainCanvas. As a plain char pointer it has to be wrapped
// in std::string before + can join it to another literal.
const char* kStart =
    "wait 0.5\n"
    "tap SplashCanvas/StartButton\n"
    "wait 1.2\n";
// Swipes the carousel one trail to the right.
const char* kSwipe = "drag 760 1668 380 1668 0.3\nwait 1.2\n";
// A card opens its trail's page over the list; these leave it again.
const char* kBackAV9 = "tap TrailPagesCanvas/AV9Canvas/Background/Back\nwait 1\n";
const char* kBackAV10 = "tap TrailPagesCanvas/AV10Canvas/Background/Back\nwait 1\n";
// The AV11 canvas has two Back buttons, this one under Splash and another under Collectables, so
// the full path matters.
const char* kBackAV11 = "tap TrailPagesCanvas/AV11Canvas/Splash/Background/Back\nwait 1\n";

// The arrow cover is up on arrival and gone four seconds later, while the audio trail's own
// tutorial stays away until the carousel comes round to it again. Scripts that go on to use the
// list mostly put the same four second wait after kStart.
TEST_F(VisitTest, AFreshInstallGoesThroughTheSplashToTheAudioTrailAndPromptsTheArrowsOnce) {
    EXPECT_EQ(Run(std::string(kStart) +
                  "expect MainCanvas/Header/TrailName active\n"
                  "expect MainCanvas/Tutorials/ArrowCover active\n"
                  "expect MainCanvas/Tutorials/Background/AV9Tutorial inactive\n"
                  "wait 4\n"
                  "expect MainCanvas/Tutorials/ArrowCover inactive\n"
                  "quit\n"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_FALSE(Bool(p["firstRunFlags"]["firstRun"], true)) << text;
    EXPECT_TRUE(Bool(p["ArrowsPrompted"], false)) << text;
    EXPECT_FALSE(Bool(p["PinchZoomPrompted"], true)) << text;
    // The first visit already fills the three lists, before any card has been opened. Starting
    // again from the menu empties the first of them to 0 entries, which a later test checks.
    EXPECT_EQ(p["av9Unlockables"]["data"].size(), 10u);
    EXPECT_EQ(p["av10Unlockables"]["data"].size(), 24u);
    EXPECT_EQ(p["av11Unlockables"]["data"].size(), 8u);
    // The fallback differs from the expected value, -1 where 0 is wanted and 0 where -1 is wanted,
    // so a missing number cannot pass as the right one.
    EXPECT_EQ(p["selectedAV9Audio"]["id"].AsIntegral().value_or(-1), 0);
    EXPECT_EQ(p["retutnFromPage"].AsIntegral().value_or(0), -1);
}

// The carousel starts on the audio trail, so the four swipes bring the panel, kids', audio and
// panel trails in turn. Each tutorial must be closed before the card beneath it is tapped. The
// pinch prompt follows the first tutorial closed and must not return after the second.
TEST_F(VisitTest, SwipingToEveryTrailShowsItsTutorialOnceAndOpeningCardsCountsAudioVisits) {
    const std::string card = "MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)";
    EXPECT_EQ(Run(std::string(kStart) + "wait 4\n" +
                  // The panel trail, its tutorial, then the pinch prompt after the first tutorial closed.
                  kSwipe + "expect MainCanvas/Tutorials/Background/AV10Tutorial active\n" +
                  "tap MainCanvas/Tutorials/Background/AV10Tutorial/Card/Close\nwait 1\n" +
                  "expect MainCanvas/Tutorials/PinchPrompt active\n" + "wait 2.5\n" +
                  "expect MainCanvas/Tutorials/PinchPrompt inactive\n" + "tap " + card + "\nwait 1\n" +
                  "expect TrailPagesCanvas/AV10Canvas/Background/Back active\n" + kBackAV10 +
                  // The kids' trail.
                  kSwipe + "expect MainCanvas/Tutorials/Background/AV11Tutorial active\n" +
                  "tap MainCanvas/Tutorials/Background/AV11Tutorial/Card/Close\nwait 1\n" +
                  "expect MainCanvas/Tutorials/PinchPrompt inactive\n" + "tap " + card + "\nwait 1\n" +
                  "expect TrailPagesCanvas/AV11Canvas/Splash/Background active\n" + kBackAV11 +
                  // Round to the audio trail (carousel card 3), whose first card is opened twice.
                  kSwipe + "expect MainCanvas/Tutorials/Background/AV9Tutorial active\n" +
                  "tap MainCanvas/Tutorials/Background/AV9Tutorial/Card/Close\nwait 1\n" + "tap " + card +
                  "\nwait 1\n" + kBackAV9 + "tap " + card + "\nwait 1\n" + kBackAV9 +
                  // Card 4 is the panel trail again: no tutorial this time.
                  kSwipe + "expect MainCanvas/Tutorials/Background/AV10Tutorial inactive\n" + "quit\n"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(Bool(p["AV9TutotialViewed"], false)) << text;
    EXPECT_TRUE(Bool(p["AV10TutotialViewed"], false)) << text;
    EXPECT_TRUE(Bool(p["AV11TutotialViewed"], false)) << text;
    EXPECT_TRUE(Bool(p["PinchZoomPrompted"], false)) << text;
    // The first audio card was opened twice, yet the count is 1 and one entry is unlocked: opening
    // the same card again adds nothing.
    EXPECT_EQ(p["av9VisitedNumber"].AsIntegral().value_or(-1), 1) << text;
    EXPECT_EQ(Unlocked(p["av9Unlockables"]), 1) << text;
    EXPECT_TRUE(Bool(p["av9Unlockables"]["data"][0]["isUnlocked"], false)) << text;
    // Opening and leaving the kids' page is not enough to unlock one of its entries or to raise
    // its count.
    EXPECT_EQ(Unlocked(p["av11Unlockables"]), 0) << text;
    EXPECT_EQ(p["av11VisitedNumber"].AsIntegral().value_or(-1), 0) << text;
}

TEST_F(VisitTest, TheMapSwitchesInAndOutAndAPinchGoesPastThePanelNumbersAndBack) {
    // Both tutorials are closed on the way, as each opens over the controls the first time its
    // trail is reached. The second pinch swaps the first one's 300 and 900, so the map is zoomed
    // one way and then back before it is dragged.
    EXPECT_EQ(Run(std::string(kStart) + "wait 4\n" + kSwipe +
                  "tap MainCanvas/Tutorials/Background/AV10Tutorial/Card/Close\nwait 1\n" + kSwipe +
                  "tap MainCanvas/Tutorials/Background/AV11Tutorial/Card/Close\nwait 3\n"
                  "tap MainCanvas/Header/ViewSwitch/MapHalf\nwait 1\n"
                  // The kids' trail's tab is there with the map.
                  "expect MainCanvas/KidsTab/Tab active\n"
                  "pinch 540 700 300 900 0.6\nwait 1\n"
                  "pinch 540 700 900 300 0.6\nwait 1\n"
                  "drag 900 700 200 700 0.5\nwait 0.5\n"
                  "tap MainCanvas/Header/ViewSwitch/ListHalf\nwait 1\n"
                  "expect MainCanvas/ListPanel active\n"
                  "quit\n"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(Bool(p["AV11TutotialViewed"], false)) << text;
    // Looking at the map and its kids' tab is not a visit, so the count has to stay at 0.
    EXPECT_EQ(p["av11VisitedNumber"].AsIntegral().value_or(-1), 0) << text;
}

TEST_F(VisitTest, StartingAgainFromTheMenuAsksFirstThenClearsTheProgressAndReturnsToTheSplashPage) {
    const std::string prompt = "MainCanvas/SideMenu/StartAgainPrompt";
    const std::string shots = std::string(QM_BINARY_DIR) + "/test-output/visit-start-again";
    EXPECT_EQ(Run(std::string(kStart) + "wait 4\n" + "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\n" +
                      "wait 1\n" + kBackAV9 +
                      "tap MainCanvas/SideMenu/MenuButton\nwait 1\n"
                      // One tap only asks; keeping the progress closes the prompt and clears nothing.
                      "tap MainCanvas/SideMenu/Panel/Items/List/Rows/StartAgain\nwait 1\n"
                      "screenshot start_again_prompt\n"
                      "expect " + prompt + " active\n"
                      "tap " + prompt + "/Card/Cancel\nwait 1\n"
                      "expect " + prompt + " inactive\n"
                      "expect MainCanvas/SideMenu/Panel/Items/List/Rows/StartAgain active\n"
                      "screenshot start_again_kept\n"
                      "tap MainCanvas/SideMenu/Panel/Items/List/Rows/StartAgain\nwait 1\n"
                      "tap " + prompt + "/Card/Confirm\nwait 1.5\n"
                      "expect SplashCanvas/StartButton active\n"
                      "quit\n",
                  shots),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(Bool(p["firstRunFlags"]["firstRun"], false)) << text;
    EXPECT_FALSE(Bool(p["ArrowsPrompted"], true)) << text;
    EXPECT_EQ(p["av9VisitedNumber"].AsIntegral().value_or(-1), 0) << text;
    EXPECT_EQ(p["av9Unlockables"]["data"].size(), 0u) << text;
    // The prompt dims the screen around a white card; once kept, the menu is back undimmed.
    auto asked = platform::Texture2D::LoadFromFile(shots + "/start_again_prompt.png");
    auto kept = platform::Texture2D::LoadFromFile(shots + "/start_again_kept.png");
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(kept, nullptr);
    const int w = asked->width(), h = asked->height();
    auto luma = [](const platform::Color32& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(luma(asked->GetPixel32(w / 2, h / 2)), 240) << "the card's middle is white";
    EXPECT_LT(luma(asked->GetPixel32(w - 20, h / 2)), luma(kept->GetPixel32(w - 20, h / 2)) - 30)
        << "the screen beside the card is dimmed while asking";
}

// The corner menu's way to the survey, every question answered and sent, and back to the list.
TEST_F(VisitTest, TheFeedbackEntryLeadsToTheSurveyWhoseAnswersAreKeptAndBackToTheList) {
    const std::string shots = std::string(QM_BINARY_DIR) + "/test-output/visit-feedback";
    EXPECT_EQ(Run(std::string(kStart) + "wait 4\n" + "tap MainCanvas/SideMenu/MenuButton\nwait 1\n" +
                      "tap MainCanvas/SideMenu/Panel/Items/List/Rows/Feedback\nwait 1.5\n" + "screenshot survey_empty\n" +
                      feedback_test::AnswerEverySampleQuestionAndSend() + "screenshot survey_submitted\n" +
                      "expect FeedbackCanvas/Submitted active\nwait 3.5\n" + "expect FeedbackCanvas/Submitted inactive\n" +
                      "tap FeedbackCanvas/Header/Back\nwait 1.5\n" + "expect MainCanvas/Header/TrailName active\n" +
                      "quit\n",
                  shots),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_EQ(p["dataResults"]["data"].size(), 9u) << text;
    EXPECT_EQ(p["dataResults"]["data_source"].AsString(), "guide");
    EXPECT_NE(text.find(std::string(feedback_test::kSampleAnswers) + R"("data_source":"guide"})"), std::string::npos)
        << text;
    for (const char* name : {"survey_empty", "survey_submitted"})
        EXPECT_NE(platform::Texture2D::LoadFromFile(shots + "/" + name + ".png"), nullptr) << name;
}

// The audio page's narration and enlarged picture, and a panel page, through the program.
TEST_F(VisitTest, TheAudioAndPanelPagesOpenPlayAndCloseAgain) {
    const std::string card = "MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)";
    const std::string av9 = "TrailPagesCanvas/AV9Canvas/";
    const std::string shots = std::string(QM_BINARY_DIR) + "/test-output/visit-pages";
    // The same PlayPause button is tapped twice, once to start the narration and once to stop it
    // before the picture is enlarged. The enlarged picture is closed before the page itself, whose
    // Back button is then expected again.
    EXPECT_EQ(Run(std::string(kStart) + "wait 4\n" + "tap " + card + "\nwait 1.2\n" + "screenshot audio_page\n" +
                      "tap " + av9 + "Background/Player/PlayPause\nwait 2\n" + "screenshot audio_playing\n" +
                      "tap " + av9 + "Background/Player/PlayPause\nwait 0.5\n" + "tap " + av9 +
                      "Background/Picture\nwait 1.2\n" + "pinch 540 960 360 600 0.5\nwait 0.8\n" +
                      "screenshot audio_pinched\n" + "tap " + av9 + "Enlarged/PictureFade/Close\nwait 1.2\n" +
                      "expect " + av9 + "Background/Back active\n" + kBackAV9 +
                      // Hidden, the page is switched off.
                      "expect TrailPagesCanvas/AV9Canvas inactive\n" + kSwipe +
                      "tap MainCanvas/Tutorials/Background/AV10Tutorial/Card/Close\nwait 1\n" + "wait 3\n" + "tap " +
                      card + "\nwait 1.2\n" + "screenshot panel_page\n" + kBackAV10 + "quit\n",
                  shots),
              0)
        << Output();
    // The shots only have to exist and load as images here; the tour test compares pixels.
    for (const char* name : {"audio_page", "audio_playing", "audio_pinched", "panel_page"})
        EXPECT_NE(platform::Texture2D::LoadFromFile(shots + "/" + name + ".png"), nullptr) << name;
    platform::Json::Node p = Progress();
    // Playing, enlarging and pinching all belong to one visit, so the count is 1. Leaving by the
    // Back button leaves no page to return to, which is stored as -1.
    EXPECT_EQ(p["av9VisitedNumber"].AsIntegral().value_or(-1), 1) << text;
    EXPECT_EQ(p["retutnFromPage"].AsIntegral().value_or(0), -1) << text;
}

// Two stickers collected: both placed, one dragged (a screenshot mid-drag), the
// other binned (the bin lit under it); a selfie saved to the album, another dismissed.
TEST_F(VisitTest, StickersArePlacedDraggedBinnedAndPosedForASelfie) {
    // A short first visit makes the progress file that Prepare() then changes.
    ASSERT_EQ(Run(std::string(kStart) + "quit\n"), 0) << Output();
    const auto kids = Trail<app::AV11Data>("AV11");
    // Guards the loop below, which reads entries 0 and 1.
    ASSERT_GE(kids.tapestryData.data.size(), 2u);
    Prepare([&](app::AppData& d) {
        for (int i = 0; i < 2; ++i) d.CollectAV11Panel(kids.tapestryData.data[i]->id, kids.tapestryData.data[i]->title);
        // With the tutorials and the pinch prompt marked as seen, two swipes lead straight to the
        // kids' trail with nothing to close on the way. The sticker prompts are left unseen,
        // because the checks after the run expect them to be shown.
        d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = true;
        d.PinchZoomPrompted = true;
    });
    const std::string view = "TrailPagesCanvas/AV11Canvas/Collectables/";
    const std::string shots = std::string(QM_BINARY_DIR) + "/test-output/visit-stickers";
    const std::string pictures = dir.File("pictures");
    // The program inherits this variable and takes its pictures folder from it, so the selfie goes
    // into the test's folder and not into the user's own pictures.
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    // Both stickers appear in the middle of the 1080 by 1920 reference screen. The first drag from
    // 540 960 therefore takes the upper one away, and the second, from the same point, picks up
    // the one left there. With hold the finger stays down until release, so a screenshot can be
    // taken in the middle of a drag.
    const int code = Run(
        std::string(kStart) + kSwipe + kSwipe +
            "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.2\n" +
            "tap TrailPagesCanvas/AV11Canvas/Splash/Background/Mine\nwait 1.5\n" + "expect " + view +
            "HowToUse active\n" + "screenshot collectables_menu\n" +
            // The first item of the menu, then its move prompt with the hand.
            "tap 950 1676\nwait 1.5\n" + "screenshot move_prompt\n" + "wait 6\n" + "expect " + view +
            "TouchBlock inactive\n" + "tap " + view + "MenuTab\nwait 1.2\n" + "tap 950 1480\nwait 1.5\n" +
            // The top sticker up and to the left, held for a screenshot.
            "drag 540 960 300 1300 0.6 hold\nwait 0.3\n" + "screenshot sticker_drag\n" + "release\nwait 0.5\n" +
            // The other onto the bin.
            "drag 540 960 540 170 0.8 hold\nwait 0.4\n" +
            "screenshot sticker_bin\n" + "release\nwait 1\n" + "tap " + view + "Selfie\nwait 2\n" +
            "screenshot selfie_frame\n" + "tap SelfieCanvas/Frame/Save\nwait 0.5\n" + "screenshot selfie_saved\n" + "wait 1.5\n" + "tap " + view +
            "Selfie\nwait 2\n" + "tap SelfieCanvas/Frame/Dismiss\nwait 1\n" + "expect " + view +
            "Back active\n" + "quit\n",
        shots);
    // This comes before the assertion on the exit code, which would leave the test at once and
    // keep the variable set for the tests after it.
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_EQ(code, 0) << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(Bool(p["AV11HTUPrompted"], false)) << text;
    EXPECT_TRUE(Bool(p["AV11StickerMovePrompt"], false)) << text;
    EXPECT_TRUE(Bool(p["AV11BinPrompted"], false)) << text;
    // One photo in the album, a PNG of the screen; the dismissed capture is gone.
    std::vector<std::string> album = platform::Files::ListFiles(pictures + "/Quillmoor_Selfie");
    ASSERT_EQ(album.size(), 1u);
    auto photo = platform::Texture2D::LoadFromFile(album[0]);
    ASSERT_NE(photo, nullptr);
    // Half the reference size in each direction: the program draws at 540 by 960.
    EXPECT_EQ(photo->width(), 540);
    EXPECT_EQ(photo->height(), 960);
    EXPECT_FALSE(platform::Files::Exists(dir.File("data/Quillmoor_Selfie.png")));
    for (const char* name : {"collectables_menu", "move_prompt", "sticker_drag", "sticker_bin", "selfie_frame"})
        EXPECT_NE(platform::Texture2D::LoadFromFile(shots + "/" + name + ".png"), nullptr) << name;
    // The bin lights up (a red ring about it) only while a sticker is held over it.
    auto reddish = [&](const char* name) {
        auto shot = platform::Texture2D::LoadFromFile(shots + "/" + name + ".png");
        // With a missing shot, -1 fails the lower bound for sticker_bin but would pass the upper
        // bound for sticker_drag; the loop above has already reported either file as missing.
        if (!shot) return -1;
        int n = 0;
        // Rows count from the bottom of the texture. The area searched is 200 by 200 pixels around
        // x 270, the middle of the 540 wide shot, so the count can reach 40000.
        for (int y = 0; y < 200; ++y)  // the bin stands 170 reference pixels up: 85 here
            for (int x = 170; x < 370; ++x) {
                platform::Color32 c = shot->GetPixel32(x, y);
                n += c.r > 140 && c.g < 80 && c.b < 80;
            }
        return n;
    };
    // The first limit leaves room for a few stray red pixels, and the wide gap up to the second
    // keeps small drawing differences from deciding the result.
    EXPECT_LT(reddish("sticker_drag"), 50);
    EXPECT_GT(reddish("sticker_bin"), 1500);
}

// Back from a camera scene the page taken there opens again by itself.
TEST_F(VisitTest, TheReturnPageReopensAfterACameraScene) {
    const auto audio = Trail<app::AV9Data>("AV9");
    const auto kids = Trail<app::AV11Data>("AV11");
    struct Case {
        app::AVType page;
        std::string back;  // on screen only when the page is open
    };
    for (const Case& c : {Case{app::AVType::AV9, "TrailPagesCanvas/AV9Canvas/Background/Back"},
                          Case{app::AVType::AV11, "TrailPagesCanvas/AV11Canvas/Splash/Background/Back"},
                          Case{app::AVType::Collectable, "TrailPagesCanvas/AV11Canvas/Collectables/Back"}}) {
        // Each case makes a plain visit first and then plants its own return page, so it does not
        // build on what the case before it left in the file.
        ASSERT_EQ(Run(std::string(kStart) + "quit\n"), 0) << Output();
        Prepare([&](app::AppData& d) {
            d.retutnFromPage = c.page;
            // Both selections are set whichever page is tried, so the page that reopens has an
            // entry to show. at() checks the index, should the content hold fewer entries.
            d.selectedAV9Audio = audio.tapestryData.data.at(2);
            d.selectedAV11Panel = kids.tapestryData.data.at(1);
        });
        // Straight into the main scene, as the camera scenes' way back loads it.
        EXPECT_EQ(Run("wait 1.5\ntap " + c.back + "\nwait 1\nquit\n", "", "--scene 1"), 0)
            << static_cast<int>(c.page) << "\n" << Output();
    }
}

// A first visit has nothing to continue; a returning visitor's splash page
// offers the page opened last, on its trail, and the cards and pins of that
// trail mark the panels already visited.
TEST_F(VisitTest, TheSplashOffersToContinueAtThePageOpenedLastWithVisitedPanelsMarked) {
    EXPECT_NE(Run("wait 0.5\ntap SplashCanvas/ContinueButton\nquit\n"), 0) << "a fresh install has no progress";
    ASSERT_EQ(Run(std::string(kStart) + "wait 4\n" + kSwipe +
                  "tap MainCanvas/Tutorials/Background/AV10Tutorial/Card/Close\nwait 3\n"
                  "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1\n" +
                  kBackAV10 + "quit\n"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_EQ(p["lastOpened"]["trail"].AsIntegral().value_or(-9), 1) << text;
    EXPECT_EQ(p["av10Opened"].size(), 1u) << text;
    // The panel opened last is the fourth of the panel trail.
    const auto panels = Trail<app::AV10Data>("AV10");
    Prepare([&](app::AppData& d) {
        d.lastOpened = {app::AVType::AV10, panels.tapestryData.data.at(3)->id};
        d.AV10TutotialViewed = d.AV9TutotialViewed = d.AV11TutotialViewed = d.PinchZoomPrompted = true;
    });
    const std::string shots = dir.File("shots");
    EXPECT_EQ(Run("wait 0.5\nscreenshot splash_returning\ntap SplashCanvas/ContinueButton\nwait 1.8\n"
                  "expect TrailPagesCanvas/AV10Canvas/Background/Back active\nscreenshot resumed\n" +
                  std::string(kBackAV10) +
                  "expect MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)/Body/Visited active\n"
                  "screenshot visited_marks\nquit\n",
                  shots),
              0)
        << Output();
    p = Progress();
    EXPECT_EQ(p["lastOpened"]["id"].AsIntegral().value_or(-9), panels.tapestryData.data.at(3)->id) << text;
    EXPECT_EQ(p["av10Opened"].size(), 2u) << text;
    auto shot = platform::Texture2D::LoadFromFile(shots + "/resumed.png");
    ASSERT_TRUE(shot);
}

TEST_F(VisitTest, HighContrastIsSwitchedInTheCornerMenuAndRemembered) {
    const std::string shots = dir.File("shots");
    ASSERT_EQ(Run(std::string(kStart) + "wait 4\ntap MainCanvas/SideMenu/MenuButton\nwait 1\n"
                  "tap MainCanvas/SideMenu/Panel/Items/List/Rows/HighContrast\nwait 2\nscreenshot high\nquit\n",
                  shots),
              0)
        << Output();
    EXPECT_TRUE(Bool(Progress()["highContrast"], false)) << text;
    // The main scene is built again in the high-contrast palette: the header's words turn black.
    auto texts = platform::Files::ReadAllText(shots + "/high.texts.tsv").value_or("");
    EXPECT_NE(texts.find("MainCanvas/Header/Overline\t0\t0\t0\t"), std::string::npos) << texts;
    ASSERT_EQ(Run("wait 0.5\ntap SplashCanvas/StartButton\nwait 4\ntap MainCanvas/SideMenu/MenuButton\nwait 1\n"
                  "screenshot menu\ntap MainCanvas/SideMenu/Panel/Items/List/Rows/HighContrast\nwait 2\nquit\n",
                  shots),
              0)
        << Output();
    EXPECT_NE(platform::Files::ReadAllText(shots + "/menu.texts.tsv").value_or("").find("\tHigh contrast: on\n"),
              std::string::npos);
    EXPECT_FALSE(Bool(Progress()["highContrast"], true)) << text;
}

// Each tap of the row takes the next size, the main scene is built again with
// its type that much larger, and the record keeps it; --text-size sets it at start.
TEST_F(VisitTest, TheTextSizeStepsThroughThreeSizesInTheCornerMenuAndIsRemembered) {
    const std::string shots = dir.File("shots");
    auto headerTitle = [&](const std::string& shot, std::string* menuRow) {
        float height = 0;
        const auto notes = platform::SceneRenderer::ParseTextNotes(
            platform::Files::ReadAllText(shots + "/" + shot + ".texts.tsv").value_or(""));
        for (const auto& n : notes) {
            if (n.path == "MainCanvas/Header/TrailName" && n.inked) height = n.inked->height;
            if (n.path == "MainCanvas/SideMenu/Panel/Items/List/Rows/TextSize/Label") *menuRow = n.text;
        }
        return height;
    };
    // At the larger sizes the menu scrolls to bring the row up.
    const char* open = "tap MainCanvas/SideMenu/MenuButton\nwait 1\ndrag 300 500 300 1500 0.4\nwait 1\n";
    const char* tap = "tap MainCanvas/SideMenu/Panel/Items/List/Rows/TextSize\nwait 2\n";
    ASSERT_EQ(Run(std::string(kStart) + "wait 4\n" + open + "screenshot normal\n" + tap + open + "screenshot large\n" +
                      tap + open + "screenshot largest\n" + tap + open + "screenshot again\nquit\n",
                  shots),
              0)
        << Output();
    std::string row[4];
    const float normal = headerTitle("normal", &row[0]), large = headerTitle("large", &row[1]),
                largest = headerTitle("largest", &row[2]), again = headerTitle("again", &row[3]);
    EXPECT_EQ(row[0], "Text size: normal");
    EXPECT_EQ(row[1], "Text size: large");
    EXPECT_EQ(row[2], "Text size: largest");
    EXPECT_EQ(row[3], "Text size: normal");
    ASSERT_GT(normal, 0);
    // Lines are whole pixels: a little under or over the scale.
    EXPECT_NEAR(large / normal, 1.15, 0.06);
    EXPECT_NEAR(largest / normal, 1.3, 0.06);
    EXPECT_FLOAT_EQ(again, normal);
    EXPECT_EQ(Progress()["textSize"].AsIntegral().value_or(-1), 0) << text;

    ASSERT_EQ(Run(std::string(kStart) + "wait 4\n" + open + "screenshot flag\nquit\n", shots, "--text-size largest"), 0)
        << Output();
    std::string flagRow;
    EXPECT_FLOAT_EQ(headerTitle("flag", &flagRow), largest);
    EXPECT_EQ(flagRow, "Text size: largest");
    EXPECT_EQ(Progress()["textSize"].AsIntegral().value_or(-1), 2) << text;
    // A size it does not know leaves the visitor's own.
    ASSERT_EQ(Run(std::string(kStart) + "wait 4\n" + open + "screenshot unknown\nquit\n", shots, "--text-size huge"), 0)
        << Output();
    EXPECT_NE(Output().find("unknown text size 'huge'"), std::string::npos) << Output();
    EXPECT_FLOAT_EQ(headerTitle("unknown", &flagRow), largest);
}

TEST_F(VisitTest, ReduceMotionIsSwitchedInTheCornerMenuAndRemembered) {
    ASSERT_EQ(Run(std::string(kStart) + "wait 4\ntap MainCanvas/SideMenu/MenuButton\nwait 1\n"
                  "tap MainCanvas/SideMenu/Panel/Items/List/Rows/ReduceMotion\nwait 0.2\nquit\n"),
              0)
        << Output();
    EXPECT_TRUE(Bool(Progress()["reduceMotion"], false)) << text;
    // Switched on, the menu opens without sliding: its items are in place a frame after the tap.
    ASSERT_EQ(Run("wait 0.5\ntap SplashCanvas/StartButton\nwait 1.2\ntap MainCanvas/SideMenu/MenuButton\nwait 0.05\n"
                  "tap MainCanvas/SideMenu/Panel/Items/List/Rows/ReduceMotion\nwait 0.2\nquit\n"),
              0)
        << Output();
    EXPECT_FALSE(Bool(Progress()["reduceMotion"], true)) << text;
}

// Only the keyboard: Tab and Shift+Tab move the ring through the screen in
// front in reading order, Enter presses, Escape goes back; the log names each
// control the ring moves to.
TEST_F(VisitTest, TheGuideCanBeTakenWithTheKeyboardAlone) {
    ASSERT_EQ(Run(std::string(kStart) + "quit\n"), 0) << Output();
    Prepare([](app::AppData& d) {
        d.ArrowsPrompted = d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = true;
        d.PinchZoomPrompted = true;
        d.lastOpened = {app::AVType::AV10, 0};
    });
    std::string tabs;
    for (int i = 0; i < 9; ++i) tabs += "key tab\nwait 0.1\n";
    EXPECT_EQ(Run("wait 0.5\n"
                  // The two languages, the three trail emblems, Continue, Start; back to
                  // Continue and on to Start, which Enter presses.
                  "key tab\nwait 0.1\nkey tab\nwait 0.1\n"
                  "key tab\nwait 0.1\nkey tab\nwait 0.1\nkey tab\nwait 0.1\n"
                  "key tab\nwait 0.1\nkey tab\nwait 0.1\nkey shift+tab\nwait 0.1\nkey tab\nwait 0.1\n"
                  "key return\nwait 1.5\n"
                  // The corner menu first; Escape closes it again.
                  "key tab\nwait 0.1\nkey return\nwait 1\nkey tab\nwait 0.1\nkey escape\nwait 1\n"
                  // Menu, the two view halves, the left arrow, three trail emblems, the
                  // right arrow, then the first card.
                  "key shift+tab\nwait 0.1\n" + tabs +
                  "key return\nwait 1.5\nexpect TrailPagesCanvas/AV9Canvas/Background/Back active\n"
                  "key escape\nwait 1\nexpect TrailPagesCanvas/AV9Canvas/Background/Back inactive\nquit\n"),
              0)
        << Output();
    const std::string out = Output();
    const std::vector<std::string> ring = {
        "SplashCanvas/Languages/en", "SplashCanvas/Languages/cy",
        "SplashCanvas/Trails/Audio trail", "SplashCanvas/Trails/Panel trail", "SplashCanvas/Trails/Kids' trail",
        "SplashCanvas/ContinueButton", "SplashCanvas/StartButton", "SplashCanvas/ContinueButton",
        "SplashCanvas/StartButton", "MainCanvas/SideMenu/MenuButton", "MainCanvas/SideMenu/Panel/Items/List/Rows/HowToUse"};
    size_t at = 0;
    for (const std::string& path : ring) {
        // The path, then the end of the line or the control's label.
        for (at = out.find("Keyboard focus: " + path, at); at != std::string::npos;
             at = out.find("Keyboard focus: " + path, at + 1)) {
            const char next = out[at + 16 + path.size()];
            if (next == '\n' || next == ' ') break;
        }
        ASSERT_NE(at, std::string::npos) << path << "\n" << out;
        ++at;
    }
    // Each control says what it is, as a screen reader would.
    for (const char* said : {"SplashCanvas/Languages/cy (Cymraeg)", "SplashCanvas/ContinueButton (Continue where you left off)",
                             "MainCanvas/SideMenu/Panel/Items/List/Rows/HowToUse (How to use the guide)",
                             "MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone) (Panel 0, The Moor Before Memory)"})
        EXPECT_NE(out.find(std::string("Keyboard focus: ") + said + "\n"), std::string::npos) << said << "\n" << out;
    EXPECT_EQ(Progress()["lastOpened"]["trail"].AsIntegral().value_or(-9), 0) << text;
}

// A phone taller than the reference shows more of the canvas than its height:
// the pages and prompts waiting off the screen must stay off it there too, or
// they cover the list (invisible, but taking its taps) and peek out below it.
TEST_F(VisitTest, OnATallPhoneThePagesWaitingOffTheScreenLeaveTheListReachable) {
    std::string tabs;
    for (int i = 0; i < 14; ++i) tabs += "key tab\nwait 0.1\n";
    ASSERT_EQ(Run(std::string(kStart) + "wait 6\n" + tabs + "quit\n", "", "--size 1170x2532"), 0) << Output();
    const std::string out = Output();
    for (const char* path : {"MainCanvas/SideMenu/MenuButton", "MainCanvas/Header/ViewSwitch/ListHalf",
                             "MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone) (Panel 0, "})
        EXPECT_NE(out.find(std::string("Keyboard focus: ") + path), std::string::npos) << path << "\n" << out;
    for (const char* hidden : {"MainCanvas/SideMenu/ExtraContent/", "MainCanvas/SideMenu/Information/"})
        EXPECT_EQ(out.find(std::string("Keyboard focus: ") + hidden), std::string::npos) << hidden << "\n" << out;
}

TEST_F(VisitTest, EscapeLeavesTheSurveyForTheTrailList) {
    ASSERT_EQ(Run(std::string(kStart) + "quit\n"), 0) << Output();
    EXPECT_EQ(Run("wait 1\nkey tab\nwait 0.1\nkey escape\nwait 1.5\nexpect MainCanvas/SideMenu/MenuButton active\nquit\n", "",
                  "--scene 4"),
              0)
        << Output();
    EXPECT_NE(Output().find("Keyboard focus: FeedbackCanvas/"), std::string::npos) << Output();
}

TEST_F(VisitTest, TheSampleTourPlaysToItsEndAndWritesEveryScreenshot) {
    auto tour = platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Tour.txt");
    ASSERT_TRUE(tour.has_value());
    const std::string shots = dir.File("shots");
    // The frames scripts/run shows the camera scenes.
    const std::string camera = dir.File("camera");
    // The line goes to a shell, hence the single quotes around the paths. The frames must be
    // finished before Run() starts, as the program is given their folder in place of a live
    // camera.
    const std::string frames = "'" + std::string(QM_BINARY_DIR) + "/bin/quillmoor-target-frames' --content '" +
                               std::string(QM_SOURCE_DIR) + "/content' --out '" + camera +
                               "' --only QR_AV9_00,Sticker_0 --gap 20 --frames-per-target 50 > /dev/null";
    ASSERT_EQ(std::system(frames.c_str()), 0);
    EXPECT_EQ(Run(*tour, shots, "--camera '" + camera + "'"), 0) << Output();
    for (const char* name : {"splash", "trail_list_audio", "trail_list_panel", "trail_list_kids", "map_zoomed_out",
                             "map_zoomed_in", "side_menu", "how_to_use", "about_the_exhibition", "arrows_prompt",
                             "pinch_prompt", "tutorial_audio_trail", "tutorial_panel_trail", "tutorial_kids_trail",
                             "audio_page", "audio_page_playing", "audio_picture_enlarged", "panel_page",
                             "camera_code_prompt", "camera_code_page", "kids_page", "camera_sticker_safety",
                             "camera_sticker_found", "collectables_after_camera"}) {
        auto png = platform::Files::ReadAllBytes(shots + "/" + name + ".png");
        // The size is checked first so that reading bytes 1 to 3 stays inside the data. A PNG file
        // opens with the byte 0x89 followed by these three letters.
        ASSERT_TRUE(png.has_value()) << name;
        ASSERT_GT(png->size(), 24u) << name;
        EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG") << name;
    }
    // A few pixels that tell each screen from another: the audio trail's blue
    // emblem and back button, the panel trail's red one, the menu's indigo
    // circle, the dark gallery around the map.
    struct Pixel {
        const char* shot;
        int x, y;
        int r, g, b;
    } pixels[] = {{"trail_list_audio", 270, 126, 64, 108, 164}, {"audio_page", 55, 55, 64, 108, 164},
                  {"audio_page_playing", 55, 55, 64, 108, 164},  {"panel_page", 55, 55, 170, 48, 40},
                  {"side_menu", 20, 20, 40, 46, 96},             {"map_zoomed_out", 270, 900, 48, 49, 65}};
    for (const Pixel& px : pixels) {
        auto shot = platform::Texture2D::LoadFromFile(shots + "/" + px.shot + ".png");
        ASSERT_NE(shot, nullptr) << px.shot;
        // The coordinates in the table are meant for a shot 540 pixels wide; at another size they
        // would land on other parts of the screen.
        ASSERT_EQ(shot->width(), 540) << px.shot;
        // Pixel rows count from the top in the file and from the bottom in the texture.
        const platform::Color32 c = shot->GetPixel32(px.x, shot->height() - 1 - px.y);
        // A difference of up to 16 is accepted per channel: a listed red of 64 passes from 48 to
        // 80.
        EXPECT_NEAR(c.r, px.r, 16) << px.shot;
        EXPECT_NEAR(c.g, px.g, 16) << px.shot;
        EXPECT_NEAR(c.b, px.b, 16) << px.shot;
    }
}

}  // namespace
