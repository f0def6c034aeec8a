/*
 * Builds the pages that open over the trail list, one for each trail, and the selfie canvas that
 * belongs to the third. BuildTrailPages runs the three page builders on one shared canvas and
 * hands the pages to the list. Each builder creates its objects, stores the parts its page
 * component needs in that component's fields, and points the buttons at its methods; helpers make
 * the sliding background, the narration player and the scrolling text. The order of creation
 * matters, because later siblings are drawn over earlier ones and some steps use parts made before
 * them.
 */
#include "app/scenes/TrailPagesScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/scenes/MainSceneParts.h"
#include "app/scenes/BackKey.h"
#include "app/scenes/SceneStyle.h"
#include "app/screens/AV10Canvas.h"
#include "app/screens/AV11Canvas.h"
#include "app/screens/AV9Canvas.h"
#include "app/screens/CollectableMenuItem.h"
#include "app/screens/CollectableSticker.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/selfie/SelfieCamera.h"
#include "app/selfie/SelfieSettings.h"
#include "app/selfie/SelfieUI.h"
#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/CameraFeed.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/KTouchUIMove.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Transcript.h"

namespace app {

namespace st = scene_style;
using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Far enough above the layout that the enlarged picture is out of sight and out of reach of
// touches while it is closed.
constexpr Vector2 kAway{0, 4000};
// One layout width, so a page waits just past the right edge of a 1080 wide screen. In a wider
// window that spot is still in view, which is why the waiting pages are also switched off.
constexpr Vector2 kOffRight{1080, 0};
constexpr float kSelfieSortingOrder = 40;
constexpr float kStickerSize = 360;
constexpr float kMenuItemSize = 180;
// Used as the menu's top and bottom padding, and doubled for the resizer, which has to count both
// ends in the scrolled height: 2 x 60 = 120.
constexpr float kMenuPadding = 60;

using st::FadeToggle;
using st::NewToggle;
using st::StandAsideWhenHidden;

// A page that slides in from the right over the list, on linen.
KToggle* PageBackground(GameObject* page) {
    // The builders put a page's content on this object, reached through the returned toggle's
    // gameObject(), so that picture, text and buttons slide together with the linen.
    GameObject* bg = st::Stretched("Background", page)->gameObject();
    st::UIImage(bg, "Linen_Tile")->SetColor(st::linen);
    auto* slide = NewToggle(bg, st::timing::page);
    st::AddSlide(slide, kOffRight, {0, 0}, st::EaseOutCurve());
    // Starts where the slide's hidden end is; without this the page would begin in its open place.
    bg->GetComponent<platform::RectTransform>()->SetAnchoredPosition(kOffRight);
    return slide;
}

// Room for a two-line title above it and for the lines below it.
constexpr Vector2 kPictureSize{920, 690};

platform::RichTextLabel* TextAt(GameObject* parent, std::string_view name, Vector2 pos, Vector2 size, float type,
                                Color colour, platform::FontStyle style = platform::FontStyle::Normal) {
    // Anchored to the top centre, so a negative y in `pos` counts down from the page's top. The
    // text stays empty until the page component fills it for a panel.
    return st::Label(st::Placed(name, parent, {0.5f, 1}, pos, size)->gameObject(), "", type, colour, style);
}

// A strip across the page between the screen margins, `top` from the page's top
// (negative, down): a phone narrower than the layout keeps the margins.
platform::RectTransform* Band(GameObject* parent, std::string_view name, float top, float height) {
    platform::RectTransform* r = st::Stretched(name, parent);
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 1});
    // The offsets go last, since they are measured from the anchors set above. For the title, a
    // top of -175 and a height of 125 give a strip from 175 to 300 below the page's top.
    r->SetOffsetMin({st::space::margin, top - height});
    r->SetOffsetMax({-st::space::margin, top});
    return r;
}

platform::RichTextLabel* BandText(GameObject* parent, std::string_view name, float top, float height, float type,
                                  Color colour, platform::FontStyle style = platform::FontStyle::Normal) {
    // Unlike TextAt, which has a fixed width, this text wraps at whatever width the page has
    // between its margins.
    return st::Label(Band(parent, name, top, height)->gameObject(), "", type, colour, style);
}

// The page's title starts below the corner button, so a long one never runs under it.
constexpr float kTitleTop = -175;
// 175 + 125 = 300, exactly where the picture begins: it is centred 645 down and 690 tall, and 645
// - 345 = 300. A taller band would run into it.
constexpr float kTitleHeight = 125;

constexpr float kPlayerHeight = 280;

