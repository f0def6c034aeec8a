/*
 * Runs a screen of four widgets through one long scripted sequence and judges it by the pixels,
 * texts and events that result, saving numbered screenshots on the way. The constructor builds the
 * carousel, the two prompts and the player out of plain images and labels, and joins them to
 * toggles whose modules move, scale, fade, tint or resize them. The single test then works the
 * widgets in turn on the same runtime, so each part starts from what the one before left behind.
 * Time passes only when frames are stepped, and each screenshot steps one as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Runtime.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/render/Texture.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Text.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

const Color kCardColours[] = {{0.1f, 0.6f, 0.6f, 1}, {0.9f, 0.65f, 0.15f, 1}, {0.9f, 0.35f, 0.35f, 1}};
const char* kCardNames[] = {"Audio trail", "Panel trail", "Kids' trail"};

AnimationCurve Linear() { return AnimationCurve::Linear(0, 0, 1, 1); }

// A test screen on the 540 x 960 headless surface: a carousel of three trail
// cards at the top, a message prompt, a progress prompt and the media player.
class WidgetScreenshotTest : public widget_test::WidgetTest {
protected:
    WidgetScreenshotTest() {
        // The folder's initialiser has already run when the constructor body starts, so the path
        // is ready to use here.
        Files::CreateDirectories(folder);
        // The scope lasts until the end of the constructor, so all four builders run inside it.
        Runtime::ConstructionScope scope;
        // The background is made first so that the panels lie over it, and it takes no pointer
        // events.
        MakeImage("Background", root(), {0, 0}, {1080, 1920}, {0.08f, 0.09f, 0.12f, 1})->raycastTarget = false;
        BuildCarousel();
        BuildPrompt();
        BuildProgress();
        BuildPlayer();
    }

    RichTextLabel* Label(const std::string& text, GameObject* parent, Vector2 pos, Vector2 size, Color colour,
                         float fontSize = 44) {
        auto* l = MakeRect("Label", parent, pos, size)->gameObject()->AddComponent<RichTextLabel>();
        l->SetText(text);
        l->SetColor(colour);
        l->SetFontSize(fontSize);
        l->alignment = TextAnchor::MiddleCenter;
        // A label lies over a button or a card; without this it could catch the touches meant for
        // what is behind it.
        l->raycastTarget = false;
        return l;
    }

    void BuildCarousel() {
        Image* strip = MakeImage("Carousel", root(), {0, 450}, {1080, 700}, {0.12f, 0.13f, 0.18f, 1});
        std::vector<KToggle*> cards;
        for (int i = 0; i < 3; ++i) {
            Image* card = MakeImage(kCardNames[i], strip->gameObject(), {0, 0}, {520, 620}, kCardColours[i]);
            // Cards leave pointer events to the strip, which carries the swipe list.
            card->raycastTarget = false;
            Label(kCardNames[i], card->gameObject(), {0, -220}, {500, 90}, Color::white(), 48);
            KToggle* t = card->gameObject()->AddComponent<KToggle>();
            auto move = std::make_unique<TM_RcT_Move>();
            move->rtrSrc.Reset(static_cast<RectTransform*>(card->transform()));
            // The toggle's value runs from 0 to 1 and carries the card from 1300 units left to
            // 1300 units right. With the linear curve a value of 0.5 gives x = 0, the middle of
            // the strip.
            move->moveOff = {-1300, 0, 0};
            move->moveOn = {1300, 0, 0};
            move->curve = Linear();
            t->AddModule(std::move(move));
            // Largest in the middle of the strip.
            auto scale = std::make_unique<TM_TR_Scale>();
            scale->tRSrc.Reset(card->transform());
            scale->scaleOff = {0.7f, 0.7f, 1};
            scale->scaleOn = {1, 1, 1};
            // The curve rises to 1 at the middle and falls back to 0 at both ends, so a card has
            // its full size at x = 0 and 0.7 of it at either far end. Its peak has to stay at the
            // value where the move crosses the middle.
            scale->curve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
            t->AddModule(std::move(scale));
            cards.push_back(t);
        }
        carousel = strip->gameObject()->AddComponent<KSwipeToggleList>();
        // The order of the list sets the numbers that OnItemSelected reports: the panel trail is 1
        // and the kids' trail is 2.
        for (auto* c : cards) carousel->currentCards.emplace_back(c);
    }

    void BuildPrompt() {
        Image* panel = MakeImage("Prompt", root(), {0, -120}, {820, 560}, {0.95f, 0.93f, 0.88f, 1});
        GameObject* g = panel->gameObject();
        auto* group = g->AddComponent<CanvasGroup>();
        prompt = g->AddComponent<KUI_PromptMedium>();
        KToggle* show = g->AddComponent<KToggle>();
        // At 60 frames a second this takes 18 frames. The waits and the half-open picture in the
        // test depend on it.
        show->time = 0.3f;
        auto fade = std::make_unique<TM_UI_CanvasGroup>();
        fade->cgSrc.Reset(group);
        fade->canvasGroupOff = 0;
        fade->canvasGroupOn = 1;
        show->AddModule(std::move(fade));
        auto grow = std::make_unique<TM_TR_Scale>();
        // The scale shrinks the whole panel about its middle, so while it opens its corners are
        // still uncovered. The test uses this to tell half open from open.
        grow->tRSrc.Reset(panel->transform());
        grow->scaleOff = {0.6f, 0.6f, 1};
        grow->scaleOn = {1, 1, 1};
        show->AddModule(std::move(grow));
        prompt->tMainShow.Reset(show);
        Color ink{0.15f, 0.12f, 0.1f, 1};
        prompt->title.Reset(Label("", g, {0, 170}, {760, 160}, ink, 52));
        prompt->content.Reset(Label("", g, {0, 10}, {760, 140}, ink, 36));
        Image* button = MakeImage("OK", g, {0, -180}, {320, 110}, {0.2f, 0.5f, 0.3f, 1});
        prompt->mainButton.Reset(button->gameObject()->AddComponent<KUI_TButton>());
        prompt->mainButtonText.Reset(Label("OK", button->gameObject(), {0, 0}, {300, 100}, Color::white()));
    }

    void BuildProgress() {
        Image* panel = MakeImage("Progress", root(), {0, -560}, {820, 240}, {0.2f, 0.22f, 0.3f, 1});
        GameObject* g = panel->gameObject();
        auto* group = g->AddComponent<CanvasGroup>();
        progress = g->AddComponent<KUI_ProgressPrompBase>();
        KToggle* show = g->AddComponent<KToggle>();
        auto fade = std::make_unique<TM_UI_CanvasGroup>();
        fade->cgSrc.Reset(group);
        fade->canvasGroupOff = 0;
        fade->canvasGroupOn = 1;
        show->AddModule(std::move(fade));
        progress->tMainShow.Reset(show);
        progress->title.Reset(Label("", g, {0, 60}, {760, 80}, Color::white(), 40));
        Image* track = MakeImage("Track", g, {0, -40}, {700, 36}, {0.35f, 0.37f, 0.45f, 1});
        RectTransform* bar = MakeRect("Bar", track->gameObject(), {0, 0}, {0, 36});
        // Anchor and pivot both sit at the left middle of the track, so a growing width extends
        // the bar to the right only and its left end stays put.
        bar->SetAnchors({0, 0.5f}, {0, 0.5f});
        bar->SetPivot({0, 0.5f});
        bar->gameObject()->AddComponent<Image>()->SetColor({0.3f, 0.8f, 1, 1});
        KToggle* fill = bar->gameObject()->AddComponent<KToggle>();
        auto width = std::make_unique<TM_RcT_SizeX>();
        width->rtrSrc.Reset(bar);
        width->sizeXOff = 0;
        // This matches the width of the track, so progress 1 fills it. Progress 0.25 gives 175
        // units, which is 87.5 pixels on the screen.
        width->sizeXOn = 700;
        width->curve = Linear();
        fill->AddModule(std::move(width));
        progress->tProgressBar.Reset(fill);
        Image* cancel = MakeImage("Cancel", g, {300, 60}, {120, 60}, {0.6f, 0.2f, 0.2f, 1});
        progress->mainButton.Reset(cancel->gameObject()->AddComponent<KUI_TButton>());
    }

    void BuildPlayer() {
        GameObject* g = MakeImage("Player", root(), {0, -830}, {900, 160}, {0.16f, 0.17f, 0.22f, 1})->gameObject();
        player = g->AddComponent<KUI_MediaPlayer>();
        auto* source = g->AddComponent<AudioSource>();
        player->audioSource.Reset(source);
        Image* button = MakeImage("PlayPause", g, {-360, 0}, {130, 130}, {0.25f, 0.7f, 0.35f, 1});
        KToggle* look = button->gameObject()->AddComponent<KToggle>();
        auto tint = std::make_unique<TM_Img_ColorChangeRGBA>();
        tint->imgSrc.Reset(button);
        tint->colorChangeOff = {0.25f, 0.7f, 0.35f, 1};
        tint->colorChangeOn = {0.95f, 0.55f, 0.15f, 1};
        look->AddModule(std::move(tint));
        // Both words lie in the same place with opposite fades: "Play" shows while the toggle is
        // off and "Pause" while it is on.
        for (auto [text, off, on] : {std::tuple{"Play", 1.0f, 0.0f}, std::tuple{"Pause", 0.0f, 1.0f}}) {
            RichTextLabel* l = Label(text, button->gameObject(), {0, 0}, {130, 60}, Color::white(), 34);
            auto fade = std::make_unique<TM_Txt_Fade>();
            fade->imgSrc.Reset(l);
            fade->fadeOff = off;
            fade->fadeOn = on;
            look->AddModule(std::move(fade));
        }
        player->playPauseToggle.Reset(look);
        Image* track = MakeImage("Track", g, {20, 0}, {560, 16}, {0.35f, 0.37f, 0.45f, 1});
        RectTransform* lineRect = MakeRect("Line", track->gameObject(), {0, 0}, {560, 16});
        lineRect->SetAnchors({0, 0.5f}, {0, 0.5f});
        lineRect->SetPivot({0, 0.5f});
        lineRect->gameObject()->AddComponent<Image>()->SetColor({1, 0.85f, 0.3f, 1});
        KToggle* line = lineRect->gameObject()->AddComponent<KToggle>();
        auto width = std::make_unique<TM_RcT_SizeX>();
        width->rtrSrc.Reset(lineRect);
        // No width range is set here, unlike for the progress bar; the player receives the
        // rectangle itself through audioLineRT. The test expects the whole clip to span the 560
        // units of the track.
        width->curve = Linear();
        line->AddModule(std::move(width));
        player->audioLineToggle.Reset(line);
        player->audioLineRT.Reset(lineRect);
        player->timeText.Reset(Label("", g, {380, 0}, {160, 70}, Color::white(), 40));
        // At 1000 samples a second, 95400 samples last 95.4 seconds, and the low rate keeps the
        // buffer small. The odd 0.4 keeps the time checks away from a change of second.
        std::vector<float> silence(static_cast<size_t>(95.4f * 1000), 0.0f);
        player->audioClip = AudioClip::Create("narration", 1000, 1, silence);
    }

    // Captures the next frame to the screenshot folder and returns its pixels.
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        // The padded number makes the files sort in the order they were taken, as in 01_start.png.
        ++shots;
        std::string file = folder + "/" + (shots < 10 ? "0" : "") + std::to_string(shots) + "_" + name + ".png";
        render->RequestCapture(file);
        // The capture is written while this frame runs, so a call also moves every animation on by
        // one frame. The Draw below steps nothing further and returns the state just captured.
        rt.Step();
        EXPECT_TRUE(Files::Exists(file)) << file;
        return Draw();
    }
    // The colour at a point given in canvas units from the centre.
    static Color32 At(const Texture2D& t, Vector2 canvasPoint) {
        Vector2 p = ScreenAt(canvasPoint);
        return t.GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Compares red, green and blue but not alpha. The wanted part is cut to an integer, so 0.1
    // becomes 25 and the default tolerance accepts 13 to 37.
    static bool Near(Color32 c, Color want, int tolerance = 12) {
        auto close = [&](uint8_t v, float w) { return std::abs(static_cast<int>(v) - static_cast<int>(w * 255)) <= tolerance; };
        return close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b);
    }
    // How far a bright bar reaches along a row, in screen pixels from `fromX`.
    static int BarLength(const Texture2D& t, int fromX, int y) {
        int n = 0;
        for (int x = fromX; x < t.width(); ++x, ++n) {
            Color32 c = t.GetPixel32(x, y);
            // The sum separates bar from track: the progress bar gives about 535 and the player's
            // line about 547, while their tracks stay near 297. New colours must keep to their
            // side of 450.
            if (c.r + c.g + c.b < 450) break;
        }
        return n;
    }
    void SwipeCarousel(float fraction, const std::string& midName) {
        // Starts right of the middle so that a swipe to the left has room. A fraction of -0.25
        // moves the finger 135 pixels in eight equal steps, from x = 420 to 285.
        Vector2 from = ScreenAt({300, 450});
        FingerDown(0, from);
        rt.Step();
        for (int i = 1; i <= 4; ++i) {
            FingerMove(0, from + Vector2{fraction * ScreenWidth() * static_cast<float>(i) / 8.0f, 0});
            rt.Step();
        }
        // Taken half way with the finger still down. The shot steps a frame without a move, so the
        // finger rests briefly before the drag goes on.
        Shot(midName);
        for (int i = 5; i <= 8; ++i) {
            FingerMove(0, from + Vector2{fraction * ScreenWidth() * static_cast<float>(i) / 8.0f, 0});
            rt.Step();
        }
        FingerUp(0, from + Vector2{fraction * ScreenWidth(), 0});
        rt.Step();
        // Gives the carousel time to settle on a card before the caller looks at it.
        StepSeconds(0.3f);
    }

    std::string folder = std::string(QM_BINARY_DIR) + "/screenshots/widgets";
    KSwipeToggleList* carousel = nullptr;
    KUI_PromptMedium* prompt = nullptr;
    KUI_ProgressPrompBase* progress = nullptr;
    KUI_MediaPlayer* player = nullptr;
    int shots = 0;
};

TEST_F(WidgetScreenshotTest, CarouselPromptProgressAndPlayerInAHeadlessSequence) {
    player->SetNewClip();
    player->ResetClip();
    rt.Step();

    // At rest: the first trail in the middle, both prompts closed, the player paused.
    auto start = Shot("start");
    // The point lies 50 units above the middle of the card, clear of the name in its lower part.
    EXPECT_TRUE(Near(At(*start, {0, 500}), kCardColours[0]));
    EXPECT_FALSE(Near(At(*start, {0, -120}), {0.95f, 0.93f, 0.88f, 1})) << "the prompt is closed";
    // 95.4 seconds are shown as 95 whole seconds.
    EXPECT_EQ(player->timeText->text(), "01:35");

    // Two swipes to the left bring the panel trail, then the kids' trail, to the middle.
    std::vector<int> selected;
    // Added after the start picture, so the list holds only what the two swipes select.
    carousel->OnItemSelected.AddListener([&](int i) { selected.push_back(i); });
    SwipeCarousel(-0.25f, "carousel_dragging");
    auto second = Shot("carousel_panel_trail");
    EXPECT_TRUE(Near(At(*second, {0, 500}), kCardColours[1]));
    SwipeCarousel(-0.25f, "carousel_dragging_again");
    auto third = Shot("carousel_kids_trail");
    EXPECT_TRUE(Near(At(*third, {0, 500}), kCardColours[2]));
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));

    // The prompt opens: growing and fading in, then in full with its title on two lines.
    prompt->Show("Welcome to the\xE2\x99\xAAtapestry", "Tap a panel to hear its story", [] {});
    rt.StepFrames(8);
    // Eight frames and the one stepped by Shot make 9 of the 18 that the opening takes, so the
    // panel is caught half way.
    auto opening = Shot("prompt_opening");
    StepSeconds(0.4f);
    auto open = Shot("prompt_open");
    // A point near the panel's lower left corner: covered once open, not yet while it grows.
    Vector2 corner{-380, -120 - 250};
    EXPECT_TRUE(Near(At(*open, corner), {0.95f, 0.93f, 0.88f, 1}));
    EXPECT_FALSE(Near(At(*opening, corner), {0.95f, 0.93f, 0.88f, 1})) << "still smaller while opening";
    // The wide tolerance still proves something: the wanted red is 242, so at least 82 is needed,
    // while the bare background has about 20. The check after it, with the normal tolerance, shows
    // that the fade is not finished.
    EXPECT_TRUE(Near(At(*opening, {0, -120}), {0.95f, 0.93f, 0.88f, 1}, 160)) << "but already fading in";
    EXPECT_FALSE(Near(At(*opening, {0, -120}), {0.95f, 0.93f, 0.88f, 1}));
    EXPECT_EQ(prompt->title->layout().lines.size(), 2u);
    prompt->Close();
    // Lets the prompt finish closing before the progress prompt appears.
    StepSeconds(0.4f);

    // The progress prompt opens with its first progress and fills.
    progress->SetTitle("Downloading the trail");
    progress->SetProgress(0.25f);
    StepSeconds(0.3f);
    auto quarter = Shot("progress_25");
    progress->SetProgress(0.7f);
    // Only the frame inside Shot passes after the new value, so the bar has to be at 70% by then.
    auto most = Shot("progress_70");
    // The track is centred and 700 wide, so it starts at -350; one pixel is added to stay clear of
    // the blended edge. The row is the panel's -560 plus the track's -40.
    int barLeft = static_cast<int>(ScreenAt({-350, 0}).x) + 1;
    int barRow = static_cast<int>(ScreenAt({0, -600}).y);
    // The length is in pixels at half the canvas scale, which makes the full track 350.
    EXPECT_NEAR(BarLength(*quarter, barLeft, barRow), 350 * 0.25f / 1, 4);
    EXPECT_NEAR(BarLength(*most, barLeft, barRow), 350 * 0.7f, 4);
    progress->SetProgress(1);
    StepSeconds(0.4f);

    // The player plays: the line grows and the time counts down with the sound.
    player->PlayPause();
    StepSeconds(5);
    auto playing = Shot("player_playing");
    // After 5 of the 95.4 seconds 90.4 are left. The 0.4 covers 24 frames, so the extra frame of
    // the shot does not change the text.
    EXPECT_EQ(player->timeText->text(), "01:30");
    // The point is 50 units above the button's middle: inside its half height of 65 but above the
    // word, which takes up 30.
    EXPECT_TRUE(Near(At(*playing, {-360, -830 + 50}), {0.95f, 0.55f, 0.15f, 1})) << "the button shows playing";
    StepSeconds(10);
    auto later = Shot("player_later");
    EXPECT_EQ(player->timeText->text(), "01:20");
    int lineLeft = static_cast<int>(ScreenAt({20 - 280, 0}).x) + 1;
    int lineRow = static_cast<int>(ScreenAt({0, -830}).y);
    int early = BarLength(*playing, lineLeft, lineRow), late = BarLength(*later, lineLeft, lineRow);
    // The full track is 280 pixels, so 5 seconds give about 14.7 and 15 seconds about 44.
    EXPECT_NEAR(early, 280 * 5 / 95.4f, 2);
    EXPECT_NEAR(late, 280 * 15 / 95.4f, 2);
    player->PlayPause();
    StepSeconds(0.3f);
    auto paused = Shot("player_paused");
    EXPECT_TRUE(Near(At(*paused, {-360, -830 + 50}), {0.25f, 0.7f, 0.35f, 1})) << "back to the play look";
    // An exact match is possible because no frame runs between the later picture and the call that
    // pauses.
    EXPECT_EQ(BarLength(*paused, lineLeft, lineRow), late) << "the line holds where the sound paused";
    // Covers the whole sequence, so an error logged by one of the earlier widgets also fails the
    // test here.
    for (auto& m : log.messages) EXPECT_NE(m.type, LogType::Error) << m.message;
}

}  // namespace
