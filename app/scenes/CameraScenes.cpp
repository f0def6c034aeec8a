/*
 * Builds two camera scenes in code: one that scans a panel's code and opens a page about it, and
 * one that looks for sticker pictures. Each builder makes the objects, then hands their toggles,
 * images and labels to the scene's canvas component, which works with them from then on. The
 * overlay with its camera notice and the scan prompt come from shared helpers. Layers are stacked
 * by canvas order: the camera picture at 0, the overlay at 5, the page at 10 and the camera notice
 * at 30.
 */
#include "app/scenes/FocusKeys.h"
#include "app/scenes/BackKey.h"
#include "app/scenes/CameraScenes.h"

#include <memory>
#include <string>

#include "app/ar/ARStickerCanvas.h"
#include "app/ar/ARTracking.h"
#include "app/ar/QRSceneCanvas.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/CameraFeed.h"
#include "platform/scene/vision/VisionServer.h"
#include "platform/scene/vision/ImageTracker.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

namespace st = scene_style;
using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Side of the square frame, shared by the scanning brackets and the found frame, so that at full
// size one lies exactly over the other.
constexpr float kViewfinder = 620;

// The order decides which canvas lies over which. The raycaster lets controls on the canvas be
// hit, by a press as well as by the ray BackKey casts at them.
GameObject* NewCanvas(const char* name, int order) {
    GameObject* g = platform::CreateUIObject(name)->gameObject();
    auto* canvas = g->AddComponent<platform::Canvas>();
    canvas->sortingOrder = order;
    canvas->uiScaleMode = platform::ScaleMode::Expand;
    g->AddComponent<platform::GraphicRaycaster>();
    return g;
}

// A layer that fades and stands aside while hidden.
KToggle* FadeLayer(GameObject* g, float time = st::timing::standard) {
    KToggle* t = st::FadeToggle(g, time);
    st::StandAsideWhenHidden(t, {0, 0});
    return t;
}

// The camera picture behind everything.
void CameraBackdrop() {
    GameObject* canvas = NewCanvas("CameraCanvas", 0);
    st::Stretched("Feed", canvas)->gameObject()->AddComponent<platform::CameraFeed>();
}

// Four corner brackets around the middle of the screen.
void Viewfinder(GameObject* parent, Color colour) {
    // The frame sits 80 units above the middle. The scan prompt, the found picture and the
    // sticker's star use the same offset, so a change here has to be made there too for them to
    // stay inside the brackets.
    GameObject* frame = st::Placed("Viewfinder", parent, {0.5f, 0.5f}, {0, 80}, {kViewfinder, kViewfinder})->gameObject();
    const float arm = 120, thick = 14, half = kViewfinder / 2;
    for (int cx : {-1, 1})
        for (int cy : {-1, 1}) {
            // Bars are placed by their centres. With half = 310, the horizontal bar of the upper
            // right corner sits at 310 - 60 = 250 across and 310 - 7 = 303 up, so its outer edges
            // end at 310 both ways. The vertical bar has the two numbers swapped, and the signs cx
            // and cy give the other three corners.
            Vector2 corner{cx * (half - arm / 2), cy * (half - thick / 2)};
            st::ThinPill(st::Placed("Arm", frame, {0.5f, 0.5f}, corner, {arm, thick})->gameObject(), thick, colour);
            Vector2 side{cx * (half - thick / 2), cy * (half - arm / 2)};
            st::ThinPill(st::Placed("Arm", frame, {0.5f, 0.5f}, side, {thick, arm})->gameObject(), thick, colour);
        }
}

// A pill of text near the bottom of the screen.
void Hint(GameObject* parent, const char* name, std::string text, float y) {
    // Taller with larger text: room for three lines of it.
    const float lines = st::TextScale() > 1 ? 3 * 1.2f * st::type::body : 120;
    // The pill is 30 units higher than the text box inside it, 15 above and 15 below: 150 around
    // 120 at the normal text size.
    GameObject* pill = st::Placed(name, parent, {0.5f, 0}, {0, y}, {920, lines + 30})->gameObject();
    st::SlicedImage(pill, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::Hex(0x1E2038, 0.78f));
    st::Label(st::Placed("Text", pill, {0.5f, 0.5f}, {0, 0}, {840, lines})->gameObject(), std::move(text), st::type::body,
              st::white, platform::FontStyle::Normal, platform::TextAnchor::MiddleCenter);
}

