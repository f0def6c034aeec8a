/*
 * Plays whole visits through the camera scenes in the real guide program, with a folder of made
 * frames as the camera. Prepare comes first: it lets the program write a progress file, then edits
 * that file from the test process through the app's own data classes. Frames makes the pictures,
 * and RunGuide plays the script over both. Afterwards the tests read what the program left behind:
 * progress, usage records, output and screenshots.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "GuideProgram.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/TrailData.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/Texture.h"

namespace {

// Visits through the camera scenes of the guide program, headless, the camera a
// folder of frames made from the content's own targets.
class CameraVisitTest : public testing_support::GuideProgramTest {
protected:
    // Frames that show bare wall for `gap` frames, then the named targets in turn.
    std::string Frames(const std::string& only, int gap, int frames) {
        // `only` goes onto the command line without quotes, so it must be a single shell word such
        // as QR_AV9_00. With a gap of 30 and 60 frames, the target first appears after 30 frames
        // of bare wall.
        const std::string out = dir.File("camera");
        const std::string cmd = "'" + std::string(QM_BINARY_DIR) + "/bin/quillmoor-target-frames' --content '" +
                                std::string(QM_SOURCE_DIR) + "/content' --out '" + out + "' --only " + only +
                                " --gap " + std::to_string(gap) + " --frames-per-target " + std::to_string(frames) +
                                " > /dev/null";
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a string.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }
    // A visitor who has seen the tutorials, with whatever else `change` sets.
    void Prepare(const std::function<void(app::AppData&)>& change) {
        // A short visit makes the program write its own progress file, so the edit below starts
        // from a real one.
        ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 1.2\nquit\n"), 0) << Output();
        // Points this process at the program's data folder. The reset after it drops anything
        // already loaded, so Data() reads the file the visit wrote.
        platform::Application::SetPersistentDataPath(dir.File("data"));
        app::Data_Controller::ResetForTests();
        app::AppData& d = app::AppData::Data();
        // QRScanPrompted and StickerScanPrompted are left alone, so the first-time scan prompts
        // still play and the tests can see those flags turn true.
        d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = true;
        d.PinchZoomPrompted = d.ArrowsPrompted = true;
        change(d);
        ASSERT_TRUE(app::AppData::SaveData());
        // The program will rewrite the file in the visit to come, so the copy held here is
        // dropped.
        app::Data_Controller::ResetForTests();
    }
    // Text and document are kept in members, so the parsed tree outlives this call and a failed
    // check can print the file. A second call replaces both.
    platform::Json::Node Progress() {
        std::string error;
        text = platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("");
        EXPECT_TRUE(doc.Parse(text, &error)) << error;
        return doc.root();
    }
    // A missing file reads as empty text, in which Count finds nothing.
    std::string Usage() const {
        return platform::Files::ReadAllText(dir.File("data/KAnalyticsData_Complete.json")).value_or("");
    }
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    static int Count(const std::string& haystack, const std::string& needle) {
        int n = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
        return n;
    }
    // Pairs of texts a screenshot shows that say much the same: most of their
    // words (two thirds of all the words of both) are shared.
    static std::string Repeats(const std::string& notesFile) {
        auto tsv = platform::Files::ReadAllText(notesFile);
        // A message instead of an empty string, so missing notes fail the comparison with ""
        // rather than pass as free of repeats.
        if (!tsv) return "no notes in " + notesFile;
        std::vector<std::pair<std::string, std::set<std::string>>> shown;
        for (const auto& n : platform::SceneRenderer::ParseTextNotes(*tsv)) {
            const auto box = n.shown();
            // Leaves out what a visitor would not see: covered text, nearly transparent text, and
            // text with no visible box or one less than a pixel wide.
            if (n.covered || n.colour.a <= 5 || !box || box->width < 1) continue;
            std::set<std::string> words;
            std::string w;
            // The added space closes the last word. Anything that is not a letter ends a word, so
            // "Don't" gives "don" and "t", and a word used twice counts once.
            for (char c : n.text + " ") {
                // The cast is needed because isalpha is undefined for a negative char, which bytes
                // outside ASCII can be.
                if (std::isalpha(static_cast<unsigned char>(c))) {
                    w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                } else if (!w.empty()) {
                    words.insert(w);
                    w.clear();
                }
            }
            // Texts with fewer than four different words are left out, as short labels would match
            // each other too easily.
            if (words.size() >= 4) shown.emplace_back(n.text, words);
        }
        std::ostringstream out;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                std::set<std::string> all = shown[i].second;
                all.insert(shown[j].second.begin(), shown[j].second.end());
                // The sizes of both sets less the size of their union give the shared words. Sets
                // of 6 and 4 words with a union of 6 share 4, and 3 * 4 >= 2 * 6 reports them;
                // sets of 5 and 5 with a union of 7 share 3, and 9 < 14 does not. Whole numbers
                // avoid rounding at the limit.
                const size_t both = shown[i].second.size() + shown[j].second.size() - all.size();
                if (3 * both >= 2 * all.size()) out << "\"" << shown[i].first << "\" and \"" << shown[j].first << "\"\n";
            }
        return out.str();
    }
    std::string text;
    platform::Json::Document doc;
    // In the build folder rather than the temporary one, so the pictures can still be looked at
    // after the run.
    const std::string shots = std::string(QM_BINARY_DIR) + "/test-output/visit-camera";
};

TEST_F(CameraVisitTest, TheCodeBesideAPanelOpensItsPageAndTheWayBackIsTheAudioPage) {
    Prepare([](app::AppData&) {});
    const std::string camera = Frames("QR_AV9_00", 30, 60);
    const std::string page = "QRCanvas/Page/Objects/";
    // With no drag on the main page, the card tapped is the first trail's, which opens AV9Canvas.
    // PlayPause is tapped twice, so the player is no longer paused when the scan starts again.
    ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 4\n"
                       "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.2\n"
                       "tap TrailPagesCanvas/AV9Canvas/Background/Scan\nwait 1.5\n"
                       // A first visit: the prompt, and no find until it has faded.
                       "expect QRCanvas/ScanPrompt/Fade active\nscreenshot code_prompt\nwait 6\n"
                       "screenshot code_page\nexpect " + page + "ScanAgain active\n"
                       "tap " + page + "Player/PlayPause\nwait 0.5\nscreenshot code_paused\n"
                       "tap " + page + "Player/PlayPause\nwait 0.5\n"
                       // Scanning again finds the same code again.
                       "tap " + page + "ScanAgain\nwait 5\nexpect " + page + "BackToPanel active\n"
                       "tap " + page + "BackToPanel\nwait 2\n"
                       "expect TrailPagesCanvas/AV9Canvas/Background/Back active\nscreenshot code_back\nquit\n",
                       "--camera '" + camera + "' --screenshots '" + shots + "'"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(p["QRScanPrompted"].AsBool()) << text;
    // The fallback is -9 because -1 is a value the program itself writes for "no page"; a missing
    // key must not look like that.
    EXPECT_EQ(p["retutnFromPage"].AsIntegral().value_or(-9), 0) << text;
    // One record for the first find and one for the find after ScanAgain.
    EXPECT_EQ(Count(Usage(), R"("key":"code_found")"), 2) << Usage();
    for (const char* name : {"code_prompt", "code_page", "code_paused", "code_back"})
        EXPECT_NE(platform::Texture2D::LoadFromFile(shots + "/" + name + ".png"), nullptr) << name;
    // One box says what to do while the prompt plays, not two.
    EXPECT_EQ(Repeats(shots + "/code_prompt.texts.tsv"), "");
}

TEST_F(CameraVisitTest, TheLastStickerIsUnlockedSavedCelebratedAndShownAmongTheCollectables) {
    // Run on the spot to read the trail from the content. A missing or broken file gives an empty
    // trail, which the size check below catches.
    const auto kids = [] {
        auto t = platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Trails/AV11.json");
        return platform::Json::FromJson<app::AV11Data>(t.value_or("")).value_or(app::AV11Data{});
    }();
    // Two at least, so that one sticker can be collected beforehand and one is left to find.
    ASSERT_GE(kids.tapestryData.data.size(), 2u);
    // Every sticker found but the first of the trail.
    Prepare([&](app::AppData& d) {
        for (size_t i = 1; i < kids.tapestryData.data.size(); ++i)
            d.CollectAV11Panel(kids.tapestryData.data[i]->id, kids.tapestryData.data[i]->title);
    });
    const int first = kids.tapestryData.data[0]->id;
    // The target is named after the sticker's id: an id of 4 asks for Sticker_4. It has to be the
    // one sticker Prepare left out, or the visit would not complete the set.
    const std::string camera = Frames("Sticker_" + std::to_string(first), 10, 60);
    const std::string card = "StickerCanvas/Found/Background/Card/";
    // Each drag to the left moves the main page on by one trail, so two of them lead from the
    // first trail to the third, and the same card path now opens AV11Canvas.
    ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 1.2\n"
                       "drag 760 1668 380 1668 0.3\nwait 1.2\ndrag 760 1668 380 1668 0.3\nwait 1.2\n"
                       "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.2\n"
                       "tap TrailPagesCanvas/AV11Canvas/Splash/Background/Find\nwait 1.5\n"
                       "expect StickerCanvas/SafetyPrompt active\nscreenshot sticker_safety\n"
                       "tap StickerCanvas/SafetyPrompt/Card/Button\nwait 8\n"
                       "screenshot sticker_found\nexpect " + card + "Buttons/SeeStickers active\n"
                       "tap " + card + "Buttons/SeeStickers\nwait 2.5\n"
                       "expect TrailPagesCanvas/AV11Canvas/Collectables/Back active\n"
                       "screenshot sticker_collectables\nquit\n",
                       "--camera '" + camera + "' --screenshots '" + shots + "'"),
              0)
        << Output();
    // A headless run has no sound to check, so the line in the output stands for the celebration.
    EXPECT_NE(Output().find("Playing audio CollectedAll"), std::string::npos) << Output();
    platform::Json::Node p = Progress();
    // Counts the stickers collected in advance as well as the one found in this visit.
    EXPECT_EQ(p["av11VisitedNumber"].AsIntegral().value_or(-1), static_cast<int64_t>(kids.tapestryData.data.size()));
    EXPECT_TRUE(p["StickerScanPrompted"].AsBool());
    EXPECT_EQ(p["retutnFromPage"].AsIntegral().value_or(-9), 3) << text;
    const auto& list = p["av11Unlockables"]["data"];
    for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(list[i]["isUnlocked"].AsBool()) << i;
    // The stickers from Prepare went straight into the progress file and leave no usage record,
    // and the found one is recorded once although it stays in view for many frames.
    EXPECT_EQ(Count(Usage(), R"("key":"sticker_collected")"), 1) << Usage();
}

// The slide takes the place of the button. Just 0.8 seconds after it the sticker must already be
// seen, and a few seconds later its card offers KeepLooking, since the trail is not complete yet.
TEST_F(CameraVisitTest, SlidingTheSafetyPromptAwayStartsLookingAtOnce) {
    const auto kids = [] {
        auto t = platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Trails/AV11.json");
        return platform::Json::FromJson<app::AV11Data>(t.value_or("")).value_or(app::AV11Data{});
    }();
    ASSERT_GE(kids.tapestryData.data.size(), 1u);
    Prepare([](app::AppData&) {});
    const int first = kids.tapestryData.data[0]->id;
    // 90 frames instead of 60 keep the sticker in view for longer after the slide.
    const std::string camera = Frames("Sticker_" + std::to_string(first), 10, 90);
    // A first visit: the card is slid down instead of its button pressed, and the
    // sticker is seen at once, while the first-time scan prompt would still loop.
    ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 1.2\n"
                       "drag 760 1668 380 1668 0.3\nwait 1.2\ndrag 760 1668 380 1668 0.3\nwait 1.2\n"
                       "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.2\n"
                       "tap TrailPagesCanvas/AV11Canvas/Splash/Background/Find\nwait 1.5\n"
                       "expect StickerCanvas/SafetyPrompt active\n"
                       "drag 540 1100 540 300 0.4\nwait 0.8\n"
                       "screenshot sticker_slid\nexpect StickerCanvas/SeenSticker active\nwait 6\n"
                       "expect StickerCanvas/Found/Background/Card/Buttons/KeepLooking active\nquit\n",
                       "--camera '" + camera + "' --screenshots '" + shots + "'"),
              0)
        << Output();
    platform::Json::Node p = Progress();
    EXPECT_TRUE(p["StickerScanPrompted"].AsBool()) << text;
    // Entry 0 is the sticker the frames showed, as its id was taken from the first entry of the
    // trail.
    EXPECT_TRUE(p["av11Unlockables"]["data"][0]["isUnlocked"].AsBool()) << text;
}

TEST_F(CameraVisitTest, WithoutACameraTheSceneSaysSoAndItsBackControlWorks) {
    Prepare([](app::AppData&) {});
    // No --camera option is passed, and that is what brings up the notice. Its Back control must
    // lead to the trail page the scan was started from.
    ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 4\n"
                       "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.2\n"
                       "tap TrailPagesCanvas/AV9Canvas/Background/Scan\nwait 2\n"
                       "expect CameraNoticeCanvas/CameraNotice active\nscreenshot no_camera\n"
                       "tap CameraNoticeCanvas/CameraNotice/Card/Back\nwait 2\n"
                       "expect TrailPagesCanvas/AV9Canvas/Background/Back active\nquit\n",
                       "--screenshots '" + shots + "'"),
              0)
        << Output();
    // The reason has to be in the program's output as well as on the screen.
    EXPECT_NE(Output().find("Camera: no camera"), std::string::npos) << Output();
}

}  // namespace
