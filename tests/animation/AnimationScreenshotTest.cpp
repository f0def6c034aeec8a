/*
 * Plays a panel, a button and a pulsing dot on a headless renderer, saves numbered pictures and
 * checks the animations by reading pixels back. The fixture builds the scene in 1080 x 1920 units,
 * of which two make one pixel, and the pixel helpers look at fixed rows and columns that follow
 * from those positions. The test advances time with StepFrames and with Shot, which itself takes
 * one frame, so both count towards an animation's progress.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/SSC_Transform.h"
#include "toolkit/animation/SSC_UI.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"

using namespace platform;

namespace {

// The test scene on a 540 x 960 screen (half the 1080 x 1920 reference): a
// panel that slides down from above the screen and fades in, a button with its
// four states (idle, pressed, clicked, disabled), and a pulsing dot.
class AnimationScreenshotTest : public testing_support::RuntimeTest {
protected:
    AnimationScreenshotTest() {
        render = rt.AddSubsystem(RenderSystem::CreateHeadless(std::make_unique<SceneRenderer>(), 540, 960));
        Files::CreateDirectories(folder);
        GameObject* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();

        // Panel.
        GameObject* panel = Element("Panel", canvasObject, {800, 500}, {0.2f, 0.4f, 1, 1});
        panel->AddComponent<CanvasGroup>();
        panelToggle = panel->AddComponent<KToggle>();
        panelToggle->time = 0.5f;
        auto move = std::make_unique<TM_RcT_Move>();
        // Heights are measured from the screen's centre, whose top edge is at 960. Hidden, the
        // 500-unit panel has its lower edge at 1300 - 250 = 1050, just out of sight.
        move->moveOff = {0, 1300, 0};
        move->moveOn = {0, 500, 0};
        panelToggle->AddModule(std::move(move));
        auto fade = std::make_unique<TM_UI_CanvasGroup>();
        fade->canvasGroupOff = 0;
        fade->canvasGroupOn = 1;
        panelToggle->AddModule(std::move(fade));
        panelToggle->Link();
        panelToggle->QuickHide();

        // Button: colour and scale per state.
        GameObject* buttonObject = Element("Button", canvasObject, {400, 160}, Color::white());
        RectOf(buttonObject)->SetAnchoredPosition({0, -200});
        button = buttonObject->AddComponent<KState>();
        button->AddNewComponent(std::make_unique<SSC_Img_ColorChangeRGBA>());
        button->AddNewComponent(std::make_unique<SSC_TR_Scale>());
        const Color colours[] = {{0.9f, 0.9f, 0.9f, 1}, {0.55f, 0.55f, 0.55f, 1}, {0.2f, 0.85f, 0.3f, 1},
                                 {0.35f, 0.35f, 0.35f, 0.5f}};
        const float scales[] = {1, 0.9f, 1.1f, 1};
        // CreateNewState records the button as it stands, so each state is posed on the live
        // object first. Setting the colour or scale after the call would put it in the next state.
        for (int i = 0; i < 4; ++i) {
            buttonObject->GetComponent<Image>()->SetColor(colours[i]);
            buttonObject->transform()->SetLocalScale({scales[i], scales[i], 1});
            button->CreateNewState(std::make_shared<SubState>(), 0.2f);
        }
        button->Link();
        // The loop leaves the button in its last pose, the disabled one, so it is put back to
        // idle.
        button->SnapTo(0);

        // Pulse.
        GameObject* dot = Element("Pulse", canvasObject, {160, 160}, {1, 0.55f, 0.1f, 1});
        // The centre lands on pixel row 480 - 600 / 2 = 180, the row PulseWidth reads. The
        // button's -200 gives row 380 for ButtonCentre in the same way. Moving either means
        // changing its helper.
        RectOf(dot)->SetAnchoredPosition({0, -600});
        pulse = dot->AddComponent<KToggle>();
        pulse->time = 1;
        auto grow = std::make_unique<TM_TR_Scale>();
        grow->scaleOff = {1, 1, 1};
        grow->scaleOn = {1.5f, 1.5f, 1};
        pulse->AddModule(std::move(grow));
        auto dim = std::make_unique<TM_Img_Fade>();
        dim->fadeOff = 1;
        dim->fadeOn = 0.25f;
        pulse->AddModule(std::move(dim));
        pulse->Link();
        rt.Step();
    }

    // The cast is unchecked: use it only on objects that have a RectTransform, as those made by
    // Element do.
    static RectTransform* RectOf(GameObject* g) { return static_cast<RectTransform*>(g->transform()); }
    static GameObject* Element(const char* name, GameObject* parent, Vector2 size, Color colour) {
        GameObject* g = GameObject::Create(name, parent);
        g->AddComponent<RectTransform>()->SetSizeDelta(size);
        g->AddComponent<Image>()->SetColor(colour);
        return g;
    }

    // Captures the next frame to the screenshot folder and returns its pixels.
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        std::string file = folder + "/" + std::to_string(++shots) + "_" + name + ".png";
        // The request must come before the step, since it is that step's frame that gets written.
        render->RequestCapture(file);
        rt.Step();
        EXPECT_TRUE(Files::Exists(file)) << file;
        return render->DrawToTexture();
    }

    // Pixel rows covered by the panel's blue, and the strongest blue seen.
    struct Band {
        // -1 means that no row matched; the test uses it to tell that the panel is out of sight.
        int top = -1, bottom = -1, blue = 0;
    };
    // Scans the middle column upwards, as row 0 is at the bottom: the first match is the lower
    // edge and the last one the upper. Greys fail the test against red, so the button isn't taken
    // for the panel. A panel fainter than about 0.16 alpha (40 of 255) counts as absent.
    static Band PanelBand(const Texture2D& t) {
        Band b;
        for (int y = 0; y < t.height(); ++y) {
            Color32 p = t.GetPixel32(270, y);
            if (p.b > 40 && p.b > p.r + 30 && p.b > p.g) {
                if (b.bottom < 0) b.bottom = y;
                b.top = y;
                b.blue = std::max(b.blue, static_cast<int>(p.b));
            }
        }
        return b;
    }
    static int PulseWidth(const Texture2D& t) {
        int w = 0;
        for (int x = 0; x < t.width(); ++x) {
            Color32 p = t.GetPixel32(x, 180);
            // Loose enough to count the dot at its faintest: at 0.25 alpha over black its red is
            // about 64, still above 40.
            w += p.r > 40 && p.r > p.b + 20 && p.g < p.r;
        }
        return w;
    }
    static Color32 ButtonCentre(const Texture2D& t) { return t.GetPixel32(270, 380); }

    // In the build folder and not a temporary one, so the pictures can be looked at after the run.
    std::string folder = std::string(QM_BINARY_DIR) + "/screenshots/animation";
    RenderSystem* render = nullptr;
    KToggle* panelToggle = nullptr;
    KState* button = nullptr;
    KToggle* pulse = nullptr;
    int shots = 0;
};

TEST_F(AnimationScreenshotTest, PanelButtonAndPulseInAHeadlessSequence) {
    pulse->StartLoop();

    // The panel slides in from above while it fades in, then back out.
    auto hidden = Shot("panel_hidden");
    EXPECT_EQ(PanelBand(*hidden).top, -1) << "above the screen and transparent";
    panelToggle->Show();
    // With the frame Shot takes, 14 frames or 0.23 s of the 0.5 s slide. The next 21 bring it to
    // 0.58 s, past its end.
    rt.StepFrames(13);
    auto showing = Shot("panel_showing");
    rt.StepFrames(20);
    auto shown = Shot("panel_shown");
    Band mid = PanelBand(*showing), full = PanelBand(*shown);
    ASSERT_GE(mid.top, 0);
    ASSERT_GE(full.top, 0);
    EXPECT_GT(mid.bottom, full.bottom) << "still on its way down";
    EXPECT_LT(mid.blue, full.blue) << "still fading in";
    // In pixels: 480 + 125 = 605 for the lower edge and 480 + 375 = 855 for the upper.
    EXPECT_NEAR(full.bottom, 480 + (500 - 250) / 2, 2);
    EXPECT_NEAR(full.top, 480 + (500 + 250) / 2, 2);
    panelToggle->Hide();
    rt.StepFrames(14);
    Band leaving = PanelBand(*Shot("panel_hiding"));
    ASSERT_GE(leaving.top, 0);
    EXPECT_GT(leaving.bottom, full.bottom);
    EXPECT_LT(leaving.blue, full.blue);
    rt.StepFrames(20);
    EXPECT_EQ(PanelBand(*Shot("panel_hidden_again")).top, -1);

    // The button through its four states.
    std::vector<Color32> seen{ButtonCentre(*Shot("button_idle"))};
    for (int s = 1; s < 4; ++s) {
        button->GoTo(s);
        // 16 frames with the one in Shot, about 0.27 s, so the 0.2 s change has finished before
        // the colour is read.
        rt.StepFrames(15);
        seen.push_back(ButtonCentre(*Shot("button_state_" + std::to_string(s))));
        EXPECT_EQ(button->currentState, s);
    }
    // Each channel is the state's colour times 255: 0.9 gives 230 and 0.55 gives 140. For the last
    // state, 0.35 x 0.5 x 255 is about 45.
    EXPECT_NEAR(seen[0].r, 230, 3);
    EXPECT_NEAR(seen[1].r, 140, 3);
    EXPECT_GT(seen[2].g, 200);
    EXPECT_LT(seen[2].r, 60);
    EXPECT_NEAR(seen[3].r, 45, 4) << "dark grey at half alpha over black";

    // The pulse grows and dims through each cycle, then starts again.
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) {
        widths.push_back(PulseWidth(*Shot("pulse_" + std::to_string(i))));
        // Samples lie 15 frames, a quarter of the 1 s cycle, apart, so the four spread over a
        // whole cycle wherever it stands. The dot's width runs from 80 to 120 pixels, which leaves
        // room for the 20 asked for below.
        rt.StepFrames(14);
    }
    EXPECT_TRUE(pulse->isRunning());
    EXPECT_GT(*std::max_element(widths.begin(), widths.end()), *std::min_element(widths.begin(), widths.end()) + 20);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

}  // namespace