// The scanning overlay, the top bar with its way back, and the camera notice.
ARCanvas* Overlay(std::string title, std::string hint, Color accent, std::function<void(Kest::KUI_TButton*)> back) {
    // `back` is handed each way out as a button and has to attach the handler itself. It is called
    // twice, for the top bar and for the camera notice, so it must not move away what it has
    // captured. The caller stores the returned ARCanvas as its controller's ui.
    GameObject* canvas = NewCanvas("ARCanvas", 5);
    auto* ar = canvas->AddComponent<ARCanvas>();

    GameObject* scanning = st::Stretched("Scanning", canvas)->gameObject();
    Viewfinder(scanning, st::white);
    Hint(scanning, "Hint", std::move(hint), 180);
    ar->tScanningUI = st::FadeToggle(scanning);
    // Starts shown and without a fade, so the frame and the hint are there as soon as the scene
    // opens.
    ar->tScanningUI->QuickShow();

    GameObject* bar = st::Placed("TopBar", canvas, {0.5f, 1}, {0, -110}, {1080, 220})->gameObject();
    st::UIImage(bar, "Shape_Gradient")->SetColor(st::Hex(0x1E2038, 0.55f));
    // The title reads over any camera picture: a band of its own behind it.
    st::ThinPill(st::Placed("TitleBand", bar, {0.5f, 0.5f}, {40, 0}, {560, 104})->gameObject(), 104, st::scrim);
    GameObject* backButton = st::Placed("Back", bar, {0, 0.5f}, {110, 0}, {120, 120})->gameObject();
    // Both ways back are marked for Escape. While the camera notice is up, its scrim is the first
    // thing hit at this button's centre, so BackKey passes over this one and takes the button on
    // the notice.
    BackControl::Mark(backButton);
    back(st::IconButton(backButton, "Icon_Back", accent, st::white));
    st::Label(st::Placed("Title", bar, {0.5f, 0.5f}, {40, 0}, {700, 100})->gameObject(), title, st::type::title,
              st::white, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);

    // Over everything, the scan prompts included: without a camera they mean nothing.
    GameObject* noticeCanvas = NewCanvas("CameraNoticeCanvas", 30);
    GameObject* notice = st::Stretched("CameraNotice", noticeCanvas)->gameObject();
    st::UIImage(notice, "")->SetColor(st::scrim);
    GameObject* card = st::Card("Card", notice, {900, 760});
    GameObject* column = st::Column(card, st::space::l, st::space::l);
    st::Line(column, "Title", Tr("camera.notAvailable"), st::type::heading, st::ink, platform::FontStyle::Bold);
    st::Spacer(column, st::space::s);
    // Starts empty and is kept in cameraNoticeText, so the words can be set later without building
    // the card again.
    ar->cameraNoticeText = st::Line(column, "Text", "", st::type::body, st::inkSoft, platform::FontStyle::Normal);
    // Asked again, the camera may be had: the visitor allowed it or closed what held it.
    GameObject* again = st::Placed("AskAgain", card, {0.5f, 0}, {0, 250}, {520, 110})->gameObject();
    st::PillButton(again, Tr("camera.askAgain"), st::ink, st::white)
        ->onClick.AddPersistentListener([] { platform::VisionServer::Get().AskAgain(); });
    // Centred 110 above the card's lower edge and 110 high, it spans 55 to 165. The button above
    // spans 195 to 305, which leaves a gap of 30.
    GameObject* goBack = st::Placed("Back", card, {0.5f, 0}, {0, 110}, {520, 110})->gameObject();
    BackControl::Mark(goBack);
    back(st::PillButton(goBack, Tr("camera.goBack"), accent, st::white));
    ar->tCameraNotice = FadeLayer(notice);
    // Left active, the scrim on canvas 30 would cover the screen and take the presses meant for
    // the canvases below it.
    notice->SetActive(false);
    return ar;
}

platform::ImageTracker* Recognition() { return GameObject::Create("ImageTracker")->AddComponent<platform::ImageTracker>(); }

