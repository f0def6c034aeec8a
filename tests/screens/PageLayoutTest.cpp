/*
 * Checks the layout of the audio, panel and kids' pages at three screen sizes. The fixture sets up
 * a headless renderer and marks the prompts as seen. For every page the test then loads the main
 * scene afresh, fills the page with its trail's longest title, opens it and lets it run for 1.5
 * seconds. Shot writes a picture, and Faults compares the renderer's text notes with the back
 * button and the side edges. Faults reports in words, so an empty string is a pass and anything
 * else is the failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "ScreensFixture.h"
#include "app/screens/AV10Canvas.h"
#include "app/screens/AV11Canvas.h"
#include "app/screens/AV9Canvas.h"
#include "platform/core/Json.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"

namespace screens_test {

using platform::RenderSystem;

struct PageScreen {
    int w, h;
};

// The audio and panel pages as the main scene builds them, on a phone narrower
// than the layout, the reference screen and a landscape monitor: every text of
// the page keeps clear of the back button and of the screen's side edges.
// Screenshots go to test-output/layout.
class PageLayoutTest : public ScreensTest, public testing::WithParamInterface<PageScreen> {
protected:
    // Runs after the ScreensTest constructor, which has already pointed the data path at a
    // temporary folder and set the screen to 1080x1920. The size of this run therefore has to be
    // set here, and before a scene is loaded.
    PageLayoutTest() {
        const PageScreen s = GetParam();
        render = rt.AddSubsystem(RenderSystem::CreateHeadless(std::make_unique<platform::SceneRenderer>(), s.w, s.h));
        platform::Screen::SetResolution(s.w, s.h);
        shots = std::string(QM_BINARY_DIR) + "/test-output/layout";
        platform::Files::CreateDirectories(shots);
        app::AppData& d = app::AppData::Data();
        // These flags are set and saved before the main scene loads, since a first-run prompt or
        // tutorial could otherwise open over the page being measured.
        d.ArrowsPrompted = d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed = d.PinchZoomPrompted = true;
        app::AppData::SaveData();
    }
    static std::string Content(const std::string& rel) { return std::string(QM_SOURCE_DIR) + "/content/" + rel; }

    // Corners 0 and 2 are diagonal opposites, and taking the minimum and maximum of both gives a
    // proper rectangle whichever of them is the lower left. A null object, or one without a
    // RectTransform, gives an empty rectangle.
    static platform::Rect Box(platform::GameObject* g) {
        auto* r = g ? dynamic_cast<platform::RectTransform*>(g->transform()) : nullptr;
        if (!r) return {};
        auto c = r->GetWorldCorners();
        return platform::Rect::MinMaxRect(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                                          std::max(c[0].y, c[2].y));
    }

    // Each shown text of the page that reaches the back button or comes closer
    // to a side of the screen than half the layout's margin.
    std::string Faults(const std::string& backPath) const {
        // The path must contain "/Background/", because the page's own path is cut from it:
        // "TrailPagesCanvas/AV11Canvas/Splash/Background/Back" gives
        // "TrailPagesCanvas/AV11Canvas/Splash".
        platform::GameObject* back = Find(backPath);
        // The page is the object the back button's background lies on.
        const std::string page = backPath.substr(0, backPath.rfind("/Background/"));
        if (!back) return "no back button";
        const platform::Rect button = Box(back);
        const float w = static_cast<float>(platform::Screen::width());
        platform::GameObject* canvas = Find("TrailPagesCanvas");
        auto* c = canvas ? canvas->GetComponent<platform::Canvas>() : nullptr;
        if (!c) return "no pages canvas";
        // The margin is in layout units, so it is scaled to pixels: 28 at a scale factor of 1, 14
        // at 0.5.
        const float edge = 28 * c->scaleFactor();
        std::ostringstream out;
        size_t seen = 0;
        for (const auto& n : platform::SceneRenderer::TextNotes()) {
            const auto box = n.shown();
            // Passes over texts nobody can see: covered by later drawing, almost transparent,
            // clipped away or thinner than a pixel.
            if (n.covered || n.colour.a <= 5 || !box || box->width < 1 || box->height < 1) continue;
            // The added slash keeps out a sibling whose name merely begins with the page's name.
            if (n.path.rfind(page + "/", 0) != 0) continue;
            ++seen;
            const platform::Rect& a = *box;
            const std::string name = n.path + " \"" + n.text.substr(0, 30) + "\"";
            // The boxes must share area on both axes, so a text that only touches the button's
            // edge is no fault.
            if (std::min(a.xMax(), button.xMax()) - std::max(a.xMin(), button.xMin()) > 0 &&
                std::min(a.yMax(), button.yMax()) - std::max(a.yMin(), button.yMin()) > 0)
                out << "under the back button: " << name << "\n";
            // On a screen 1080 wide at scale factor 1, a text may reach from 28 to 1052.
            if (a.xMin() < edge || a.xMax() > w - edge)
                out << "at the screen's side: " << name << " from " << a.xMin() << " to " << a.xMax() << "\n";
        }
        // A page that failed to open would show no texts and so no faults. Asking for at least
        // four keeps that from counting as a pass.
        if (seen < 4) out << "only " << seen << " texts shown\n";
        return out.str();
    }
    void Shot(const std::string& screen) {
        const PageScreen s = GetParam();
        auto png = render->DrawToTexture()->EncodeToPNG();
        // The size in the name keeps the runs from overwriting one another's pictures, as in
        // audio_page_390x844.png.
        platform::Files::WriteAllBytes(shots + "/" + screen + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png",
                                       png.data(), png.size());
    }

    RenderSystem* render = nullptr;
    std::string shots;
};

// A trail's longest title, so that it takes two lines where any does.
template <class Trail>
auto Longest(const Trail& trail) {
    // Needs at least one item, as the result is dereferenced unchecked. Where titles tie for
    // longest, the first is taken.
    return *std::max_element(trail.tapestryData.data.begin(), trail.tapestryData.data.end(),
                             [](const auto& a, const auto& b) { return a->title.size() < b->title.size(); });
}

TEST_P(PageLayoutTest, EachPagesTextsKeepClearOfTheBackButtonAndTheSides) {
    struct Page {
        const char* name;
        const char* back;
        std::function<void()> open;
    };
    const Page pages[] = {
        {"audio_page", "TrailPagesCanvas/AV9Canvas/Background/Back",
         [] {
             auto trail = platform::Json::FromJson<app::AV9Data>(*platform::Files::ReadAllText(Content("Trails/AV9.json")));
             auto* page = platform::FindObjectOfType<app::AV9Canvas>(true);
             page->setData(Longest(*trail));
             page->Show();
         }},
        {"panel_page", "TrailPagesCanvas/AV10Canvas/Background/Back",
         [] {
             auto trail = platform::Json::FromJson<app::AV10Data>(*platform::Files::ReadAllText(Content("Trails/AV10.json")));
             auto* page = platform::FindObjectOfType<app::AV10Canvas>(true);
             page->setData(Longest(*trail));
             page->Show();
         }},
        {"kids_page", "TrailPagesCanvas/AV11Canvas/Splash/Background/Back",
         [] {
             auto trail = platform::Json::FromJson<app::AV11Data>(*platform::Files::ReadAllText(Content("Trails/AV11.json")));
             auto* page = platform::FindObjectOfType<app::AV11Canvas>(true);
             page->Setdata(Longest(*trail));
             page->ShowSplash();
         }},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        // Scene 1 is "Main" in the build list from ScreensTest. Loading it again for each page
        // starts from a new scene, without the page opened before.
        ASSERT_TRUE(rt.LoadSceneNow(1));
        StepSeconds(1);
        p.open();
        StepSeconds(1.5);
        Shot(p.name);
        EXPECT_EQ(Faults(p.back), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PageLayoutTest,
                         testing::Values(PageScreen{390, 844}, PageScreen{1080, 1920}, PageScreen{1280, 1024}),
                         [](const testing::TestParamInfo<PageScreen>& p) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, hence "390x844".
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}  // namespace screens_test
