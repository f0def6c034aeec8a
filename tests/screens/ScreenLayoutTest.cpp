/*
 * Checks that the guide's splash, its trail list and the station's splash fit at three screen
 * sizes. Each test loads one scene by its index in the build list, steps time until the screen has
 * settled, saves a picture and asks TextLayoutFaults about the texts drawn. Pictures and frames
 * that are not text, such as the logo and the ring, are outside that check, so the tests compare
 * their rectangles separately through Box, OnScreen and Overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "TextLayoutCheck.h"
#include "app/scenes/FeedbackScene.h"
#include "app/screens/TapastryListCanvas.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Text.h"

namespace screens_test {

using platform::RenderSystem;

struct ScreenSize {
    int w, h;
};

// The guide's splash and main screens and the station's splash on a portrait
// phone and on the landscape monitors stations stand on: every text that shows
// lies on the screen and clear of every other text. Screenshots go to
// test-output/layout.
class ScreenLayoutTest : public ScreensTest, public testing::WithParamInterface<ScreenSize> {
protected:
    ScreenLayoutTest() {
        const ScreenSize s = GetParam();
        render = rt.AddSubsystem(RenderSystem::CreateHeadless(std::make_unique<platform::SceneRenderer>(), s.w, s.h));
        platform::Screen::SetResolution(s.w, s.h);
        // Replaces the list of two scenes set by ScreensTest, because the station's splash is
        // needed as well. The order matters: the tests load these scenes by index, 0, 1 and 2.
        rt.SetBuildList({{"Splash", app::BuildSplashScene},
                         {"Main", app::BuildMainScene},
                         {"StationSplash", app::BuildStationSplashScene}});
        shots = std::string(QM_BINARY_DIR) + "/test-output/layout";
        platform::Files::CreateDirectories(shots);
    }

    // Every text cut, out of its parent, off the screen or over another.
    std::string Faults() const {
        return TextLayoutFaults(platform::SceneRenderer::TextNotes(), static_cast<float>(platform::Screen::width()),
                                static_cast<float>(platform::Screen::height()));
    }
    void Shot(const std::string& screen) {
        const ScreenSize s = GetParam();
        auto frame = render->DrawToTexture();
        auto png = frame->EncodeToPNG();
        platform::Files::WriteAllBytes(shots + "/" + screen + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png",
                                       png.data(), png.size());
    }
    // Where an element's rectangle lies on the screen (overlay canvases: world units are pixels).
    static platform::Rect Box(const std::string& path) {
        platform::GameObject* g = Find(path);
        auto* r = g ? dynamic_cast<platform::RectTransform*>(g->transform()) : nullptr;
        // An element that is not found gives an empty rectangle, which OnScreen rejects.
        if (!r) return {};
        auto c = r->GetWorldCorners();
        return platform::Rect::MinMaxRect(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                                          std::max(c[0].y, c[2].y));
    }
    // Allows a pixel for rounding, and needs more than that on both axes. Boxes spanning 0 to 100
    // and 99.5 to 200 share half a pixel across and do not overlap. If the second began at 98 they
    // would, provided they also meet vertically.
    static bool Overlap(const platform::Rect& a, const platform::Rect& b) {
        return std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > 1 &&
               std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > 1;
    }
    // The width test makes a missing element fail rather than pass as a point at the origin. The
    // same pixel of slack applies here, so a screen 1080 wide accepts from -1 to 1081.
    static bool OnScreen(const platform::Rect& a) {
        return a.width > 0 && a.xMin() >= -1 && a.yMin() >= -1 && a.xMax() <= platform::Screen::width() + 1 &&
               a.yMax() <= platform::Screen::height() + 1;
    }
    // Counts the notes unfiltered, including any that Faults passes over as covered or
    // transparent. It serves as a lower bound.
    size_t ShownCount() const { return platform::SceneRenderer::TextNotes().size(); }

    RenderSystem* render = nullptr;
    std::string shots;
};

TEST_P(ScreenLayoutTest, TheGuidesSplashFitsAndNoTextCoversAnother) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    StepSeconds(1.5);
    Shot("guide_splash");
    // A blank screen has no faults, so a least number of texts is asked for too.
    EXPECT_GE(ShownCount(), 5u);
    EXPECT_EQ(Faults(), "");
    EXPECT_TRUE(OnScreen(Box("SplashCanvas/Logo"))) << "the banner is cut";
    // Compares whole rectangles, so the button must also keep clear of the parts of a trail's
    // entry that hold no text.
    for (const char* trail : {"Audio trail", "Panel trail", "Kids' trail"})
        EXPECT_FALSE(Overlap(Box("SplashCanvas/StartButton"), Box(std::string("SplashCanvas/Trails/") + trail))) << trail;
}

TEST_P(ScreenLayoutTest, TheGuidesTrailListFitsAndNoTextCoversAnother) {
    app::AppData& d = app::AppData::Data();
    // Set before the scene loads, so that prompts and tutorials do not lie over the list. The
    // splash tests do not set these flags.
    d.ArrowsPrompted = d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = d.PinchZoomPrompted = true;
    ASSERT_TRUE(app::AppData::SaveData());
    ASSERT_TRUE(rt.LoadSceneNow(1));
    StepSeconds(2);
    Shot("guide_list");
    EXPECT_GE(ShownCount(), 3u);
    EXPECT_EQ(Faults(), "");
}

TEST_P(ScreenLayoutTest, TheStationsSplashFitsAndNoTextCoversAnother) {
    ASSERT_TRUE(rt.LoadSceneNow(2));
    // Through a whole pulse of the ring: the invitation is clear of it throughout.
    for (int i = 0; i < 8; ++i) {
        // Eight steps of half a second, 30 frames each, cover four seconds. The layout is checked
        // after every step because the ring changes size, and a single moment could miss the point
        // where it reaches a text.
        StepSeconds(0.5);
        EXPECT_EQ(Faults(), "") << "at " << (i + 1) * 0.5 << " s";
        for (const auto& t : platform::SceneRenderer::TextNotes())
            EXPECT_FALSE(Overlap(Box("StationSplashCanvas/Begin/Ring"), *t.shown())) << "the ring covers " << t.text;
        // Taken once, after the second step, one second into the scene.
        if (i == 1) Shot("station_splash");
    }
    EXPECT_GE(ShownCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         testing::Values(ScreenSize{1080, 1920}, ScreenSize{1280, 1024}, ScreenSize{1920, 1080}),
                         [](const testing::TestParamInfo<ScreenSize>& p) {
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}  // namespace screens_test