// A card that pops in over the camera view: title, text and one button.
KToggle* PromptCard(GameObject* canvas, const char* name, std::string title, std::string text, std::string button,
                    Color accent, std::function<void()> onButton, GameObject** buttonOut = nullptr) {
    GameObject* layer = st::Stretched(name, canvas)->gameObject();
    st::UIImage(layer, "")->SetColor(st::scrim);
    GameObject* card = st::Card("Card", layer, {900, 640});
    GameObject* column = st::Column(card, st::space::l, st::space::l);
    st::Line(column, "Title", title, st::type::heading, st::ink, platform::FontStyle::Bold);
    st::Spacer(column, st::space::s);
    st::Line(column, "Text", text, st::type::body, st::inkSoft, platform::FontStyle::Normal);
    GameObject* b = st::Placed("Button", card, {0.5f, 0}, {0, 110}, {560, 110})->gameObject();
    // Nothing here hides the card on a press; the handler passed in has to do that.
    st::PillButton(b, button, accent, st::white)->onClick.AddPersistentListener(std::move(onButton));
    if (buttonOut) *buttonOut = b;
    // The toggle belongs to the whole layer, so the scrim, the card and the button come and go
    // together.
    return FadeLayer(layer);
}

// The looping "hold the phone here" prompt: a phone that nods over the viewfinder.
// The first-time prompt: a pulsing camera over the frame. It has no words of its
// own, since the overlay's hint below already says what to do.
void ScanPrompt(GameObject* canvas, Color accent, KToggle** fade, KToggle** loop) {
    // Two levels, so that the whole prompt can be switched off at the holder while the fade on the
    // layer inside keeps its own state. The sticker scene does this through the fade's parent.
    GameObject* holder = st::Stretched("ScanPrompt", canvas)->gameObject();
    GameObject* layer = st::Stretched("Fade", holder)->gameObject();
    GameObject* phone = st::Placed("Phone", layer, {0.5f, 0.5f}, {0, 80}, {260, 260})->gameObject();
    st::Icon(phone, "Shape_Circle", accent);
    st::Icon(st::Placed("Icon", phone, {0.5f, 0.5f}, {0, 0}, {150, 150})->gameObject(), "Icon_Camera", st::white);
    *loop = st::NewToggle(phone, 0.6f);
    // Sets only the two ends of the pulse, from 260 to about 307 units across. Nothing here starts
    // or repeats it; that is left to the holder of `loop`.
    st::AddScale(*loop, {1, 1, 1}, {1.18f, 1.18f, 1}, st::EaseOutCurve());
    *fade = FadeLayer(layer);
}

}  // namespace

// ---------------------------------------------------------------- scene 2

