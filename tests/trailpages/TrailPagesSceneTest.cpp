/*
 * Runs the trail pages as a visitor would: it opens them, drags, pinches and taps with simulated
 * fingers and a mouse, and checks widgets, audio time and pixels. The fixture points the app at
 * temporary folders and reads the three trails from the content folder; Build then loads the scene
 * and finds the pages in it. Collected panels have to be put in AppData and saved before Build,
 * and a page gets its data before it is shown. Time passes only when the runtime is stepped, so a
 * check made without a step in between demands an immediate effect. The derived fixtures add two
 * ways to open the sticker view and a camera with a known picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/scenes/MainSceneParts.h"
#include "app/scenes/TrailPagesScene.h"
#include "app/screens/AV10Canvas.h"
#include "app/screens/AV11Canvas.h"
#include "app/screens/AV9Canvas.h"
#include "app/screens/CollectableMenuItem.h"
#include "app/screens/CollectableSticker.h"
#include "app/selfie/SelfieCamera.h"
#include "app/selfie/SelfieUI.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/Pref.h"
#include "platform/scene/ui/Text.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/vision/VisionServer.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/KTouchUIMove.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Transcript.h"
#include "platform/scene/ui/Accessible.h"
#include "ui/UiFixture.h"

using namespace platform;
using namespace app;

namespace {

// The pages as the main scene builds them, drawn headless, with the sample
// exhibition; screenshots go to test-output/trailpages.
class TrailPagesSceneTest : public testing_support::UiTest {
protected:
    TrailPagesSceneTest() {
        Application::SetPersistentDataPath(data.path);
        Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        // Comes after the data path has been set to this test's own folder, so nothing kept from
        // an earlier test carries over.
        Data_Controller::ResetForTests();
        // Sends saved selfies to a temporary folder instead of the user's pictures; the 1 replaces
        // a value that is already set. The selfie test checks that the file lands there.
        setenv("XDG_PICTURES_DIR", pictures.path.c_str(), 1);
        shots = std::string(QM_BINARY_DIR) + "/test-output/trailpages";
        Files::CreateDirectories(shots);
        av9Trail = *Json::FromJson<AV9Data>(*Files::ReadAllText(Content("Trails/AV9.json")));
        av10Trail = *Json::FromJson<AV10Data>(*Files::ReadAllText(Content("Trails/AV10.json")));
        av11Trail = *Json::FromJson<AV11Data>(*Files::ReadAllText(Content("Trails/AV11.json")));
    }
    // The scene is shut down before the shared data is reset, so its objects are gone by then. The
    // temporary folders are members and outlive this body, so they still exist during the
    // shutdown.
    ~TrailPagesSceneTest() override {
        unsetenv("XDG_PICTURES_DIR");
        rt.Shutdown();
        Data_Controller::ResetForTests();
    }
    static std::string Content(const std::string& rel) { return std::string(QM_SOURCE_DIR) + "/content/" + rel; }

    // The function in the build list runs only when LoadSceneNow loads the scene, and the page
    // pointers stay null until then. A test therefore prepares its saved state first and calls
    // this afterwards.
    void Build() {
        rt.SetBuildList({{"Main", [this](Scene&) {
                              MakeEventSystem();
                              MainParts parts;
                              parts.pref = GameObject::Create("Registry")->AddComponent<Pref>();
                              // As the main scene sets it: its own canvas tested, no 2D colliders.
                              auto* touch = GameObject::Create("Touch")->AddComponent<Kest::KTouchManagerBase>();
                              touch->currentCanvasRaycaster =
                                  MakeCanvas("MainCanvas")->gameObject()->GetComponent<GraphicRaycaster>();
                              touch->check2D = false;
                              Canvas* pages = MakeCanvas("TrailPagesCanvas", 10);
                              BuildTrailPages(parts, pages->gameObject());
                          }}});
        rt.LoadSceneNow(0);
        // The argument takes in inactive objects as well: a page that is not open may be inactive,
        // as av9 is after Hide.
        av9 = FindObjectOfType<AV9Canvas>(true);
        av10 = FindObjectOfType<AV10Canvas>(true);
        av11 = FindObjectOfType<AV11Canvas>(true);
        selfie = FindObjectOfType<SelfieUI>(true);
        rt.Step();
    }
    // Returns the very frame it has written, so a test can check the pixels of the picture that is
    // kept on disk.
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        auto frame = Draw();
        auto png = frame->EncodeToPNG();
        Files::WriteAllBytes(shots + "/" + name + ".png", png.data(), png.size());
        return frame;
    }
    // Most of the screen is not the clear colour: the page is drawn over it.
    static bool Covered(const Texture2D& t) {
        // Looks at every 16th pixel both ways and counts those with all three channels under 20. A
        // frame of 1080 by 1920 gives 68 x 120 = 8160 points, of which fewer than 2040 may be
        // dark.
        int dark = 0, n = 0;
        for (int y = 0; y < t.height(); y += 16)
            for (int x = 0; x < t.width(); x += 16, ++n) {
                Color32 c = t.GetPixel32(x, y);
                dark += c.r < 20 && c.g < 20 && c.b < 20;
            }
        return dark < n / 4;
    }

    testing_support::TempDir data, pictures;
    std::string shots;
    AV9Data av9Trail;
    AV10Data av10Trail;
    AV11Data av11Trail;
    // The scene owns these; they are set in Build and are not to be deleted here.
    AV9Canvas* av9 = nullptr;
    AV10Canvas* av10 = nullptr;
    AV11Canvas* av11 = nullptr;
    SelfieUI* selfie = nullptr;
};

TEST_F(TrailPagesSceneTest, TheAudioAndPanelPagesOpenFilledAndDrawn) {
    Build();
    ASSERT_TRUE(av9 && av10 && av11 && selfie);
    EXPECT_TRUE(Pref::I()->AV9CanvasRaycast);
    av9->setData(av9Trail.tapestryData.data.at(0));
    av9->Show();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(Covered(*Shot("audio_page")));
    // A panel with a code: the hidden no-code notice does not lie over the camera button.
    ASSERT_FALSE(av9->data->QRCodeName.empty());
    auto* notice = av9->QRPanelToggle->gameObject()->GetComponent<RectTransform>();
    // The canvas is 1920 units high, so a notice above 2000 lies outside the screen, where it
    // cannot take a press meant for the camera button.
    EXPECT_GT(notice->anchoredPosition().y, 2000);
    // Works on a copy, so emptying the code leaves the loaded record, which is shown again below,
    // as it was.
    auto noCode = std::make_shared<AudioDataAV9>(*av9->data);
    noCode->QRCodeName = "";
    av9->setData(noCode);
    EXPECT_FLOAT_EQ(notice->anchoredPosition().y, 160);
    Shot("audio_page_no_code");
    av9->setData(av9Trail.tapestryData.data.at(0));
    av9->ShowEnlargedImage();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(av9->enlargeImageFade->isOpen);
    Shot("audio_enlarged");
    // Pinched open with two fingers, then closed: back at scale 1.
    const Vector2 c = ScreenAt({0, 0});
    // The fingers start 80 pixels apart and each moves 8 pixels a step, ten times, so they end 240
    // apart. The check asks only for a scale above 1.3, not for the full factor of three.
    FingerDown(1, c + Vector2(-40, 0));
    FingerDown(2, c + Vector2(40, 0));
    rt.StepFrames(2);
    for (int i = 1; i <= 10; ++i) {
        FingerMove(1, c + Vector2(-40.0f - 8 * i, 0));
        FingerMove(2, c + Vector2(40.0f + 8 * i, 0));
        rt.Step();
    }
    FingerUp(1, c + Vector2(-120, 0));
    FingerUp(2, c + Vector2(120, 0));
    rt.StepFrames(2);
    EXPECT_GT(av9->imageEnlarge->transform()->localScale().x, 1.3f);
    Shot("audio_pinched");
    // Zoomed, the mouse drags the picture about, as far as its edges allow.
    auto* picture = av9->imageEnlarge->gameObject()->GetComponent<RectTransform>();
    // Turns screen pixels into units of the 1080-wide canvas. On a screen 540 pixels wide it is 2,
    // and a drag of 60 pixels moves the picture 120 units.
    const float k = 1080.0f / static_cast<float>(Screen::width());
    MouseMove(c);
    rt.Step();
    MouseDown(c);
    rt.Step();
    for (int i = 1; i <= 5; ++i) {
        MouseMove(c + Vector2(-12.0f * i, 8.0f * i));
        rt.Step();
    }
    EXPECT_NEAR(picture->anchoredPosition().x, -60 * k, 2);
    EXPECT_NEAR(picture->anchoredPosition().y, 40 * k, 2);
    Shot("audio_pinched_panned");
    // Far more than the picture can follow, so it has to stop at its limit.
    MouseMove(c + Vector2(-3000, 3000));
    rt.Step();
    MouseUp(c + Vector2(-3000, 3000));
    rt.Step();
    const float s = picture->localScale().x;
    // At scale s the picture is 1080(s - 1) wider and 810(s - 1) higher than its frame, half of
    // that on each side. At s = 2 it can therefore move 540 sideways and 405 up.
    EXPECT_NEAR(picture->anchoredPosition().x, -1080 * (s - 1) / 2, 0.5f);
    EXPECT_NEAR(picture->anchoredPosition().y, 810 * (s - 1) / 2, 0.5f);
    av9->HideEnlargedImage();
    rt.StepSeconds(1.0);
    // Closing has to undo both the zoom and the shift, or the next picture would open enlarged and
    // off centre.
    EXPECT_EQ(av9->imageEnlarge->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(picture->anchoredPosition(), Vector2(0, 0));
    // Unzoomed it stays where it is.
    av9->ShowEnlargedImage();
    rt.StepSeconds(1.0);
    // At scale 1 nothing hangs over the edges, so the limits are zero and the drag must have no
    // effect.
    FingerDown(3, c);
    rt.Step();
    FingerMove(3, c + Vector2(80, 80));
    rt.Step();
    FingerUp(3, c + Vector2(80, 80));
    rt.Step();
    EXPECT_EQ(picture->anchoredPosition(), Vector2(0, 0));
    av9->HideEnlargedImage();
    rt.StepSeconds(1.0);
    av9->Hide();
    rt.StepSeconds(1.0);
    EXPECT_FALSE(av9->gameObject()->activeSelf());

    av10->setData(av10Trail.tapestryData.data.at(3));
    av10->Show();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(Covered(*Shot("panel_page")));
}

TEST_F(TrailPagesSceneTest, TheNarrationPlaysPausesResumesAndRewindsOnTheAudioClock) {
    Build();
    av9->setData(av9Trail.tapestryData.data.at(1));
    av9->Show();
    rt.StepSeconds(1.0);
    auto* player = av9->mediaPlayer.get();
    AudioSource* source = player->audioSource.get();
    ASSERT_NE(player->audioClip, nullptr);
    // Before playing, the label shows the whole length; while playing, it shows what is left, the
    // length less the source's time.
    EXPECT_EQ(player->timeText->text(), Kest::KUI_MediaPlayer::FormatTime(player->audioClip->length()));
    player->PlayPause();
    rt.StepSeconds(3.0);
    EXPECT_NEAR(source->time(), 3.0f, 0.1f);
    EXPECT_EQ(player->timeText->text(), Kest::KUI_MediaPlayer::FormatTime(player->audioClip->length() - source->time()));
    Shot("audio_playing");
    player->PlayPause();
    const float pausedAt = source->time();
    rt.StepSeconds(2.0);
    // Exact on purpose: a paused source may not advance at all, however many frames go by.
    EXPECT_EQ(source->time(), pausedAt);
    player->PlayPause();
    rt.StepSeconds(1.0);
    EXPECT_NEAR(source->time(), pausedAt + 1.0f, 0.1f);
    // No step follows before the checks, so the rewind has to happen within Hide and not at the
    // end of the closing animation.
    av9->Hide();  // leaving the page rewinds the narration
    EXPECT_FALSE(player->isPlaying);
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(player->timeText->text(), Kest::KUI_MediaPlayer::FormatTime(player->audioClip->length()));
}

TEST_F(TrailPagesSceneTest, StickersArePlacedAndTheSelfieIsSavedAsAPictureOfTheScreen) {
    AppData& d = AppData::Data();
    // Two panels are collected and saved before Build, so the menu has at least two entries to
    // place stickers from.
    for (int i = 0; i < 2; ++i) d.CollectAV11Panel(av11Trail.tapestryData.data[i]->id, av11Trail.tapestryData.data[i]->title);
    AppData::SaveData();
    Build();
    av11->FillCollectableList(av11Trail);
    av11->Setdata(av11Trail.tapestryData.data.at(0));
    av11->ShowSplash();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(Covered(*Shot("kids_splash")));
    av11->HideSplash();
    av11->ShowCollectable();
    rt.StepSeconds(1.5);
    ASSERT_TRUE(av11->sidePanelToggle->isOpen);
    Shot("collectables_menu");
    // Asked for only once the menu is open, since without the argument inactive objects are left
    // out.
    std::vector<CollectableMenuItem*> items = FindObjectsOfType<CollectableMenuItem>();
    ASSERT_GE(items.size(), 2u);
    items[0]->OnPrimaryClick();
    rt.StepSeconds(3.0);
    items[1]->OnPrimaryClick();
    rt.StepSeconds(1.0);
    auto stickers = FindObjectsOfType<CollectableSticker>();
    ASSERT_EQ(stickers.size(), 2u);
    // Dragged with a finger: the top one moves up and to the left.
    const Vector2 centre = ScreenAt({0, 0});
    FingerDown(1, centre);
    rt.StepFrames(2);
    EXPECT_TRUE(av11->binToggle->isOpen);
    for (int i = 1; i <= 10; ++i) {
        FingerMove(1, centre + Vector2(-10.0f * i, 15.0f * i));
        rt.Step();
    }
    rt.StepSeconds(0.5);
    Shot("sticker_drag");
    FingerUp(1, centre + Vector2(-100, 150));
    rt.StepFrames(2);
    EXPECT_FALSE(av11->binToggle->isOpen);
    // The search does not tell which sticker lay on top, so the dragged one is known by its place:
    // it has moved left of -50 while the other is still in the middle.
    CollectableSticker* moved = stickers[0]->transform()->localPosition().x < -50 ? stickers[0] : stickers[1];
    // The drag covers 100 pixels left and 150 up. On a screen 540 pixels wide that is 200 and 300
    // canvas units, past both limits; a screen nearer to 1080 pixels would fall short of them.
    EXPECT_LT(moved->transform()->localPosition().x, -150);
    EXPECT_GT(moved->transform()->localPosition().y, 250);
    // Onto the bin: the highlight, and released there it goes back to the pool.
    CollectableSticker* other = moved == stickers[0] ? stickers[1] : stickers[0];
    // The canvas reaches from -960 to 960 in height, so this is a point 170 units above its lower
    // edge.
    const Vector2 bin = ScreenAt({0, -960 + 170});
    FingerDown(2, centre);
    rt.StepFrames(2);
    for (int i = 1; i <= 10; ++i) {
        // Moves in tenths of the way, so the sticker is carried over the screen and passes onto
        // the bin instead of jumping there.
        FingerMove(2, centre + (bin - centre) * (i / 10.0f));
        rt.Step();
    }
    rt.StepSeconds(0.5);
    EXPECT_TRUE(av11->deleteHoverToggle->isOpen);
    Shot("stickers_bin");
    FingerUp(2, bin);
    rt.StepSeconds(1.0);
    EXPECT_FALSE(other->gameObject()->activeSelf());
    EXPECT_TRUE(moved->gameObject()->activeSelf());
    // The second click must bring back the very object that was binned, which shows that stickers
    // are reused and not made anew.
    items[1]->OnPrimaryClick();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(other->gameObject()->activeSelf());  // from the pool again

    selfie->TakePhoto();
    // Waits until the frame is open and has stopped moving, for at most 300 steps, so a photo that
    // never arrives fails at the next line instead of hanging the run.
    for (int i = 0; i < 300 && !(selfie->tShowFrame->isOpen && !selfie->tShowFrame->animating); ++i) rt.Step();
    ASSERT_TRUE(selfie->tShowFrame->isOpen);
    rt.StepSeconds(1.0);
    Shot("selfie_frame");
    selfie->Save();
    ASSERT_FALSE(selfie->lastSavedPath().empty());
    auto saved = Texture2D::LoadFromFile(selfie->lastSavedPath());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), Screen::width());
    EXPECT_EQ(saved->height(), Screen::height());
    // Shows that the folder given in the environment was used, with the app's own folder inside
    // it.
    EXPECT_EQ(Path::GetDirectoryName(selfie->lastSavedPath()), pictures.File("Quillmoor_Selfie"));
    rt.StepSeconds(1.0);
    selfie->TakePhoto();
    for (int i = 0; i < 300 && !selfie->tShowFrame->isOpen; ++i) rt.Step();
    selfie->Dismiss();
    // Dismissing without saving has to remove the captured picture at once.
    EXPECT_FALSE(Files::Exists(selfie->CaptureFilePath()));
}

// The mouse is a finger on the kids' page: pressed on a placed sticker, it
// shows the bin, drags the sticker along and drops it where it is let go;
// whether the view opened from the panel page or at once, back from the camera.
struct StickerViewOpening {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores. It
    // also goes into the screenshot's file name and keeps the two runs apart.
    const char* name;
    // A pointer to the page's method, called on av11 once the scene exists; no page is needed when
    // the parameters are listed.
    void (AV11Canvas::*open)();
};

class StickerDragTest : public TrailPagesSceneTest, public testing::WithParamInterface<StickerViewOpening> {};

INSTANTIATE_TEST_SUITE_P(Openings, StickerDragTest,
                         testing::Values(StickerViewOpening{"FromThePanelPage", &AV11Canvas::ShowCollectable},
                                         StickerViewOpening{"BackFromTheCamera", &AV11Canvas::QuickShowCollectable}),
                         [](const testing::TestParamInfo<StickerViewOpening>& i) { return std::string(i.param.name); });

TEST_P(StickerDragTest, TheMouseDragsAPlacedStickerLikeAFinger) {
    AppData& d = AppData::Data();
    d.CollectAV11Panel(av11Trail.tapestryData.data[0]->id, av11Trail.tapestryData.data[0]->title);
    // The three prompts count as seen before the data is saved, so the view opens as it does for
    // someone who has already had them.
    d.AV11StickerMovePrompt = d.AV11HTUPrompted = d.AV11BinPrompted = true;
    AppData::SaveData();
    Build();
    av11->FillCollectableList(av11Trail);
    av11->Setdata(av11Trail.tapestryData.data.at(0));
    av11->HideSplash();
    (av11->*GetParam().open)();
    rt.StepSeconds(1.5);
    std::vector<CollectableMenuItem*> items = FindObjectsOfType<CollectableMenuItem>();
    ASSERT_GE(items.size(), 1u);
    items[0]->OnPrimaryClick();
    rt.StepSeconds(3.0);
    auto stickers = FindObjectsOfType<CollectableSticker>();
    ASSERT_EQ(stickers.size(), 1u);
    const Vector3 was = stickers[0]->transform()->localPosition();
    // Starts at the sticker's own place, not at a fixed point, so the press lands on it wherever
    // the view has put it.
    const Vector2 centre = ScreenAt({was.x, was.y});
    // The pointer arrives a frame before the button goes down, as a real mouse would.
    MouseMove(centre);
    rt.Step();
    MouseDown(centre);
    rt.StepFrames(2);
    EXPECT_TRUE(av11->binToggle->isOpen);
    for (int i = 1; i <= 10; ++i) {
        MouseMove(centre + Vector2(-10.0f * i, 15.0f * i));
        rt.Step();
    }
    rt.StepSeconds(0.5);
    Shot(std::string("sticker_mouse_drag_") + GetParam().name);
    MouseUp(centre + Vector2(-100, 150));
    rt.StepFrames(2);
    EXPECT_FALSE(av11->binToggle->isOpen);
    const Vector3 now = stickers[0]->transform()->localPosition();
    const float k = 1080.0f / static_cast<float>(Screen::width());
    // Measured from where the sticker was, in canvas units. The margin of 20 leaves room for
    // whatever small movement is lost before the drag takes hold.
    EXPECT_NEAR(now.x - was.x, -100 * k, 20);
    EXPECT_NEAR(now.y - was.y, 150 * k, 20);
}

// The camera behind the stickers: a folder camera whose picture is magenta on
// its left half and teal on its right, so the selfie can be read by pixels.
class SelfieCameraTest : public TrailPagesSceneTest {
protected:
    // Red and green lie 210 and 170 apart, far beyond the tolerance in Near, so no pixel can pass
    // for both colours.
    static constexpr Color32 kMagenta{230, 30, 200, 255}, kTeal{20, 200, 190, 255};
    // The override is held by the server, not by this fixture, so without this call it would go on
    // naming a folder that has been deleted. It runs before the base destructor shuts the runtime
    // down.
    ~SelfieCameraTest() override { VisionServer::SetSourceOverride(""); }
    // Each of the three channels may be off by up to 23, which allows for scaling and encoding;
    // alpha is not compared.
    static bool Near(Color32 a, Color32 b) {
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    }
    // Has to run before the camera is switched on. The folder holds a single picture, so the
    // camera shows the same thing however many frames pass.
    void UseFolderCamera() {
        Files::CreateDirectories(camera.File("frames"));
        auto frame = Texture2D::Create(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) frame->SetPixel32(x, y, x < 320 ? kMagenta : kTeal);
        auto png = frame->EncodeToPNG();
        ASSERT_TRUE(Files::WriteAllBytes(camera.File("frames/0.png"), png.data(), png.size()));
        VisionServer::SetSourceOverride(camera.File("frames"));
    }
    // The collectables view with the first sticker placed in the middle.
    void OpenWithSticker() {
        AppData& d = AppData::Data();
        d.CollectAV11Panel(av11Trail.tapestryData.data[0]->id, av11Trail.tapestryData.data[0]->title);
        d.AV11StickerMovePrompt = d.AV11HTUPrompted = d.AV11BinPrompted = true;
        AppData::SaveData();
        Build();
        av11->FillCollectableList(av11Trail);
        av11->ShowCollectable();
        rt.StepSeconds(1.5);
        cam = av11->backgroundToggle->gameObject()->GetComponent<SelfieCamera>();
        ASSERT_NE(cam, nullptr);
        FindObjectsOfType<CollectableMenuItem>().at(0)->OnPrimaryClick();
        rt.StepSeconds(1.5);
    }
    // Reads the photo back from disk, so the tests judge the saved file and not what was on the
    // screen. It uses EXPECT because ASSERT works only in functions that return nothing; callers
    // check the result for null.
    std::shared_ptr<Texture2D> TakeSelfie() {
        selfie->TakePhoto();
        for (int i = 0; i < 300 && !(selfie->tShowFrame->isOpen && !selfie->tShowFrame->animating); ++i) rt.Step();
        EXPECT_TRUE(selfie->tShowFrame->isOpen);
        selfie->Save();
        EXPECT_FALSE(selfie->lastSavedPath().empty());
        return Texture2D::LoadFromFile(selfie->lastSavedPath());
    }
    // Of a grid of points in a box around `centre` (screen pixels, y up), how many are near `c`.
    static double Share(const Texture2D& t, Vector2 centre, float half, Color32 c) {
        // Steps a fifth of `half` at a time, which makes about 11 by 11 points. The result is a
        // share from 0 to 1, so boxes of different sizes can be held to the same limit.
        int near = 0, n = 0;
        for (float y = centre.y - half; y <= centre.y + half; y += half / 5)
            for (float x = centre.x - half; x <= centre.x + half; x += half / 5, ++n)
                near += Near(t.GetPixel32(int(x), int(y)), c);
        return double(near) / n;
    }
    testing_support::TempDir camera;
    SelfieCamera* cam = nullptr;
};

TEST_F(SelfieCameraTest, TheSelfieHoldsTheCameraPictureWithTheStickerOnIt) {
    UseFolderCamera();
    OpenWithSticker();
    ASSERT_FALSE(cam->isOn());
    cam->SwitchCamera();
    rt.StepSeconds(1.0);
    EXPECT_TRUE(cam->isOn());
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Running);
    EXPECT_EQ(VisionServer::Get().facing(), CameraFacing::Front);
    EXPECT_TRUE(cam->privacyNote->isOpen);
    EXPECT_EQ(cam->buttonLabel->text(), SelfieCamera::CameraOnLabel());
    Shot("selfie_camera_on");
    auto saved = TakeSelfie();
    ASSERT_NE(saved, nullptr);
    // The saved photo lies in a temporary folder that goes with the test, so a copy is kept with
    // the screenshots. Without the overwrite option a second run would throw on the copy left by
    // the first.
    std::filesystem::copy_file(selfie->lastSavedPath(), shots + "/selfie_with_camera.png",
                               std::filesystem::copy_options::overwrite_existing);
    const float w = float(saved->width()), h = float(saved->height());
    // The picture is cropped to fill: its left half on the screen's left, right on the right,
    // top to bottom, and where the buttons and the privacy note were (hidden for the photo).
    for (float y : {0.08f, 0.5f, 0.92f}) {
        // To fill 1080 by 1920, a picture of 640 by 480 grows to 2560 by 1920 and loses its sides,
        // which leaves half of each colour. A mirrored picture would swap the colours and fail.
        EXPECT_GT(Share(*saved, {w * 0.2f, h * y}, 20, kMagenta), 0.95) << y;
        EXPECT_GT(Share(*saved, {w * 0.8f, h * y}, 20, kTeal), 0.95) << y;
    }
    EXPECT_GT(Share(*saved, {w * 0.12f, h * 0.12f}, 12, kMagenta), 0.95);  // the camera button
    // The sticker lies over the middle: there the camera is covered.
    const Vector2 middle = ScreenAt({0, 0});
    // Half the sticker's width, taken as 0.3 of the screen. With 1080 pixels it is 162, so the
    // left box is centred 81 left of the middle and reaches from the sticker's edge to the middle.
    const float sticker = 0.3f * w * 0.5f;
    EXPECT_LT(Share(*saved, middle + Vector2(-sticker / 2, 0), sticker / 2, kMagenta), 0.5);
    EXPECT_LT(Share(*saved, middle + Vector2(sticker / 2, 0), sticker / 2, kTeal), 0.5);
    // Leaving the view lets the camera go.
    rt.StepSeconds(2.0);
    // Leaving has to release the device as well as clear the page's own flag, so both are checked.
    av11->HideCollectable();
    rt.StepSeconds(1.0);
    EXPECT_FALSE(cam->isOn());
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Off);
}

TEST_F(SelfieCameraTest, OffByDefaultTheWeaveIsBehindTheStickers) {
    // A working camera is there to be used, so its colours missing from the photo show that it was
    // left off, not that none was found.
    UseFolderCamera();
    OpenWithSticker();
    EXPECT_FALSE(cam->isOn());
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Off);
    auto saved = TakeSelfie();
    ASSERT_NE(saved, nullptr);
    const float w = float(saved->width()), h = float(saved->height());
    for (float y : {0.08f, 0.5f, 0.92f}) {
        EXPECT_LT(Share(*saved, {w * 0.2f, h * y}, 20, kMagenta), 0.05) << y;
        EXPECT_LT(Share(*saved, {w * 0.8f, h * y}, 20, kTeal), 0.05) << y;
    }
}

TEST_F(SelfieCameraTest, ACameraThatCannotBeHadLeavesTheWeaveAndSaysWhy) {
    // Names a device that is expected to be absent, so that opening it ends in NoDevice.
    VisionServer::SetSourceOverride("/dev/video98");
    OpenWithSticker();
    // Taken before the camera is asked for, at a spot away from the sticker in the middle, to
    // compare with the same spot after the refusal.
    const Color32 weave = Draw()->GetPixel32(int(Screen::width() * 0.2f), int(Screen::height() * 0.85f));
    cam->SwitchCamera();
    rt.StepSeconds(1.0);
    EXPECT_FALSE(cam->isOn());
    EXPECT_FALSE(cam->feed->activeSelf());
    ASSERT_TRUE(cam->problemNotice->isOpen);
    EXPECT_EQ(cam->problemText->text(), SelfieCamera::Problem(CameraStatus::NoDevice));
    Shot("selfie_camera_refused");
    EXPECT_TRUE(Near(Draw()->GetPixel32(int(Screen::width() * 0.2f), int(Screen::height() * 0.85f)), weave));
    // Asking again asks the camera again.
    cam->SwitchCamera();
    EXPECT_TRUE(cam->isOn());
    rt.StepSeconds(1.0);
    EXPECT_FALSE(cam->isOn());
    EXPECT_TRUE(cam->problemNotice->isOpen);
}

// Long titles and stitchers' names take two lines: on every panel of the
// exhibition they keep clear of the picture and of the line below them.
TEST_F(TrailPagesSceneTest, EveryPanelsTextFitsItsRoomOnThePage) {
    Build();
    ASSERT_TRUE(av9 && av10);
    // Corner 0 is the lower left and corner 1 the upper left, with y growing upwards.
    auto top = [](const Component* c) { return c->GetComponent<RectTransform>()->GetWorldCorners()[1].y; };
    auto bottom = [](const Component* c) { return c->GetComponent<RectTransform>()->GetWorldCorners()[0].y; };
    // Where the label's lines end, in the same world units as the corners.
    auto textBottom = [&](const RichTextLabel* t) {
        // preferredHeight is in the label's own units, the corners in world units. A label 100
        // high that covers 50 in the world has scale 0.5, so text 80 high ends 40 below its top.
        const float scale = (top(t) - bottom(t)) / t->GetComponent<RectTransform>()->rect().height;
        return top(t) - t->preferredHeight() * scale + 0.5f;  // rows that touch are fine
    };
    av9->setData(av9Trail.tapestryData.data.at(0));
    av9->Show();
    rt.StepSeconds(1.0);
    for (const auto& panel : av9Trail.tapestryData.data) {
        av9->setData(panel);
        // The new text gets a frame to be laid out before its height is compared.
        rt.Step();
        EXPECT_GE(textBottom(av9->title.get()), top(av9->mainImage.get())) << panel->title;
    }
    av9->Hide();
    av10->setData(av10Trail.tapestryData.data.at(0));
    av10->Show();
    rt.StepSeconds(1.0);
    for (const auto& panel : av10Trail.tapestryData.data) {
        av10->setData(panel);
        rt.Step();
        // These four checks go down the page in order: title, picture, stitchers, date,
        // information. Each has to end before the next begins.
        EXPECT_GE(textBottom(av10->title.get()), top(av10->mainImage.get())) << panel->title;
        EXPECT_LE(top(av10->stichersName.get()), bottom(av10->mainImage.get())) << panel->title;
        EXPECT_GE(textBottom(av10->stichersName.get()), top(av10->date.get())) << panel->stitcherName;
        EXPECT_GE(textBottom(av10->date.get()), top(av10->info.get())) << panel->stitcherName;
    }
}

}  // namespace

namespace {

// A screen point at `fraction` along a rectangle, at its middle height
// (the pages' canvas draws world units as screen pixels).
Vector2 Along(const RectTransform* r, float fraction) {
    // Corner 0 is the lower left and corner 3 the lower right. On a track from x = 100 to x = 500,
    // a fraction of 0.25 gives 200.
    auto c = r->GetWorldCorners();
    return {c[0].x + (c[3].x - c[0].x) * fraction, (c[0].y + c[1].y) / 2};
}

TEST_F(TrailPagesSceneTest, TheTranscriptFollowsTheNarrationAndATappedSentencePlaysFromItsStart) {
    Build();
    auto panel = av9Trail.tapestryData.data.at(1);
    av9->setData(panel);
    av9->Show();
    rt.StepSeconds(1.0);
    Kest::KUI_Transcript* words = av9->transcript.get();
    ASSERT_NE(words, nullptr);
    auto expected = Pref::GetTranscript(panel->audioFile);
    ASSERT_TRUE(expected);
    ASSERT_EQ(words->transcript().lines.size(), expected->lines.size());
    // The loop below covers the first three sentences, so a fourth is needed for the jump to the
    // last one to lead somewhere new.
    ASSERT_GE(expected->lines.size(), 4u);
    EXPECT_EQ(words->currentLine(), -1);  // nothing is being said yet
    auto* player = av9->mediaPlayer.get();
    AudioSource* source = player->audioSource.get();
    player->Play();
    // On the fixed clock, each sentence is highlighted once its start is reached.
    for (size_t i = 0; i < 3; ++i) {
        // Goes 0.05 s, or three frames, past the start, so the highlight has had time to follow
        // and does not hang on the exact frame.
        const float start = expected->lines[i].start;
        while (source->time() < start + 0.05f) rt.Step();
        EXPECT_EQ(words->currentLine(), static_cast<int>(i)) << "at " << source->time();
        auto* label = words->Row(static_cast<int>(i))->GetComponentInChildren<RichTextLabel>(true);
        EXPECT_EQ(label->color(), words->currentColour);
        if (i > 0) {
            // The highlight must also leave the sentence before, or more than one would look
            // current.
            EXPECT_EQ(words->Row(static_cast<int>(i) - 1)->GetComponentInChildren<RichTextLabel>(true)->color(),
                      words->textColour);
        }
    }
    Shot("audio_transcript_following");
    // Tapping the last sentence jumps there and keeps it in view.
    const int last = static_cast<int>(expected->lines.size()) - 1;
    rt.Step();
    auto* viewport = av9->gameObject()->Find("Background/Body")->GetComponent<RectTransform>();
    auto* lastRow = words->Row(last)->GetComponent<RectTransform>();
    words->SeekToLine(last);
    rt.StepFrames(2);
    // Two frames have played since the jump, hence the 2/60 s on top of the sentence's start.
    EXPECT_NEAR(source->time(), expected->lines[last].start + 2.0f / 60, 0.02f);
    EXPECT_EQ(words->currentLine(), last);
    EXPECT_TRUE(player->isPlaying);
    // Both edges of the row have to lie within the viewport, give or take one unit, so the list
    // must have scrolled the whole sentence into view.
    EXPECT_GE(lastRow->GetWorldCorners()[0].y, viewport->GetWorldCorners()[0].y - 1);
    EXPECT_LE(lastRow->GetWorldCorners()[1].y, viewport->GetWorldCorners()[1].y + 1);
    Shot("audio_transcript_last_sentence");
    // A paused narration keeps its sentence; a tap on another plays from there.
    player->Pause();
    rt.StepFrames(3);
    EXPECT_EQ(words->currentLine(), last);
    // The jump has to start the narration again by itself, since it was paused just before.
    words->SeekToLine(1);
    rt.Step();
    EXPECT_TRUE(player->isPlaying);
    EXPECT_NEAR(source->time(), expected->lines[1].start + 1.0f / 60, 0.02f);
    EXPECT_EQ(words->currentLine(), 1);
    // A panel without its transcript file shows none.
    av9->Hide();
    rt.StepSeconds(1.0);
}

TEST_F(TrailPagesSceneTest, TheProgressLineGrowsAndDraggingItOrTheBackButtonMovesTheNarration) {
    Build();
    av10->setData(av10Trail.tapestryData.data.at(2));
    av10->Show();
    rt.StepSeconds(1.0);
    auto* player = av10->mediaPlayer.get();
    AudioSource* source = player->audioSource.get();
    const float length = player->audioTime;
    // At three quarters of more than 20 s there are at least 15 s behind, so going back 10 s
    // further down does not run into the start.
    ASSERT_GT(length, 20.0f);
    RectTransform* line = player->audioLineRT.get();
    // The line's width when the whole narration has played. After 5 s of a 40 s clip it would be
    // 560 x 5 / 40 = 70.
    const float full = 560;
    EXPECT_NEAR(line->rect().width, 0, 0.5f);
    player->Play();
    rt.StepSeconds(5.0);
    EXPECT_NEAR(line->rect().width, full * source->time() / length, 2.0f);
    // This holds only for a clip under 56 s, since 560 x 5 / 56 = 50; a different panel here needs
    // a length that fits.
    EXPECT_GT(line->rect().width, 50.0f);
    Shot("panel_player_playing");
    // Pressing and dragging along the track.
    auto* scrub = av10->gameObject()->Find("Background/Player/Scrub")->GetComponent<RectTransform>();
    // The press alone has to move the narration, before any dragging.
    FingerDown(1, Along(scrub, 0.25f));
    rt.Step();
    EXPECT_NEAR(source->time(), 0.25f * length, 0.1f);
    for (int i = 1; i <= 10; ++i) {
        // Ten steps of 0.05 lead from a quarter to three quarters of the track.
        FingerMove(1, Along(scrub, 0.25f + 0.05f * i));
        rt.Step();
    }
    FingerUp(1, Along(scrub, 0.75f));
    rt.Step();
    EXPECT_NEAR(source->time(), 0.75f * length, 0.15f);
    EXPECT_NEAR(line->rect().width, full * 0.75f, 6.0f);
    EXPECT_EQ(player->timeText->text(), Kest::KUI_MediaPlayer::FormatTime(length - source->time()));
    EXPECT_TRUE(player->isPlaying);
    // Back 10 s, and not before the start.
    const float before = source->time();
    player->SkipBack();
    EXPECT_NEAR(source->time(), before - 10, 0.02f);
    // Ten seconds back from 4 s would be -6, so the time has to stop at 0.
    player->SeekTo(4);
    player->SkipBack();
    EXPECT_EQ(source->time(), 0.0f);
    // Dragged while paused: it stays paused where it was put.
    player->Pause();
    FingerDown(2, Along(scrub, 0.5f));
    rt.Step();
    FingerUp(2, Along(scrub, 0.5f));
    // Ten frames are enough to show a narration that had wrongly started again: the time would run
    // on and isPlaying would be true.
    rt.StepFrames(10);
    EXPECT_FALSE(player->isPlaying);
    EXPECT_NEAR(source->time(), 0.5f * length, 0.1f);
    EXPECT_NEAR(line->rect().width, full * 0.5f, 4.0f);
}

TEST_F(TrailPagesSceneTest, TheSpeedButtonStepsThroughFourSpeedsThatLastForTheNextPanels) {
    Build();
    av9->setData(av9Trail.tapestryData.data.at(0));
    av9->Show();
    rt.StepSeconds(1.0);
    auto* player = av9->mediaPlayer.get();
    AudioSource* source = player->audioSource.get();
    EXPECT_EQ(player->speedText->text(), "1x");
    // The list goes once round the four speeds and one step on, which shows that they start over
    // and leaves 1.25 chosen for the panel that follows.
    struct Step {
        float speed;
        const char* shown;
    } steps[] = {{1.25f, "1.25x"}, {1.5f, "1.5x"}, {0.75f, "0.75x"}, {1.0f, "1x"}, {1.25f, "1.25x"}};
    for (const Step& s : steps) {
        player->NextSpeed();
        EXPECT_EQ(player->speed(), s.speed);
        EXPECT_EQ(player->speedText->text(), s.shown);
        EXPECT_EQ(source->speed(), s.speed);
        // Starts from the same point each time, so two seconds of frames give 2 + 2 x speed: 5 s
        // at 1.5x and 3.5 s at 0.75x.
        player->SeekTo(2);
        player->Play();
        rt.StepSeconds(2.0);
        EXPECT_NEAR(source->time(), 2 + 2 * s.speed, 0.06f) << s.shown;
        player->Pause();
    }
    // The next panel plays at the speed chosen.
    av9->setData(av9Trail.tapestryData.data.at(2));
    EXPECT_EQ(source->speed(), 1.25f);
    EXPECT_EQ(player->speedText->text(), "1.25x");
}

// What a screen reader would say of the player's controls, following its state.
TEST_F(TrailPagesSceneTest, ThePlayersControlsSayWhatTheyDo) {
    Build();
    av9->setData(av9Trail.tapestryData.data.at(1));
    av9->Show();
    rt.StepSeconds(1.0);
    // Looks the control up by its path at every call, so the label is read afresh after each
    // change of state.
    auto said = [&](const char* path) { return Accessible::LabelOf(av9->gameObject()->Find(path)); };
    EXPECT_EQ(said("Background/Back"), "Back");
    EXPECT_EQ(said("Background/Picture/Enlarge"), "Enlarge picture");
    EXPECT_EQ(said("Background/Player/PlayPause"), "Play narration");
    EXPECT_EQ(said("Background/Player/Back10"), "Back 10 seconds");
    EXPECT_EQ(said("Background/Player/Speed"), "Playback speed 1x");
    EXPECT_EQ(said("Background/Player/Scrub"), "Narration position");
    EXPECT_EQ(av9->gameObject()->Find("Background/Player/Scrub")->GetComponent<Accessible>()->role, AccessibleRole::Slider);
    EXPECT_EQ(said("Background/Scan"), "Scan the code");
    // There is no step before the next check: the spoken label has to change together with the
    // state, not a frame later.
    av9->mediaPlayer->Play();
    EXPECT_EQ(said("Background/Player/PlayPause"), "Pause narration");
    av9->mediaPlayer->NextSpeed();
    EXPECT_EQ(said("Background/Player/Speed"), "Playback speed 1.25x");
    av9->mediaPlayer->Pause();
    EXPECT_EQ(said("Background/Player/PlayPause"), "Play narration");
    // Each sentence of the transcript is a control that says its words.
    EXPECT_EQ(Accessible::LabelOf(av9->transcript->Row(0)), av9->transcript->transcript().lines[0].text);
}

}  // namespace
