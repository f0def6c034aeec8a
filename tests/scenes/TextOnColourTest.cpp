/*
 * Checks that words stand out from what lies behind or beside them, first with the colour
 * functions alone and then on the gallery's menus page as built. A contrast ratio of 4.5 is the
 * least accepted. The page tests load the scene through the runtime and look up its objects by
 * path; the last one also draws it, because the notes on where text landed come from drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "ui/UiFixture.h"

namespace {

namespace st = app::scene_style;

TEST(TextOnColourTest, WordsOnEveryTrailColourReadAtFourAndAHalfToOne) {
    // White on the kids' yellow is the fault this guards: it reads at under 2:1.
    EXPECT_NEAR(st::ContrastRatio(st::white, st::trailAV11.colour), 1.95f, 0.01f);
    // Black on white is the top of the scale, (1 + 0.05) / (0 + 0.05) = 21, which pins down what
    // 4.5 is measured against.
    EXPECT_NEAR(st::ContrastRatio(platform::Color::black(), platform::Color::white()), 21.0f, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        const platform::Color fill = st::Trail(i).colour;
        EXPECT_GE(st::ContrastRatio(st::TextOn(fill), fill), 4.5f) << "trail " << i;
    }
    // Where white reads, it stays white.
    EXPECT_EQ(st::TextOn(st::trailAV9.colour), st::white);
}

// The gallery's menus page as it is built: each tab button's label on its own fill.
class GalleryButtonsTest : public testing_support::UiTest {
protected:
    GalleryButtonsTest() { platform::Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content"); }
    // Shut down here, before the base fixture is taken apart.
    ~GalleryButtonsTest() override { rt.Shutdown(); }
};

TEST_F(GalleryButtonsTest, TheTabButtonsLabelsReadOnTheirTrailColours) {
    rt.SetBuildList({{"Menus", app::gallery::BuildMenusScene}});
    ASSERT_TRUE(rt.LoadSceneNow(0));
    rt.StepFrames(2);
    int checked = 0;
    for (const char* name : {"Weave", "Dyes", "Stitches"}) {
        platform::GameObject* button = nullptr;
        // Every root is visited; the test on `button` keeps the first match from being overwritten
        // by a later root that lacks the path.
        for (platform::Scene* s : platform::Runtime::Get().loadedScenes())
            for (platform::GameObject* g : s->GetRootGameObjects())
                if (!button) button = g->Find(std::string("Content/TabButtons/") + name);
        ASSERT_NE(button, nullptr) << name;
        // The fill is on the child Face and the words are on its sibling Label, so the two colours
        // come from different objects.
        auto* face = button->Find("Face")->GetComponent<platform::Image>();
        auto* label = button->Find("Label")->GetComponent<platform::RichTextLabel>();
        ASSERT_TRUE(face && label) << name;
        EXPECT_GE(st::ContrastRatio(label->color(), face->color()), 4.5f) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// The rail of side-panel buttons stands below its caption's last line.
TEST_F(GalleryButtonsTest, TheRailLeavesItsCaptionClear) {
    rt.SetBuildList({{"Menus", app::gallery::BuildMenusScene}});
    ASSERT_TRUE(rt.LoadSceneNow(0));
    rt.StepSeconds(1.0);
    // The text notes read below are filled by this draw.
    Draw();
    platform::GameObject* rail = nullptr;
    for (platform::Scene* s : platform::Runtime::Get().loadedScenes())
        for (platform::GameObject* g : s->GetRootGameObjects())
            if (!rail) rail = g->Find("Content/Rail");
    ASSERT_NE(rail, nullptr);
    auto c = static_cast<platform::RectTransform*>(rail->transform())->GetWorldCorners();
    // Corners 1 and 2 are the ends of the top edge; with y up, the larger y is the higher one.
    const float railTop = std::max(c[1].y, c[2].y);
    // Without this the test would pass when no heading was drawn at all, as the loop would check
    // nothing.
    bool found = false;
    for (const auto& n : platform::SceneRenderer::TextNotes())
        if (n.path.find("/RailHeading") != std::string::npos && n.inked) {
            found = true;
            EXPECT_GE(n.inked->yMin(), railTop) << n.text;  // y up: the caption's bottom above the rail's top
        }
    EXPECT_TRUE(found);
}

}  // namespace