void BuildCameraCodeScene(platform::Scene&) {
    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    // Needs the event system made just above: without a current one, ReachedAtItsCentre gives none
    // for every control and Escape does nothing.
    events->AddComponent<BackKey>();
    events->AddComponent<FocusKeys>();
    CameraBackdrop();
    const Color accent = st::trailAV9.colour;

    GameObject* controllerObject = GameObject::Create("ARController");
    auto* controller = controllerObject->AddComponent<AR_BaseController>();
    auto* tracker = GameObject::Create("CodeTarget")->AddComponent<AR_BaseTracker_AV9>();
    // What follows a find is drawn at fixed places on the page canvas, so the tracker need not
    // move with what the camera sees.
    tracker->followPose = false;
    tracker->_Controller = controller;
    platform::ImageTracker* recognition = Recognition();

    GameObject* page = NewCanvas("QRCanvas", 10);
    auto* qr = page->AddComponent<QRSceneCanvas>();
    // The tracker and the page refer to each other, so both are made before either link is set.
    tracker->QRCanvas = qr;
    qr->baseTracker = tracker;
    qr->trackerFrameFilter = recognition;

    // Made after the page because the back handler captures qr, yet it lies under the page: its
    // canvas has order 5 against 10. Once shown, the page covers the top bar, which is why it has
    // a button of its own for the way back.
    controller->ui = Overlay(Tr("qr.title"), Tr("qr.hint"), accent,
                             [qr](Kest::KUI_TButton* b) { b->onClick.AddPersistentListener([qr] { qr->ReturnToAV9(); }); });

    // The found transition: the frame closes in, the panel's picture pops out of it and grows to the page.
    GameObject* found = st::Stretched("Found", page)->gameObject();
    GameObject* corner = st::Placed("FoundFrame", found, {0.5f, 0.5f}, {0, 80}, {kViewfinder, kViewfinder})->gameObject();
    Viewfinder(corner, st::weld);
    // A live status is read out by a screen reader when it appears, without the focus having to be
    // on it. The brackets alone would say nothing to a visitor who cannot see them.
    platform::Accessible::Describe(corner, Tr("reader.codeFound"), platform::AccessibleRole::Status)->live = true;
    qr->cornerScaleToggle = st::FadeToggle(corner);
    // Showing this toggle shrinks the frame: 620 units times 1.25 is 775 at the start, times 0.8
    // is 496 at the end. That closes it around the 460 wide picture card with 18 units to spare on
    // each side.
    st::AddScale(qr->cornerScaleToggle, {1.25f, 1.25f, 1}, {0.8f, 0.8f, 1}, st::EaseOutCurve());
    GameObject* flash = st::Placed("PanelFlash", found, {0.5f, 0.5f}, {0, 80}, {460, 460})->gameObject();
    st::SlicedImage(flash, st::shape::card, st::shape::cardBorder)->SetColor(st::white);
    qr->panelAnimImage = st::UIImage(st::Placed("Picture", flash, {0.5f, 0.5f}, {0, 0}, {420, 420})->gameObject(), "");
    qr->panelAnimImage->preserveAspect = true;
    qr->QRImageToggle = st::Pop(flash);
    qr->panelSizeToggle = st::NewToggle(flash, st::timing::page);
    // A second toggle on the object that Pop already works on, for the growth alone. It takes the
    // card from 460 to 1104 units, a little wider than the 1080 of the top bar.
    st::AddScale(qr->panelSizeToggle, {1, 1, 1}, {2.4f, 2.4f, 1}, st::EaseOutCurve());

    // The page: the zoom picture, the title and summary, the second narration.
    GameObject* bg = st::Stretched("Page", page)->gameObject();
    st::UIImage(bg, "Linen_Tile")->SetColor(st::linen);
    qr->backgroundToggle = FadeLayer(bg, st::timing::page);
    GameObject* frame = st::Placed("PictureFrame", bg, {0.5f, 1}, {0, -520}, {980, 760})->gameObject();
    st::UIImage(frame, "")->SetColor(st::ink);
    // Clips the picture to the frame. The picture starts at the frame's full size and is scaled
    // over time, so without the mask it would spread over the words below.
    frame->AddComponent<platform::Mask>();
    GameObject* pictureObject = st::Placed("Picture", frame, {0.5f, 0.5f}, {0, 0}, {980, 760})->gameObject();
    qr->image = st::UIImage(pictureObject, "");
    qr->image->preserveAspect = true;
    qr->imageFadeToggle = st::FadeToggle(frame);
    qr->imageScaleToggle = st::NewToggle(pictureObject, 30);
    // Built by hand because no start and end sizes are given here, as AddScale would need; the
    // module's own values hold until something sets them. The straight curve keeps the slow zoom
    // at an even speed. The toggle takes over the module in AddModule, so `scale` must not be used
    // after that.
    auto scale = std::make_unique<TM_TR_Scale>();
    scale->tRSrc = pictureObject->transform();
    scale->curve = st::LinearCurve();
    qr->imageScaleToggle->AddModule(std::move(scale));

    // The words, the player and the buttons have a layer of their own inside the page, so they can
    // be faded apart from the background and the picture. As children of the page they still
    // disappear with it.
    GameObject* objects = st::Stretched("Objects", bg)->gameObject();
    // The summary follows the title however many lines larger text gives it.
    GameObject* words = st::Placed("Words", objects, {0.5f, 1}, {0, -1167}, {960, 505})->gameObject();
    auto* column = words->AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = st::space::s;
    // With this on, the box's spare height would be shared out between the rows, and the summary
    // would no longer start right below the title.
    column->childForceExpandHeight = false;
    qr->title = st::Line(words, "Title", "", st::type::title, st::ink, platform::FontStyle::Bold,
                         platform::TextAnchor::UpperLeft);
    qr->summary = st::Line(words, "Summary", "", st::type::body, st::inkSoft, platform::FontStyle::Normal,
                           platform::TextAnchor::UpperLeft);
    GameObject* playerObject = st::Placed("Player", objects, {0.5f, 0}, {0, 420}, {968, 140})->gameObject();
    st::SlicedImage(playerObject, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);
    auto* player = playerObject->AddComponent<KUI_MediaPlayer_QR>();
    player->audioSource = playerObject->AddComponent<platform::AudioSource>();
    player->qrCanvas = qr;
    // Made before the button and on the same centre, so it is drawn behind it. At 150 units
    // against 110 it shows as a ring 20 units wide.
    GameObject* circle = st::Placed("Pulse", playerObject, {0, 0.5f}, {90, 0}, {150, 150})->gameObject();
    st::Icon(circle, "Shape_Circle", st::trailAV9.on);
    player->backgroundCircle = st::FadeToggle(circle, 0.8f);
    GameObject* button = st::Placed("PlayPause", playerObject, {0, 0.5f}, {90, 0}, {110, 110})->gameObject();
    st::IconButton(button, "Icon_Play", accent, st::white)->onClick.AddPersistentListener([player] { player->PlayPause(); });
    // The button's icon is not exchanged. A disc of the button's own size and colour, with the
    // pause icon on it, covers the play icon while playPauseToggle is shown.
    GameObject* pause = st::Placed("PauseLook", button, {0.5f, 0.5f}, {0, 0}, {110, 110})->gameObject();
    st::Icon(pause, "Shape_Circle", accent);
    st::Icon(st::Placed("Icon", pause, {0.5f, 0.5f}, {0, 0}, {60, 60})->gameObject(), "Icon_Pause", st::white);
    player->playPauseToggle = st::FadeToggle(pause, st::timing::quick);
    st::Label(st::Placed("Label", playerObject, {0, 0.5f}, {560, 0}, {700, 100})->gameObject(), Tr("qr.storyBehind"),
              st::type::body, st::ink, platform::FontStyle::Normal, platform::TextAnchor::MiddleLeft);
    qr->mediaPlayer = player;

    // Side by side, so taller when larger text takes two lines.
    const platform::Vector2 pill{440, 120 * st::TextScale()};
    // Centred 250 to either side and 440 wide, the two pills leave 60 units between them. They
    // grow in height around their centre at 200: with a text scale of 1.5 they are 180 high and
    // end at 290, still below the player, which begins at 350.
    GameObject* again = st::Placed("ScanAgain", objects, {0.5f, 0}, {-250, 200}, pill)->gameObject();
    st::PillButton(again, Tr("qr.scanAgain"), accent, st::white)->onClick.AddPersistentListener([qr] { qr->HidePage(); });
    GameObject* back = st::Placed("BackToPanel", objects, {0.5f, 0}, {250, 200}, pill)->gameObject();
    st::PillButton(back, Tr("qr.backToPanel"), st::ink, st::white)->onClick.AddPersistentListener([qr] { qr->ReturnToAV9(); });
    qr->pageObjectsToggle = FadeLayer(objects);

    KToggle *fade = nullptr, *loop = nullptr;
    // Made last, so the prompt lies over the other layers of this canvas. Both pointers are filled
    // before the call returns.
    ScanPrompt(page, accent, &fade, &loop);
    qr->arFadeToggle = fade;
    qr->arPromptLoopToggle = loop;
}