// A small rounded button with a label, for the player's second row.
Kest::KUI_TButton* SmallButton(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos, Vector2 size,
                               std::string text, Color colour, platform::RichTextLabel** label = nullptr) {
    // The pill as drawn, in a taller area a finger hits.
    GameObject* g = st::Placed(name, parent, anchor, pos, {size.x, std::max(size.y, st::layout::tapTarget)})->gameObject();
    // Clear, and there to catch the finger. The button component goes on this outer object, so the
    // whole area counts and not just the pill drawn inside it.
    g->AddComponent<platform::Image>()->SetColor(Color::clear());
    GameObject* pill = st::Placed("Pill", g, {0.5f, 0.5f}, {0, 0}, size)->gameObject();
    // A border of half the height gives fully round ends, 38 for a pill 76 tall.
    st::SlicedImage(pill, st::shape::pill, size.y / 2)->SetColor(colour);
    auto* l = st::Label(st::Stretched("Label", pill)->gameObject(), std::move(text), st::type::caption, st::white,
                        platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    // Handed back for a button whose words change later, such as the speed; a caller with fixed
    // words leaves `label` null.
    if (label) *label = l;
    return st::MakeButton(g);
}

// Play/pause, the progress line (tap or drag it to move), the time left, back
// 10 s and the speed, narrating into its own source.
Kest::KUI_MediaPlayer* Player(GameObject* parent, float y, Color colour) {
    // Fixed width: its progress line is laid out for it.
    GameObject* g = st::Placed("Player", parent, {0.5f, 1}, {0, y}, {968, kPlayerHeight})->gameObject();
    st::SlicedImage(g, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);
    auto* player = g->AddComponent<Kest::KUI_MediaPlayer>();
    player->audioSource = g->AddComponent<platform::AudioSource>();
    GameObject* button = st::Placed("PlayPause", g, {0, 0.5f}, {100, 0}, {130, 130})->gameObject();
    Kest::KUI_TButton* playPause = st::IconButton(button, "Icon_Play", colour, st::white);
    playPause->onClick.AddPersistentListener([player] { player->PlayPause(); }, player);
    // The pause look is a child laid over the play icon. Its own circle covers that icon when it
    // fades in, so one button serves both states.
    GameObject* pause = st::Placed("PauseLook", button, {0.5f, 0.5f}, {0, 0}, {130, 130})->gameObject();
    st::Icon(st::Placed("Icon", pause, {0.5f, 0.5f}, {0, 0}, {70, 70})->gameObject(), "Icon_Pause", st::white);
    st::Icon(pause, "Shape_Circle", colour);
    player->playPauseToggle = FadeToggle(pause, st::timing::quick);
    // A pale veil over the button while there is nothing to play.
    GameObject* veil = st::Placed("OffLook", button, {0.5f, 0.5f}, {0, 0}, {130, 130})->gameObject();
    // Created after the pause look, so it pales whichever icon is showing. It takes no touches
    // itself; the button drives it through tOnInteractable.
    st::Icon(veil, "Shape_Circle", Color{1, 1, 1, 0.65f})->raycastTarget = false;
    playPause->tOnInteractable = FadeToggle(veil, st::timing::quick);
    player->playPauseButton = playPause;
    // The player keeps the button's spoken description along with both labels, so the name can
    // follow the state between play and pause.
    player->playPauseDescription = button->GetComponent<platform::Accessible>();
    player->playLabel = Tr("icon.play");
    player->pauseLabel = Tr("icon.pause");
    player->speedLabel = Tr("player.speedLabel");
    // Two rows, each a fingertip tall: the line and the time above, -10 s and the speed below.
    constexpr float trackLeft = 200, trackWidth = 560, rowY = st::layout::tapTarget / 2;
    // Across the 968 wide card the button ends at 165, the line runs from 200 to 760 and the time
    // starts at 968 - 95 - 75 = 798. The two rows lie one tap target apart, centre to centre, so
    // touch areas of that height meet in the middle without overlapping.
    GameObject* track = st::Placed("Track", g, {0, 0.5f}, {trackLeft + trackWidth / 2, rowY}, {trackWidth, 12})->gameObject();
    st::ThinPill(track, 12, st::hairline);
    auto* line = st::Placed("Line", track, {0, 0.5f}, {0, 0}, {trackWidth, 12});
    // With the pivot at the left edge, the line grows to the right from the start of the track as
    // its width changes.
    line->SetPivot({0, 0.5f});
    st::ThinPill(line->gameObject(), 12, colour);
    // With a time of zero there is no animation to run through, so a change shows at once. The
    // linear curve makes the width follow the toggle's value evenly, and the player gets both the
    // toggle and the line.
    auto* lineToggle = NewToggle(line->gameObject(), 0);
    auto sizer = std::make_unique<TM_RcT_SizeX>();
    sizer->rtrSrc.Reset(line);
    sizer->curve = platform::AnimationCurve::Linear(0, 0, 1, 1);
    lineToggle->AddModule(std::move(sizer));
    player->audioLineToggle = lineToggle;
    player->audioLineRT = line;
    // A taller band than the line, for a finger.
    GameObject* scrub = st::Placed("Scrub", g, {0, 0.5f}, {trackLeft + trackWidth / 2, rowY},
                                   {trackWidth, st::layout::tapTarget})
                            ->gameObject();
    scrub->AddComponent<platform::Image>()->SetColor(Color::clear());
    // Created after the track and laid over it, so it takes the touches there. The scrubber is
    // given the player, not the line, to act on.
    scrub->AddComponent<Kest::KUI_MediaScrubber>()->player = player;
    platform::Accessible::Describe(scrub, Tr("player.position"), platform::AccessibleRole::Slider);
    player->timeText = st::Label(st::Placed("Time", g, {1, 0.5f}, {-95, rowY}, {150, 60})->gameObject(), "00:00",
                                 st::type::caption, st::ink, platform::FontStyle::Bold,
                                 platform::TextAnchor::MiddleCenter);
    // Centred 110 right of the track's start and 220 wide, so its left edge lines up with the
    // progress line above, at 200.
    Kest::KUI_TButton* back10 =
        SmallButton(g, "Back10", {0, 0.5f}, {trackLeft + 110, -rowY}, {220, 76}, Tr("player.back10"), st::ink);
    back10->onClick.AddPersistentListener([player] { player->SkipBack(10); }, player);
    platform::Accessible::Describe(back10->gameObject(), Tr("player.back10Label"));
    platform::RichTextLabel* speedLabel = nullptr;
    Kest::KUI_TButton* speed = SmallButton(g, "Speed", {1, 0.5f}, {-95, -rowY}, {150, 76}, "1x", st::ink, &speedLabel);
    speed->onClick.AddPersistentListener([player] { player->NextSpeed(); }, player);
    player->speedText = speedLabel;
    // The same wording as speedLabel, filled in with the "1x" the button starts with. The player
    // holds the description so that it can be reworded when the speed changes.
    player->speedDescription = platform::Accessible::Describe(speed->gameObject(), Tr("player.speedLabel", {"1x"}));
    return player;
}

// Below the player, scrolling: the panel's description, then the narration's
// words, the sentence being spoken highlighted.
Kest::KUI_Transcript* Body(GameObject* parent, float top, float bottom, Color colour, platform::RichTextLabel** info,
                           Kest::KUI_MediaPlayer* player) {
    platform::RectTransform* area = st::Stretched("Body", parent);
    // `top` is a negative offset down from the parent's top and `bottom` a positive one up from
    // its foot. The 56 at each side leaves 1080 - 112 = 968, the same width as the player.
    area->SetOffsetMin({56, bottom});
    area->SetOffsetMax({-56, top});
    GameObject* viewport = area->gameObject();
    // The mask needs an image to take its shape from, and this one is never seen. It also gives a
    // drag between the lines of text something to land on.
    viewport->AddComponent<platform::Image>()->SetColor(Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    auto* scroll = viewport->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = st::layout::wheelStep;
    auto* content = st::Placed("Content", viewport, {0.5f, 1}, {0, 0}, {968, 400});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    // With the side anchors apart, the width here is added to the viewport's, so 0 means exactly
    // as wide; the 968 given to Placed would make the column far too wide. The 400 is a starting
    // height that the size fitter replaces.
    content->SetSizeDelta({0, 400});
    auto* column = content->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = st::space::s;
    column->padding = {0, 0, st::space::s, st::space::l};
    column->childForceExpandHeight = false;
    // Takes the height from the column's preferred size, so the scroll range follows the length of
    // the description and transcript. The pivot at the top makes the content grow downwards.
    content->gameObject()->AddComponent<platform::ContentSizeFitter>()->verticalFit =
        platform::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    *info = st::Line(content->gameObject(), "Info", "", st::type::body, st::inkSoft, platform::FontStyle::Normal,
                     platform::TextAnchor::UpperLeft);
    st::Line(content->gameObject(), "TranscriptHeading", Tr("page.transcriptHeading"), st::type::caption, colour,
             platform::FontStyle::Bold, platform::TextAnchor::UpperLeft);
    // The transcript's lines get a column of their own, apart from the description and the
    // heading, with closer spacing than the outer column.
    platform::RectTransform* sentences = platform::CreateUIObject("Sentences", content->gameObject());
    auto* rows = sentences->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    rows->spacing = 4;
    rows->childForceExpandHeight = false;
    auto* transcript = content->gameObject()->AddComponent<Kest::KUI_Transcript>();
    // The transcript follows this player, so a page has to build its Player before its Body.
    transcript->player = player;
    transcript->lineParent = sentences;
    transcript->scroll = scroll;
    transcript->fontSize = st::type::body;
    transcript->textColour = st::ink;
    transcript->currentColour = st::white;
    transcript->currentBackground = st::Hex(0x1E2038);
    return transcript;
}

// Prompts and notices that must not catch the touches meant for the stickers.
void NoTouch(platform::Image* img, Color colour) {
    img->SetColor(colour);
    img->raycastTarget = false;
}

// A back control answers Escape as well (BackKey).
enum class Corner { Plain, Back };

Kest::KUI_TButton* CornerButton(GameObject* parent, std::string_view name, std::string_view icon, Vector2 anchor,
                                Vector2 pos, Color fill, Corner kind = Corner::Plain) {
    // 120 x 120 around `pos`: at {110, -110} a back button covers 50 to 170 from both edges, which
    // is why the titles begin 175 down.
    GameObject* g = st::Placed(name, parent, anchor, pos, {120, 120})->gameObject();
    if (kind == Corner::Back) BackControl::Mark(g);
    return st::IconButton(g, icon, fill, st::white);
}

// The page's content goes on the sliding background `bg`. The enlarged picture goes on `page`
// itself, after the background, so it covers all of that content and does not take part in the
// slide.
AV9Canvas* BuildAV9(GameObject* pagesCanvas) {
    GameObject* page = st::Stretched("AV9Canvas", pagesCanvas)->gameObject();
    auto* av9 = page->AddComponent<AV9Canvas>();
    const Color colour = st::trailAV9.colour;
    av9->backgroundToggle = PageBackground(page);
    GameObject* bg = av9->backgroundToggle->gameObject();
    CornerButton(bg, "Back", "Icon_Back", {0, 1}, {110, -110}, colour, Corner::Back)
        ->onClick.AddPersistentListener([av9] { av9->Hide(); }, av9);
    av9->tapestryID =
        TextAt(bg, "Number", {0, -106}, {200, 92}, st::type::title, st::trailAV9.text, platform::FontStyle::Bold);
    av9->tapestryID->alignment = platform::TextAnchor::MiddleCenter;
    av9->title = BandText(bg, "Title", kTitleTop, kTitleHeight, st::type::heading, st::ink, platform::FontStyle::Bold);
    GameObject* picture = st::Placed("Picture", bg, {0.5f, 1}, {0, -645}, kPictureSize)->gameObject();
    av9->mainImage = st::UIImage(picture, "");
    // The picture and the button in its corner call the same method, so a tap anywhere on the
    // picture enlarges it.
    st::MakeButton(picture)->onClick.AddPersistentListener([av9] { av9->ShowEnlargedImage(); }, av9);
    platform::Accessible::Describe(picture, Tr("icon.enlarge"));
    CornerButton(picture, "Enlarge", "Icon_Enlarge", {1, 0}, {-80, 80}, colour)
        ->onClick.AddPersistentListener([av9] { av9->ShowEnlargedImage(); }, av9);
    // The y is the player's centre. Its top lies 995 down, 5 below the picture's end at 645 + 345
    // = 990, and its foot at 995 + 280 = 1275; the text begins 20 further down.
    av9->mediaPlayer = Player(bg, -995 - kPlayerHeight / 2, colour);
    platform::RichTextLabel* info = nullptr;
    // The text stops 240 above the page's foot, clear of the scan button, which reaches up to 220,
    // and of the notice over it, which reaches up to 230. Body returns the info label through a
    // raw pointer, hence the local.
    av9->transcript = Body(bg, -1015 - kPlayerHeight, 240, st::trailAV9.text, &info, av9->mediaPlayer.get());
    av9->info = info;
    GameObject* scan = st::Placed("Scan", bg, {0.5f, 0}, {0, 160}, {640, 120})->gameObject();
    st::PillButton(scan, Tr("qr.title"), colour, st::white)
        ->onClick.AddPersistentListener([av9] { av9->GoToQrScene(); }, av9);
    // Over the camera button for panels without a printed code.
    GameObject* noCode = st::Placed("NoCode", bg, {0.5f, 0}, {0, 160}, {968, 140})->gameObject();
    st::SlicedImage(noCode, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::linenDark);
    st::Label(st::Stretched("Text", noCode)->gameObject(), Tr("page.noCode"), st::type::body, st::ink,
              platform::FontStyle::Normal, platform::TextAnchor::MiddleCenter);
    // At 968 x 140 the notice covers the 640 x 120 button completely, provided it is created after
    // the button.
    av9->QRPanelToggle = FadeToggle(noCode, st::timing::quick);
    // Without this the notice, once faded out, would still lie over the camera button and could
    // take its touches.
    StandAsideWhenHidden(av9->QRPanelToggle.get(), {0, 160});

    // The enlarged picture over a dark background.
    GameObject* enlarged = st::Stretched("Enlarged", page)->gameObject();
    // Starts at the slide's hidden end. Parked out there, a layer the size of the page can catch
    // touches while it is open and leave the page usable while it is closed.
    enlarged->GetComponent<platform::RectTransform>()->SetAnchoredPosition(kAway);
    // Clear, but a raycast target: while the layer is open, touches beside the picture do not
    // reach the page beneath.
    st::Icon(enlarged, "", Color::clear())->raycastTarget = true;
    // Three toggles share the work. This one has no duration and brings the layer in at a jump;
    // the two below fade the backdrop and the picture. The layer has to be in place before the
    // fades can be seen, and has to stay until they have ended.
    av9->enlargeImageBackMov = NewToggle(enlarged, 0);
    st::AddSlide(av9->enlargeImageBackMov.get(), kAway, {0, 0}, st::LinearCurve());
    GameObject* back = st::Stretched("Backdrop", enlarged)->gameObject();
    st::Icon(back, "", st::scrim);
    av9->enlargeImageBackFade = FadeToggle(back);
    GameObject* holder = st::Stretched("PictureFade", enlarged)->gameObject();
    av9->enlargeImageFade = FadeToggle(holder);
    GameObject* big = st::Placed("Picture", holder, {0.5f, 0.5f}, {0, 0}, {1080, 810})->gameObject();
    av9->imageEnlarge = st::UIImage(big, "");
    auto* pinch = big->AddComponent<Kest::KDTouchScale>();
    // A scale of 1 is the picture as laid out, so it cannot be pinched smaller than that. At 3 the
    // 1080 x 810 picture measures 3240 x 2430, which is what the pan is for.
    pinch->minScale = {1, 1, 1};
    pinch->maxScale = {3, 3, 3};
    av9->kDTouchScale = pinch;
    av9->imagePan = big->AddComponent<Kest::KTouchUIPan>();
    // On the fading holder, so the button comes and goes with the picture. It is a sibling made
    // after the picture, so zooming neither scales it nor covers it.
    CornerButton(holder, "Close", "Icon_Close", {1, 1}, {-110, -110}, colour, Corner::Back)
        ->onClick.AddPersistentListener([av9] { av9->HideEnlargedImage(); }, av9);
    return av9;
}

// Laid out like AV9 but with no scan button and no enlarged picture, so its text runs down to 40
// above the foot. Measured from the top, the credits take 990 to 1160, the player's title 1170 to
// 1230 and the player 1245 to 1525, and the text starts at 1545.
AV10Canvas* BuildAV10(GameObject* pagesCanvas) {
    GameObject* page = st::Stretched("AV10Canvas", pagesCanvas)->gameObject();
    auto* av10 = page->AddComponent<AV10Canvas>();
    const Color colour = st::trailAV10.colour;
    av10->backgroundToggle = PageBackground(page);
    GameObject* bg = av10->backgroundToggle->gameObject();
    CornerButton(bg, "Back", "Icon_Back", {0, 1}, {110, -110}, colour, Corner::Back)
        ->onClick.AddPersistentListener([av10] { av10->Hide(); }, av10);
    av10->tapestryID =
        TextAt(bg, "Number", {0, -106}, {200, 92}, st::type::title, st::trailAV10.text, platform::FontStyle::Bold);
    av10->tapestryID->alignment = platform::TextAnchor::MiddleCenter;
    av10->title = BandText(bg, "Title", kTitleTop, kTitleHeight, st::type::heading, st::ink, platform::FontStyle::Bold);
    av10->mainImage = st::UIImage(st::Placed("Picture", bg, {0.5f, 1}, {0, -645}, kPictureSize)->gameObject(), "");
    // A stitcher's name may take two lines: the date follows it.
    GameObject* credits = Band(bg, "Credits", -990, 170)->gameObject();
    auto* column = credits->AddComponent<platform::VerticalLayoutGroup>();
    // Each line keeps its own height. Spread over the 170 of the band, the date would drift away
    // from a one-line name.
    column->childForceExpandHeight = false;
    av10->stichersName = st::Line(credits, "Stitcher", "", st::type::body, st::ink, platform::FontStyle::Bold,
                                  platform::TextAnchor::UpperLeft);
    av10->date = st::Line(credits, "Date", "", st::type::body, st::inkSoft, platform::FontStyle::Normal,
                          platform::TextAnchor::UpperLeft);
    av10->mediaPlayerTitle =
        BandText(bg, "PlayerTitle", -1170, 60, st::type::caption, st::trailAV10.text, platform::FontStyle::Bold);
    av10->mediaPlayer = Player(bg, -1245 - kPlayerHeight / 2, colour);
    platform::RichTextLabel* info = nullptr;
    av10->transcript = Body(bg, -1265 - kPlayerHeight, 40, st::trailAV10.text, &info, av10->mediaPlayer.get());
    av10->info = info;
    return av10;
}

// A tile of the menu in three layers: the linen square, the sticker's picture on it, and the
// numbered cover over both. The picture and the cover's background take no touches, so a tap goes
// to the square, which holds the button.
std::shared_ptr<platform::ObjectTemplate> MenuItemTemplate() {
    return std::make_shared<platform::ObjectTemplate>("CollectableMenuItem", [](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->SetSizeDelta({kMenuItemSize, kMenuItemSize});
        st::SlicedImage(&root, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::linen);
        auto* item = root.AddComponent<CollectableMenuItem>();
        item->collectableImage = st::UIImage(st::Placed("Image", &root, {0.5f, 0.5f}, {0, 0}, {150, 150})->gameObject(), "");
        item->collectableImage->raycastTarget = false;
        item->hideColour = Color(0.12f, 0.13f, 0.22f, 0.25f);
        GameObject* cover = st::Stretched("Cover", &root)->gameObject();
        platform::Image* coverLook = st::SlicedImage(cover, st::shape::rounded, st::shape::roundedBorder);
        coverLook->SetColor(st::linenDark);
        coverLook->raycastTarget = false;
        item->coverText = st::Label(st::Stretched("Number", cover)->gameObject(), "", st::type::title, st::ink,
                                    platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
        item->coverTextToggle = FadeToggle(cover, st::timing::quick);
        item->button = st::MakeButton(&root);
        item->button->onClick.AddPersistentListener([item] { item->OnPrimaryClick(); }, item);
    });
}

// The root carries the size, the collider and the drag, while Look carries the picture and its
// pop. Scaling Look alone leaves the collider at its full size while the sticker appears.
std::shared_ptr<platform::ObjectTemplate> StickerTemplate() {
    return std::make_shared<platform::ObjectTemplate>("CollectableSticker", [](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->SetSizeDelta({kStickerSize, kStickerSize});
        auto* sticker = root.AddComponent<CollectableSticker>();
        GameObject* look = st::Stretched("Look", &root)->gameObject();
        sticker->stickerImage = st::UIImage(look, "");
        sticker->imageToggle = NewToggle(look, st::timing::standard);
        st::AddScale(sticker->imageToggle.get(), {0, 0, 1}, {1, 1, 1}, st::PopCurve());
        look->transform()->SetLocalScale({0, 0, 1});
        // 360 x 0.6 = 216, a square well inside the picture. The transparent corners of a sticker
        // do not count, so it has to be drawn properly over the bin to meet the bin's area.
        root.AddComponent<platform::BoxCollider2D>()->size = {kStickerSize * 0.6f, kStickerSize * 0.6f};
        sticker->KMoveDragDrop = root.AddComponent<Kest::KMoveDragDropUI>();
        // Comes last, once the drag component it links to has been added and stored.
        sticker->LinkDragEvents();
    });
}

// Two full-size parts share this page: the panel splash, which slides in as the other trails'
// pages do, and the collectables view, which fades in. The view is built second and so is drawn
// over the splash. `parts.pref` must be set, because the sticker templates and their parents are
// stored there without a check.
AV11Canvas* BuildAV11(MainParts& parts, GameObject* pagesCanvas, SelfieUI*& selfieOut) {
    GameObject* page = st::Stretched("AV11Canvas", pagesCanvas)->gameObject();
    auto* av11 = page->AddComponent<AV11Canvas>();
    const Color colour = st::trailAV11.colour;
    const Color dark = st::trailAV11.dark;

    // The panel splash.
    GameObject* splashRoot = st::Stretched("Splash", page)->gameObject();
    av11->splashCanvasToggle = PageBackground(splashRoot);
    GameObject* splash = av11->splashCanvasToggle->gameObject();
    CornerButton(splash, "Back", "Icon_Back", {0, 1}, {110, -110}, dark, Corner::Back)
        ->onClick.AddPersistentListener([av11] { av11->HideSplash(); }, av11);
    av11->tapestryTrailID = TextAt(splash, "TrailNumber", {0, -110}, {200, 80}, st::type::title, st::trailAV11.text,
                                   platform::FontStyle::Bold);
    av11->tapestryTrailID->alignment = platform::TextAnchor::MiddleCenter;
    av11->tapestryID = BandText(splash, "Panel", kTitleTop, 70, st::type::heading, st::ink, platform::FontStyle::Bold);
    av11->tapestryID->alignment = platform::TextAnchor::MiddleCenter;
    av11->panelImage = st::UIImage(st::Placed("Picture", splash, {0.5f, 1}, {0, -645}, kPictureSize)->gameObject(), "");
    av11->clueText = BandText(splash, "Clue", -1020, 360, st::type::body, st::ink);
    // Wider at the larger text sizes, where a longer language's words would wrap out of the pill.
    const float pillWidth = st::TextScale() > 1 ? 860.0f : 640.0f;
    st::PillButton(st::Placed("Find", splash, {0.5f, 0}, {0, 330}, {pillWidth, 120})->gameObject(), Tr("kids.findSticker"),
                   dark, st::white)
        ->onClick.AddPersistentListener([av11] { av11->GoToARScene(); }, av11);
    st::PillButton(st::Placed("Mine", splash, {0.5f, 0}, {0, 170}, {pillWidth, 120})->gameObject(), Tr("kids.myStickers"), colour,
                   st::ink)
        ->onClick.AddPersistentListener([av11] { av11->ShowCollectable(); }, av11);
    // Switched off like the other two trails' pages: waiting off to the right, it would show in a
    // window wider than the layout.
    splash->SetActive(false);

    // The collectables view.
    GameObject* view = st::Stretched("Collectables", page)->gameObject();
    st::UIImage(view, "Linen_Tile")->SetColor(st::linenDark);
    av11->backgroundToggle = FadeToggle(view);
    StandAsideWhenHidden(av11->backgroundToggle.get(), {0, 0});
    av11->backgroundToggle->onHide.AddPersistentListener([av11] { av11->OnHide(); }, av11);
    // The front camera in place of the weave, when the visitor asks for it.
    GameObject* cameraFeed = st::Stretched("Camera", view)->gameObject();
    // The camera picture is the view's first child, so the stickers and the controls are drawn
    // over it.
    cameraFeed->AddComponent<platform::CameraFeed>()->facing = platform::CameraFacing::Front;
    cameraFeed->SetActive(false);
    auto* selfieCamera = view->AddComponent<SelfieCamera>();
    selfieCamera->feed = cameraFeed;
    // Tied to the view's hide and not to its back button, so the camera is switched off whatever
    // caused the view to close.
    av11->backgroundToggle->onHide.AddPersistentListener([selfieCamera] { selfieCamera->SetCamera(false); },
                                                         selfieCamera);
    // The stickers are on the pages canvas: while the view is up, the touch
    // manager tests that canvas, and the one it tested before afterwards.
    if (auto* touch = platform::FindObjectOfType<Kest::KTouchManagerBase>(true)) {
        // A Ref and not the bare pointer: the listeners run long after this function has ended and
        // test it before each use.
        platform::Ref<Kest::KTouchManagerBase> touchRef(touch);
        // One cell shared by the listeners. Both copies of testPages write to it and the hide
        // listener reads it; a plain captured value would give each of them its own.
        auto before = std::make_shared<platform::Ref<platform::GraphicRaycaster>>();
        auto testPages = [touchRef, before, av11] {
            if (!touchRef || !av11->pref) return;
            // An animated show runs this twice. With the list's raycaster current, the first run
            // saves it and puts the pages' one in its place; the second finds the pages' one
            // already there and leaves the saved value alone. Without the test the second run
            // would save the pages' own raycaster, and hiding the view would put back the wrong
            // canvas.
            if (touchRef->currentCanvasRaycaster.get() != av11->pref->AV11CanvasRaycast.get())
                *before = touchRef->currentCanvasRaycaster;
            touchRef->currentCanvasRaycaster = av11->pref->AV11CanvasRaycast;
        };
        // Before an animated show, so a press during the fade already counts; and
        // on show, since the return from the camera jumps in without a pre-event.
        av11->backgroundToggle->onPreShow.AddPersistentListener(testPages, av11);
        av11->backgroundToggle->onShow.AddPersistentListener(testPages, av11);
        av11->backgroundToggle->onHide.AddPersistentListener(
            [touchRef, before] {
                // With nothing saved, the manager keeps the raycaster it has and is not left with
                // none.
                if (touchRef && *before) touchRef->currentCanvasRaycaster = *before;
            },
            av11);
    }

    GameObject* bin = st::Placed("Bin", view, {0.5f, 0}, {0, 170}, {220, 220})->gameObject();
    auto* binArea = bin->AddComponent<platform::BoxCollider2D>();
    binArea->size = {220, 220};
    // A trigger reports a sticker lying over it without standing in the sticker's way.
    binArea->isTrigger = true;
    av11->colliderTrigger = binArea;
    GameObject* binLook = st::Stretched("Look", bin)->gameObject();
    st::Icon(binLook, "Shape_Circle", st::ink);
    st::Icon(st::Placed("Icon", binLook, {0.5f, 0.5f}, {0, 0}, {110, 110})->gameObject(), "Icon_Bin", st::white);
    // The toggle scales Look, not Bin, so the trigger keeps its 220 x 220 while the bin is out of
    // sight. The hover ring is a child of Look and so pops in and out with the bin.
    av11->binToggle = NewToggle(binLook, st::timing::quick);
    st::AddScale(av11->binToggle.get(), {0, 0, 1}, {1, 1, 1}, st::PopCurve());
    binLook->transform()->SetLocalScale({0, 0, 1});
    GameObject* hover = st::Placed("Hover", binLook, {0.5f, 0.5f}, {0, 0}, {300, 300})->gameObject();
    st::Icon(hover, "Shape_Ring", st::madder);
    av11->deleteHoverToggle = FadeToggle(hover, st::timing::quick);
    GameObject* binPrompt = st::Placed("BinPrompt", view, {0.5f, 0}, {0, 360}, {700, 100})->gameObject();
    NoTouch(st::SlicedImage(binPrompt, st::shape::pill, st::shape::pillBorder), st::ink);
    st::Label(st::Stretched("Text", binPrompt)->gameObject(), Tr("kids.binPrompt"), st::type::caption,
              st::white, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    av11->binPropmt = FadeToggle(binPrompt, st::timing::standard);

    // Stickers go over the bin, so one dragged onto it stays in sight.
    GameObject* stickers = st::Stretched("Stickers", view)->gameObject();
    // Over the stickers only while the move prompt plays: the menu, the back and
    // selfie buttons stay in reach (with nothing collected yet the prompt never
    // comes, and a block over them would lock the visitor in this view).
    GameObject* block = st::Stretched("TouchBlock", view)->gameObject();
    // Its place among the siblings decides what it blocks. The stickers, made before it, lie
    // beneath; the tab, the panel and the buttons, made after it, stay on top. Keep that order
    // when adding controls.
    block->AddComponent<platform::Image>()->SetColor(Color::clear());
    av11->touchDisableImage = block;

    // Placing a sticker slides the menu away; this tab, under the menu while it
    // is in, brings it back for the next sticker.
    Kest::KUI_TButton* menuTab = CornerButton(view, "MenuTab", "Icon_ArrowLeft", {1, 0.5f}, {-90, 0}, dark);
    menuTab->onClick.AddPersistentListener(
        [av11] {
            // The side panel is created further down, so its toggle is looked up when the tab is
            // tapped and not captured here, where it does not exist yet.
            if (auto* side = av11->sidePanelToggle.get()) side->Show();
        },
        av11);

    // The side panel with the collectables menu.
    constexpr float panelWidth = 260;
    // Hidden, the centre lies 130 + 20 = 150 past the right edge, so the whole panel is 20 clear
    // of the screen. Shown, it lies 130 inside and the panel's right side meets the edge. The
    // panel is placed at the slide's hidden end to start with.
    GameObject* side = st::Placed("SidePanel", view, {1, 0.5f}, {panelWidth / 2 + 20, 0}, {panelWidth, 1920})->gameObject();
    st::SlicedImage(side, st::shape::panel, st::shape::panelBorder)->SetColor(st::white);
    av11->sidePanelToggle = NewToggle(side, st::timing::page);
    st::AddSlide(av11->sidePanelToggle.get(), {panelWidth / 2 + 20, 0}, {-panelWidth / 2, 0}, st::EaseOutCurve());
    av11->sidePanelToggle->onShow.AddPersistentListener([av11] { av11->OnPanelShow(); }, av11);
    av11->sidePanelToggle->onHide.AddPersistentListener([av11] { av11->OnPanelHide(); }, av11);
    // A trail with more stickers than the panel holds scrolls them.
    GameObject* viewport = st::Placed("Viewport", side, {0.5f, 1}, {0, -100}, {panelWidth, 1720})->gameObject();
    // Hung from its top, 100 below the panel's top and 1720 tall, so it leaves 1920 - 1820 = 100
    // free at the foot as well.
    viewport->GetComponent<platform::RectTransform>()->SetPivot({0.5f, 1});
    viewport->AddComponent<platform::Image>()->SetColor(Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    auto* scroll = viewport->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = st::layout::wheelStep;
    auto* menu = st::Placed("Menu", viewport, {0.5f, 1}, {0, 0}, {kMenuItemSize, 1720});
    // Pivoted at the top, so a longer list grows downwards and its first item stays where it is.
    menu->SetPivot({0.5f, 1});
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    scroll->content = menu;
    // Sized to its items after each fill, so the scroll knows where the list ends.
    auto* resizer = menu->gameObject()->AddComponent<Kest::KUI_ContentResize>();
    resizer->resizeTarget = menu;
    // Measures the menu's own items and not the pictures and covers inside them. The padding has
    // to match the layout's top and bottom padding below, or the end of the list could not be
    // scrolled fully into view.
    resizer->lookRecursivly = false;
    resizer->verticalPadding = 2 * kMenuPadding;
    av11->resizer = resizer;
    auto* layout = menu->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    layout->spacing = 16;
    layout->padding = {0, 0, kMenuPadding, kMenuPadding};
    layout->childAlignment = platform::TextAnchor::UpperCenter;
    // The items keep the 180 x 180 of their template; the layout stacks them and does not resize
    // them.
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    // Shifted 120 left of the centre, so its right edge is 200 right of it. On a 1080 wide screen
    // the open panel starts 280 right of the centre, which leaves a gap of 80.
    GameObject* empty = st::Placed("Empty", view, {0.5f, 0.5f}, {-120, 0}, {640, 300})->gameObject();
    NoTouch(st::SlicedImage(empty, st::shape::rounded, st::shape::roundedBorder), st::white);
    // The text keeps a margin inside its box, as the other cards do.
    platform::RectTransform* emptyText = st::Stretched("Text", empty);
    emptyText->SetOffsetMin({st::space::m, st::space::m});
    emptyText->SetOffsetMax({-st::space::m, -st::space::m});
    st::Label(emptyText->gameObject(),
              Tr("kids.empty"), st::type::body,
              st::ink, platform::FontStyle::Normal, platform::TextAnchor::MiddleCenter);
    av11->emptyListToggle = FadeToggle(empty);

    CornerButton(view, "Back", "Icon_Back", {0, 1}, {110, -110}, dark, Corner::Back)
        ->onClick.AddPersistentListener([av11] { av11->HideCollectable(); }, av11);
    GameObject* selfieButton = st::Placed("Selfie", view, {0, 0}, {130, 170}, {150, 150})->gameObject();
    auto* selfieTap = st::IconButton(selfieButton, "Icon_Selfie", dark, st::white);
    // Fetched by name, because the button made above went straight into the listener call and was
    // not kept. The list of things to hide from the photo needs it, so this line has to follow the
    // CornerButton that creates it.
    GameObject* back = view->Find("Back");
    GameObject* cameraButton = st::Placed("SelfieCamera", view, {0, 0}, {200, 330}, {300, 110})->gameObject();
    st::PillButton(cameraButton, SelfieCamera::CameraOffLabel(), dark, st::white)
        ->onClick.AddPersistentListener([selfieCamera] { selfieCamera->SwitchCamera(); }, selfieCamera);
    // PillButton made this label inside the button; SelfieCamera is given it so that the words can
    // follow the state of the camera.
    selfieCamera->buttonLabel = cameraButton->GetComponentInChildren<platform::RichTextLabel>(true);
    GameObject* privacy = st::Placed("CameraPrivacy", view, {0.5f, 1}, {-40, -110}, {600, 130})->gameObject();
    NoTouch(st::SlicedImage(privacy, st::shape::rounded, st::shape::roundedBorder), st::Hex(0x1E2038, 0.78f));
    platform::RectTransform* privacyText = st::Stretched("Text", privacy);
    privacyText->SetOffsetMin({st::space::s, st::space::s});
    privacyText->SetOffsetMax({-st::space::s, -st::space::s});
    st::Label(privacyText->gameObject(), SelfieCamera::PrivacyText(), st::type::caption, st::white,
              platform::FontStyle::Normal, platform::TextAnchor::MiddleCenter);
    selfieCamera->privacyNote = FadeToggle(privacy, st::timing::quick);
    privacy->SetActive(false);
    GameObject* refused = st::Placed("CameraRefused", view, {0.5f, 0.5f}, {-120, 0}, {700, 460})->gameObject();
    st::SlicedImage(refused, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);
    GameObject* refusedColumn = st::Column(refused, st::space::m, 150);
    st::Line(refusedColumn, "Title", Tr("camera.notAvailable"), st::type::heading, st::ink, platform::FontStyle::Bold);
    selfieCamera->problemText =
        st::Line(refusedColumn, "Text", "", st::type::body, st::inkSoft, platform::FontStyle::Normal);
    st::PillButton(st::Placed("OK", refused, {0.5f, 0}, {0, 80}, {300, 100})->gameObject(), Tr("common.ok"), dark, st::white)
        ->onClick.AddPersistentListener(
            [selfieCamera] {
                // problemNotice is filled in just below, after this listener is added, so it is
                // read when the visitor taps and tested for null then.
                if (KToggle* t = selfieCamera->problemNotice.get()) t->Hide();
            },
            selfieCamera);
    selfieCamera->problemNotice = FadeToggle(refused, st::timing::quick);
    StandAsideWhenHidden(selfieCamera->problemNotice.get(), {0, 0});
    refused->SetActive(false);

    // One-time prompts.
    GameObject* htu = st::Placed("HowToUse", view, {0.5f, 1}, {-120, -300}, {700, 200})->gameObject();
    NoTouch(st::SlicedImage(htu, st::shape::rounded, st::shape::roundedBorder), st::ink);
    st::Label(st::Stretched("Text", htu)->gameObject(), Tr("kids.tapToPlace"), st::type::body,
              st::white, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    av11->HTUPrompt = FadeToggle(htu);
    GameObject* move = st::Placed("MovePrompt", view, {0.5f, 0.5f}, {0, 420}, {760, 140})->gameObject();
    NoTouch(st::SlicedImage(move, st::shape::rounded, st::shape::roundedBorder), st::ink);
    st::Label(st::Stretched("Text", move)->gameObject(), Tr("kids.drag"), st::type::body,
              st::white, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    av11->dragPinchPromptToggle = FadeToggle(move);
    // Holder, Fade and Loop are nested so that the fade and the sweep act on separate objects. The
    // hand can go on sweeping from -120 to 120 while it fades in or out.
    GameObject* handHolder = st::Placed("Hand", view, {0.5f, 0.5f}, {0, 0}, {200, 200})->gameObject();
    GameObject* handFade = st::Stretched("Fade", handHolder)->gameObject();
    av11->HandRotateFadeToggle = FadeToggle(handFade);
    GameObject* hand = st::Stretched("Loop", handFade)->gameObject();
    st::Icon(hand, "Icon_Hand", st::white);
    av11->HandRotateLoopToggle = NewToggle(hand, 0.6f);
    st::AddSlide(av11->HandRotateLoopToggle.get(), {-120, 0}, {120, 0}, st::EaseOutCurve());

    Pref* pref = parts.pref;
    // Pref is where the two templates and their parents are handed over: menu items go into the
    // scrolled menu, and stickers go into the layer between the bin and the touch block.
    pref->collectableMenuItemPref = PrefItem::Of<CollectableMenuItem>(MenuItemTemplate());
    pref->collectableMenuParent = menu;
    pref->collectableStickerPref = PrefItem::Of<CollectableSticker>(StickerTemplate());
    pref->stickerParent = stickers->GetComponent<platform::RectTransform>();

    // The selfie on its own canvas: only the pages canvas, without the view's controls.
    GameObject* selfieCanvas = platform::CreateUIObject("SelfieCanvas")->gameObject();
    auto* selfieRoot = selfieCanvas->AddComponent<platform::Canvas>();
    selfieRoot->sortingOrder = static_cast<int>(kSelfieSortingOrder);
    selfieRoot->uiScaleMode = platform::ScaleMode::Expand;
    selfieCanvas->AddComponent<platform::GraphicRaycaster>();
    auto* selfie = selfieCanvas->AddComponent<SelfieUI>();
    GameObject* flash = st::Stretched("Flash", selfieCanvas)->gameObject();
    st::Icon(flash, "", st::white);
    // The flash is made before the frame, so the framed photo is drawn over it.
    selfie->tFlash = FadeToggle(flash, st::timing::quick);
    GameObject* frame = st::Stretched("Frame", selfieCanvas)->gameObject();
    // Takes touches, so the view beneath cannot be used while the photo is up.
    st::Icon(frame, "", st::scrim)->raycastTarget = true;
    selfie->tShowFrame = FadeToggle(frame);
    GameObject* photoBack = st::Placed("PhotoBack", frame, {0.5f, 0.5f}, {0, 120}, {800, 1422})->gameObject();
    st::Icon(photoBack, "", st::white);
    // 760 x 1351 is a portrait 9:16, as 760 x 16 / 9 is about 1351. The white card of 800 x 1422
    // has the same shape and shows as a border of 20 at the sides and about 35 above and below.
    auto* photo = st::Placed("Photo", photoBack, {0.5f, 0.5f}, {0, 0}, {760, 1351})->gameObject()->AddComponent<platform::RawImage>();
    photo->raycastTarget = false;
    selfie->_Photo = photo;
    GameObject* note = st::Placed("SaveNote", frame, {0.5f, 0}, {0, 300}, {700, 90})->gameObject();
    st::SlicedImage(note, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);
    selfie->saveMessage = st::Label(st::Placed("Text", note, {0.5f, 0.5f}, {0, 0}, {660, 80})->gameObject(), "",
                                    st::type::caption, st::ink, platform::FontStyle::Bold,
                                    platform::TextAnchor::MiddleCenter);
    selfie->tSaveMessage = FadeToggle(note, st::timing::quick);
    struct Action {
        const char* name;
        const char* icon;
        float x;
        void (SelfieUI::*call)();
        Corner kind;
    } actions[] = {{"Dismiss", "Icon_Close", -260, &SelfieUI::Dismiss, Corner::Back},
                   {"Share", "Icon_Share", 0, &SelfieUI::Share, Corner::Plain},
                   {"Save", "Icon_Save", 260, &SelfieUI::Save, Corner::Plain}};
    for (const auto& a : actions) {
        // Copied out of the entry because the table is local to this function and gone by the time
        // a button is pressed. The listener has to hold the member function pointer itself.
        auto call = a.call;
        CornerButton(frame, a.name, a.icon, {0.5f, 0}, {a.x, 150}, dark, a.kind)
            ->onClick.AddPersistentListener([selfie, call] { (selfie->*call)(); }, selfie);
    }
    selfie->ApplySettings(SelfieSettings::Load(platform::Application::settingsPath()));
    selfie->canvasToKeep = pagesCanvas->GetComponent<platform::Canvas>();
    // The view's controls and notices, leaving out the stickers, the camera picture and the clear
    // touch block. A control added to the view has to be added here as well, or it will appear in
    // the photo.
    selfie->gameObjectsToHide = {side,        bin,   binPrompt,          selfieButton, back, menuTab->gameObject(), htu, move,
                                 handHolder, empty, cameraButton,       privacy,      refused};
    selfieTap->onClick.AddPersistentListener([selfie] { selfie->TakePhoto(); }, selfie);
    selfieOut = selfie;

    // Unlike the splash, the view is left active, and showing or hiding it is up to its fade
    // toggle.
    view->SetActive(true);
    return av11;
}

}  // namespace

// `parts.pref` must be set, and the canvas must already have its Canvas and GraphicRaycaster,
// since both are fetched here or in BuildAV11 and not created.
void BuildTrailPages(MainParts& parts, GameObject* pagesCanvas) {
    auto* raycaster = pagesCanvas->GetComponent<platform::GraphicRaycaster>();
    parts.pref->AV9CanvasRaycast = raycaster;
    // The pages share one canvas, so both fields hold the same raycaster. This is the one the
    // collectables view gives to the touch manager while it is shown.
    parts.pref->AV11CanvasRaycast = raycaster;
    AV9Canvas* av9 = BuildAV9(pagesCanvas);
    AV10Canvas* av10 = BuildAV10(pagesCanvas);
    SelfieUI* selfie = nullptr;
    AV11Canvas* av11 = BuildAV11(parts, pagesCanvas, selfie);
    (void)selfie;
    // A page waiting off to the right would show (and take clicks) in a window
    // wider than the portrait screen: it stays switched off until it is opened.
    av9->gameObject()->SetActive(false);
    // AV11 is not switched off with the other two: BuildAV11 has already switched off its splash
    // and left its collectables view active.
    av10->gameObject()->SetActive(false);
    // A scene without a list still gets its pages; they are just not linked to one.
    if (TapastryListCanvas* list = parts.list) {
        list->_AV9Canvas = av9;
        list->_AV10Canvas = av10;
        list->_AV11Canvas = av11;
    }
}

}  // namespace app