// ---------------------------------------------------------------- scene 3

void BuildStickerCameraScene(platform::Scene&) {
    // The order follows the links: the controller and the recognition first, then the page that
    // holds both, then the overlay whose button calls the page, and last the trackers, which need
    // the controller and the page. Moving a block up would use a pointer that has not been made
    // yet.
    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    events->AddComponent<BackKey>();
    events->AddComponent<FocusKeys>();
    CameraBackdrop();
    const Color accent = st::trailAV11.dark;

    auto* controller = GameObject::Create("ARController")->AddComponent<AR_BaseController_AV11>();
    platform::ImageTracker* recognition = Recognition();

    GameObject* page = NewCanvas("StickerCanvas", 10);
    auto* sticker = page->AddComponent<ARStickerCanvas>();
    sticker->_Controller = controller;
    sticker->trackerFrameFilter = recognition;
    // Used twice: the page keeps the asset, and the builder reads the sticker records from it
    // further down, with an empty text in its place when the asset is missing.
    sticker->_AV11Json = platform::Resources::Load<platform::TextAsset>("Trails", "AV11");
    sticker->audioSource = page->AddComponent<platform::AudioSource>();
    sticker->collectedAllAudio = platform::Resources::Load<platform::AudioClip>("Audio/SFX", "CollectedAll");
    // A sound that does not load is left out, so the list can be shorter than three or empty. Code
    // that picks from it has to go by its size.
    for (const char* s : {"Success_1", "Success_2", "Success_3"})
        if (auto clip = platform::Resources::Load<platform::AudioClip>("Audio/SFX", s)) sticker->audioClips.push_back(clip);

    controller->ui = Overlay(Tr("sticker.title"), Tr("sticker.hint"), accent,
                             [sticker](Kest::KUI_TButton* b) {
                                 b->onClick.AddPersistentListener([sticker] { sticker->ReturnToAV11(); });
                             });

    // One tracker for every sticker target the content has.
    const AV11Data kids =
        ReadTrail<AV11Data>(sticker->_AV11Json ? sticker->_AV11Json->text() : std::string(), "AV11");
    GameObject* targets = GameObject::Create("StickerTargets");
    for (const auto& record : kids.tapestryData.data) {
        if (!record) continue;
        // The picture file decides whether a sticker can be looked for. A record with id 7 needs
        // "Targets/Sticker_7.png" in the content folder; without it the record is passed over and
        // gets no tracker.
        const std::string name = "Sticker_" + std::to_string(record->id);
        if (!platform::Files::Exists(platform::Path::Combine(platform::Application::contentPath(), "Targets/" + name + ".png")))
            continue;
        auto* t = GameObject::Create(name, targets)->AddComponent<AR_BaseTracker_AV11>();
        t->followPose = false;
        // The record's id goes with the tracker, so that a find can be matched to its sticker. The
        // file name below is given without the "Targets/" folder that the test above puts in
        // front.
        t->ID = record->id;
        t->imageFileSource = {name + ".png", name};
        t->kind = platform::TargetKind::Picture;
        t->_Controller = controller;
        t->stickerCanvas = sticker;
    }

    // A star over the camera view the moment a sticker is seen.
    GameObject* star = st::Placed("SeenSticker", page, {0.5f, 0.5f}, {0, 80}, {300, 300})->gameObject();
    st::Icon(star, "Shape_Circle", st::weld);
    st::Icon(st::Placed("Star", star, {0.5f, 0.5f}, {0, 0}, {180, 180})->gameObject(), "Icon_Star", st::white);
    sticker->worldStickerToggle = st::Pop(star);

    // The found sticker's panel.
    GameObject* panel = st::Stretched("Found", page)->gameObject();
    // With a time of 0 the panel itself switches at once. The movement a visitor sees comes from
    // the toggles inside it, one each for the background with its card, the sticker and the
    // buttons.
    sticker->canvasToggle = FadeLayer(panel, 0);
    GameObject* dim = st::Stretched("Background", panel)->gameObject();
    st::UIImage(dim, "")->SetColor(st::scrim);
    GameObject* card = st::Card("Card", dim, {920, 1240});
    sticker->canvasBackgroundToggle = st::FadeToggle(dim);
    // The heading may take two lines at the larger text sizes; the name follows it.
    const float heading = st::TextScale() > 1 ? 2 * 1.2f * st::type::title : 90;
    // The centre moves down by half the height, so the top edge stays 65 below the card's top. At
    // the normal height of 90 the heading spans 65 to 155.
    auto* headingText = st::Label(st::Placed("Heading", card, {0.5f, 1}, {0, -65 - heading / 2}, {820, heading})->gameObject(),
                                  Tr("sticker.found"), st::type::title, st::ink, platform::FontStyle::Bold,
                                  platform::TextAnchor::MiddleCenter);
    // Takes its words from the label itself, so what a screen reader says and what is shown cannot
    // drift apart.
    platform::Accessible::Describe(headingText->gameObject(), headingText->text(), platform::AccessibleRole::Status)
        ->live = true;
    // Moves down by as much as the heading has grown beyond 90, which keeps the gap between them
    // at 10. At the normal size the heading ends at 155 and the name begins at 165; a heading of
    // 200 ends at 265 and the name then begins at 275.
    sticker->stickerName = st::Label(st::Placed("Name", card, {0.5f, 1}, {0, -200 - (heading - 90)}, {820, 70})->gameObject(), "",
                                     st::type::heading, accent, platform::FontStyle::Normal,
                                     platform::TextAnchor::MiddleCenter);
    GameObject* pictureObject = st::Placed("Sticker", card, {0.5f, 0.5f}, {0, 60}, {560, 560})->gameObject();
    sticker->ARImage = st::UIImage(pictureObject, "");
    sticker->ARImage->preserveAspect = true;
    sticker->stickerToggle = st::Pop(pictureObject);
    // A layer of their own lets UIToggle bring in the buttons apart from the card and the sticker.
    GameObject* buttons = st::Stretched("Buttons", card)->gameObject();
    GameObject* see = st::Placed("SeeStickers", buttons, {0.5f, 0}, {0, 260}, {640, 120})->gameObject();
    st::PillButton(see, Tr("sticker.seeMine"), accent, st::white)
        ->onClick.AddPersistentListener([sticker] { sticker->ReturnToCollectables(); });
    GameObject* keep = st::Placed("KeepLooking", buttons, {0.5f, 0}, {0, 110}, {640, 120})->gameObject();
    st::PillButton(keep, Tr("sticker.keepLooking"), st::ink, st::white)
        ->onClick.AddPersistentListener([sticker] { sticker->CloseSticker(); });
    sticker->UIToggle = FadeLayer(buttons);

    KToggle *fade = nullptr, *loop = nullptr;
    ScanPrompt(page, accent, &fade, &loop);
    sticker->arPropmtFade = fade;
    sticker->arPromptLoopToggle = loop;
    // The fade sits on the inner layer, so its parent is the prompt's holder. With that off,
    // nothing of the prompt is seen when the scene opens, and showing the fade alone does not
    // change this: the holder has to be made active first.
    fade->gameObject()->parent()->SetActive(false);

    sticker->safetyPrompt = PromptCard(page, "SafetyPrompt", Tr("sticker.safetyTitle"),
                                       Tr("sticker.safetyText"), Tr("sticker.safetyButton"), accent, [sticker] { sticker->SafetyPromptClose(); });
    // The prompt can also be slid down out of the way: recognition starts at once.
    KToggle* safety = sticker->safetyPrompt.get();
    GameObject* safetyLayer = safety->gameObject();
    // Looks the card up by the name PromptCard gives it. If that name changes, this block is
    // skipped and a drag no longer moves the card.
    if (platform::Transform* safetyCard = safetyLayer->transform()->Find("Card")) {
        // Added to the toggle that already fades the layer, so one drag moves the card and fades
        // the scrim together. Hidden, the 640 high card is 1400 units down, with its top edge 1080
        // below the middle.
        auto* move = safety->AddModule(std::make_unique<TM_RcT_Move>());
        move->rtrSrc = safetyCard->GetComponent<platform::RectTransform>();
        move->moveOff = {0, -1400, 0};
        move->moveOn = {0, 0, 0};
        move->curve = st::EaseOutCurve();
    }
    auto* slide = safetyLayer->AddComponent<Kest::KSwipeToggle>();
    slide->currentDirection = Kest::KSwipe::Direction::Vertical;
    // Worked out from the direction set on the line above, so a new direction has to be set before
    // this call.
    slide->DeltaEvaluation = Kest::KSwipe::ChooseDelta(slide->currentDirection, false);
    slide->DragDistance = 0.5f;  // half the screen's height from shown to gone
    slide->targetToggles.emplace_back(safety);
    // There are two ways out of the prompt: its button calls SafetyPromptClose, and the end of a
    // drag calls OnSafetyPromptSlideOff. A change to what happens after the prompt has to consider
    // both.
    slide->OnDragEnd.AddPersistentListener([sticker] { sticker->OnSafetyPromptSlideOff(); }, sticker);
}

}  // namespace app
