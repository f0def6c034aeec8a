/*
 * Builds the survey page and the station's splash page object by object, and connects their
 * controls to the components that act on them. One routine builds both surveys; a small struct
 * tells it whether the station's or the guide's behaviour is wanted, which decides the resending,
 * the source name, the send action, the way back and the idle watch. Order matters: the scroll
 * area, header and notices are created from back to front, and the uploader exists before the
 * controller that is given it. The send row and both notices are left switched off for the
 * controller to bring up.
 */
#include "app/scenes/FocusKeys.h"
#include "app/scenes/BackKey.h"
#include "app/scenes/FeedbackScene.h"

#include <memory>
#include <string>

#include "app/feedback/FeedbackController.h"
#include "app/feedback/FeedbackIdleController.h"
#include "app/feedback/FeedbackSettings.h"
#include "app/feedback/FeedbackSplash.h"
#include "app/feedback/UploadFeedback.h"
#include "app/scenes/ClickAction.h"
#include "app/scenes/FeedbackItems.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;

namespace {

// The header's height: room for the title on one line, or two at the larger text sizes.
float HeaderTitleHeight() { return st::TextScale() > 1 ? 2 * 1.25f * st::type::title : 84; }
// The sum is the space above the title, the title itself and the space below it: 124 + 84 + 52 =
// 260 at normal text size. The scroll area and the header both take their edge from here, so they
// stay flush when the text grows.
float HeaderHeight() { return 124 + HeaderTitleHeight() + 52; }
// This goes to the splash component as its delay; the length of the fade itself is set separately,
// on the pulse toggle.
constexpr float kSplashPulse = 1.6f;
// What the server is told the answers came from.
constexpr const char* kGuideSource = "guide";
constexpr const char* kStationSource = "station";

// What sets the two surveys apart. Both callers fill it by position, so a new field belongs at the
// end, with a default.
struct SurveyLook {
    bool station = false;
    std::string intro;
};

// Makes a full-width strip hung from the parent's top edge. The anchors span that edge and the
// pivot is the strip's own top middle, so `fromTop` is the gap above it and a width delta of 0
// means the parent's width. With 0 and 260 it covers the top 260 units; with 100 and 260 it would
// cover 100 to 360.
platform::RectTransform* Band(const char* name, GameObject* parent, float fromTop, float height) {
    platform::RectTransform* rt = platform::CreateUIObject(name, parent);
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -fromTop});
    rt->SetSizeDelta({0, height});
    return rt;
}

// Used for a whole canvas and again for the header, where it hides the questions passing behind.
// It ignores raycasts, so it never takes a press meant for something else.
void LinenBackground(GameObject* parent) {
    auto* linen = st::UIImage(st::Stretched("Background", parent)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);
    linen->raycastTarget = false;
}

// A notice over the survey: it dims the page and takes every touch while up.
// It starts switched off; the controller switches it on to show it.
GameObject* Notice(const char* name, GameObject* parent, Vector2 size, KToggle** toggle) {
    GameObject* root = st::Stretched(name, parent)->gameObject();
    // Invisible, but this is the image that catches the touches; the dimming layer below it is
    // left out of raycasts.
    root->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    auto* dim = st::Stretched("Dim", root)->gameObject()->AddComponent<platform::Image>();
    dim->SetColor(st::scrim);
    dim->raycastTarget = false;
    GameObject* card = st::Card("Card", root, size);
    *toggle = st::Pop(root);
    // Switched off only after the toggle has been set up. The card is returned for the caller to
    // fill while it is still hidden; the toggle goes out through the pointer.
    root->SetActive(false);
    return card;
}

// Fills both notices and hands their toggles to the controller. Only the first has a button; the
// thank-you card offers nothing to press.
void BuildNotices(GameObject* canvas, FeedbackController* controller) {
    KToggle* notAnswered = nullptr;
    GameObject* card = Notice("NotAnswered", canvas, {900, 780}, &notAnswered);
    controller->notAnsweredKtoggle = notAnswered;
    GameObject* column = st::Column(card, st::space::l, 220);
    st::Line(column, "Overline", Tr("survey.almostThere"), st::type::overline, st::madder, platform::FontStyle::Bold);
    st::Line(column, "Title", Tr("survey.answerEvery"), st::type::title, st::ink, platform::FontStyle::Bold);
    // The controller keeps this line of the card, so its wording can be changed after the scene is
    // built.
    controller->notAnsweredText =
        st::Line(column, "Body", Tr("survey.eachNeeds"), st::type::body,
                 st::inkSoft, platform::FontStyle::Normal);
    // Taller with larger text, which may take two lines.
    GameObject* close = st::Placed("Close", card, {0.5f, 0}, {0, 120}, {700, 128 * st::TextScale()})->gameObject();
    // The lambda holds a plain pointer to the controller. That component sits on the canvas this
    // button hangs under, so the two belong to one hierarchy.
    st::PillButton(close, Tr("survey.backToQuestions"), st::indigo, st::linen)
        ->onClick.AddPersistentListener([controller] { controller->CloseNotAnsPropmt(); }, controller);

    KToggle* submitted = nullptr;
    card = Notice("Submitted", canvas, {900, 620}, &submitted);
    controller->submittedPromptToggle = submitted;
    column = st::Column(card, st::space::l, st::space::l);
    GameObject* mark = platform::CreateUIObject("Mark", column)->gameObject();
    auto* markSize = mark->AddComponent<platform::LayoutElement>();
    // The circle and tick are placed by hand and give the row no height of their own, so it states
    // one: 180, the circle's size, as both minimum and preferred.
    markSize->preferredHeightValue = markSize->minHeightValue = 180;
    st::Icon(st::Placed("Circle", mark, {0.5f, 0.5f}, {0, 0}, {180, 180})->gameObject(), "Shape_Circle", st::woad);
    st::Icon(st::Placed("Tick", mark, {0.5f, 0.5f}, {0, 0}, {110, 110})->gameObject(), "Icon_Tick", st::white);
    st::Spacer(column, st::space::xs);
    auto* title = st::Line(column, "Title", Tr("survey.thankYou"), st::type::display, st::ink, platform::FontStyle::Bold);
    auto* body = st::Line(column, "Body", Tr("survey.thanksBody"), st::type::body, st::inkSoft, platform::FontStyle::Normal);
    // Title and body are joined so that they are spoken as one message. The live mark is what
    // FocusKeys looks for when it announces things that have just appeared.
    platform::Accessible::Describe(title->gameObject(), title->text() + ". " + body->text(),
                                   platform::AccessibleRole::Status)
        ->live = true;
}

// The controller is added early and its fields are filled as the parts they point to are made.
// Anything it runs during AddComponent would therefore still see them unset.
void BuildSurvey(const SurveyLook& look) {
    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    events->AddComponent<BackKey>();
    events->AddComponent<FocusKeys>();
    const FeedbackSettings settings = FeedbackSettings::Load(platform::Application::settingsPath());

    GameObject* canvas = platform::CreateUIObject("FeedbackCanvas")->gameObject();
    canvas->AddComponent<platform::Canvas>()->uiScaleMode = platform::ScaleMode::Expand;
    canvas->AddComponent<platform::GraphicRaycaster>();
    LinenBackground(canvas);

    auto* uploader = canvas->AddComponent<UploadFeedback>();
    uploader->feedbackURL = settings.feedbackURL;
    // The guide's survey leaves the interval at the uploader's own default; only the station takes
    // it from the settings.
    if (look.station) uploader->resendInterval = settings.feedbackResendInterval;

    auto* controller = canvas->AddComponent<FeedbackController>();
    controller->feedbackJson = platform::Resources::Load<platform::TextAsset>("Feedback", "Questions");
    // The three item templates are looked up by name, so these constants must match the names they
    // were registered under.
    controller->feedbackBoxPref = platform::ObjectTemplates::Find(kFeedbackBoxTemplate);
    controller->tickBoxPref = platform::ObjectTemplates::Find(kTickBoxTemplate);
    controller->dummyBoxPref = platform::ObjectTemplates::Find(kDummyBoxTemplate);
    controller->feedbackUploader = uploader;
    controller->data_source = look.station ? kStationSource : kGuideSource;

    // The questions scroll under the header.
    GameObject* scrollObject = st::Stretched("Scroll", canvas)->gameObject();
    // Lowers the top edge of the stretched area by the header's height, 260 at normal text size,
    // so the first question starts below the header and not behind it.
    scrollObject->GetComponent<platform::RectTransform>()->SetOffsetMax({0, -HeaderHeight()});
    auto* scroll = scrollObject->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    GameObject* viewport = st::Stretched("Viewport", scrollObject)->gameObject();
    // The mask takes its shape from this image, so the viewport needs one even though it is never
    // drawn.
    viewport->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    // The 1920 is only a starting height: the size fitter below replaces it with whatever the
    // column's contents need.
    platform::RectTransform* content = Band("Questions", viewport, 0, 1920);
    auto* column = content->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    column->padding = {st::space::margin, st::space::margin, st::space::m, st::space::xl};
    column->spacing = st::space::m;
    // Without this, spare height would be shared out among the children and stretch the cards.
    column->childForceExpandHeight = false;
    content->gameObject()->AddComponent<platform::ContentSizeFitter>()->verticalFit =
        platform::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    controller->feedbackBoxParent = content;
    controller->vLayoutGroup = column;
    // Added before the controller puts any question into the same column, so it stays the first
    // entry.
    st::Line(content->gameObject(), "Introduction", look.intro, st::type::body, st::inkSoft,
             platform::FontStyle::Normal, platform::TextAnchor::UpperLeft);

    // The send button's row; the controller puts it after the questions.
    GameObject* submitRow = platform::CreateUIObject("SubmitRow", canvas)->gameObject();
    auto* rowSize = submitRow->AddComponent<platform::LayoutElement>();
    // The button inside is placed by hand, so the row sets its own height. A 136 high button
    // centred in 200 leaves 32 above and below.
    rowSize->preferredHeightValue = rowSize->minHeightValue = 200;
    GameObject* submit = st::Placed("Submit", submitRow, {0.5f, 0.5f}, {0, 0}, {640, 136})->gameObject();
    Kest::KUI_TButton* button = st::PillButton(submit, Tr("survey.send"), st::indigo, st::linen);
    // While the thank-you notice is up the button rests, dimmed.
    GameObject* resting = st::Stretched("Resting", submit)->gameObject();
    auto* veil = st::SlicedImage(resting, st::shape::rounded, st::shape::roundedBorder);
    veil->SetColor(st::Hex(0xE9DEC4, 0.6f));
    veil->raycastTarget = false;
    // The group's alpha multiplies the veil's own 0.6, so at 0 the veil is unseen and at 1 the
    // button shows through it by 0.4.
    resting->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    KToggle* rest = st::NewToggle(resting, st::timing::standard);
    st::AddFade(rest);
    button->tOnInteractable = rest;
    // The same button gets one of two actions: the station's also reloads for the next visitor,
    // while the guide's only submits.
    if (look.station)
        button->onClick.AddPersistentListener([controller] { controller->SubmitAndReloadScene(); }, controller);
    else
        button->onClick.AddPersistentListener([controller] { controller->Submit(); }, controller);
    // The row hangs under the canvas for now and would show over the page, so it stays off until
    // the controller has a place for it.
    submitRow->SetActive(false);
    controller->submitContainer = submitRow;
    controller->submitButton = button;

    // The header stays while the questions scroll.
    platform::RectTransform* header = Band("Header", canvas, 0, HeaderHeight());
    GameObject* h = header->gameObject();
    LinenBackground(h);
    st::HeaderShade(h);
    st::Label(st::Placed("Overline", h, {0.5f, 1}, {0, -96}, {700, 44})->gameObject(), Tr("header.overline"),
              st::type::overline, st::madder, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    // The position is that of the title's centre. With a height of 84 it lies 124 + 42 = 166 down,
    // so the title fills 124 to 208 and leaves 52 below. The two-line height moves the centre down
    // by half the extra, and the top stays put.
    st::Label(st::Placed("Title", h, {0.5f, 1}, {0, -124 - HeaderTitleHeight() / 2}, {800, HeaderTitleHeight()})->gameObject(),
              Tr("menu.feedback"),
              st::type::title, st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    // Only the guide has a main scene to return to, so the station's header carries no way out.
    // The 52 added to the margin is half the button's 104, which puts its left edge on the margin.
    if (!look.station) {
        GameObject* back = st::Placed("Back", h, {0, 1}, {st::space::margin + 52, -130}, {104, 104})->gameObject();
        BackControl::Mark(back);
        st::IconButton(back, "Icon_Back", st::white, st::ink)
            ->onClick.AddPersistentListener([controller] { controller->GoBackToApp(); }, controller);
    }

    // Comes after the scroll area and the header so that the notices lie over both.
    BuildNotices(canvas, controller);

    if (look.station) {
        // Every press anywhere counts, the notices' included.
        auto* idle = canvas->AddComponent<FeedbackIdleController>();
        // The idle limit comes from the settings file, so each station can have its own.
        idle->targetIdleTime = settings.stationIdleTime;
    }
}

}  // namespace

// The flag alone picks the guide's behaviour. The scene argument goes unused, as objects are
// created without naming a scene.
void BuildFeedbackScene(platform::Scene&) {
    BuildSurvey({false, Tr("survey.intro")});
}

// Shows the same introduction as the guide's survey; only the flag differs.
void BuildStationSurveyScene(platform::Scene&) {
    BuildSurvey({true, Tr("survey.intro")});
}

// Lays out the station's resting page: logo, words, pulsing prompt, footer and, last, the control
// that covers them. It has no controller and no BackKey, since there is nothing to answer here and
// nowhere to go back to.
void BuildStationSplashScene(platform::Scene&) {
    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    events->AddComponent<FocusKeys>();
    const FeedbackSettings settings = FeedbackSettings::Load(platform::Application::settingsPath());

    GameObject* page = platform::CreateUIObject("StationSplashCanvas")->gameObject();
    page->AddComponent<platform::Canvas>()->uiScaleMode = platform::ScaleMode::Expand;
    page->AddComponent<platform::GraphicRaycaster>();
    auto* splash = page->AddComponent<FeedbackSplash>();
    splash->delay = kSplashPulse;
    // Submissions still waiting are sent while the station rests here.
    auto* uploader = page->AddComponent<UploadFeedback>();
    // Address and interval match those of the station survey, so waiting submissions are treated
    // alike on either page.
    uploader->feedbackURL = settings.feedbackURL;
    uploader->resendInterval = settings.feedbackResendInterval;
    LinenBackground(page);

    GameObject* logo = st::Placed("Logo", page, {0.5f, 0.5f}, {0, 480}, {900, 450})->gameObject();
    platform::Image* logoImage = st::UIImage(logo, "Splash_Logo");
    logoImage->preserveAspect = true;
    logoImage->raycastTarget = false;

    // The body follows the title however many lines larger text gives it.
    GameObject* words = st::Placed("Words", page, {0.5f, 0.5f}, {0, -83}, {1040, 480})->gameObject();
    // Extra lines grow downward from the top of this box. The box is 480 high around -83, so its
    // top is at 157 above the page's middle, 98 below the logo's lower edge at 480 - 225 = 255.
    auto* column = words->AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = st::space::s;
    column->childForceExpandHeight = false;
    column->childAlignment = platform::TextAnchor::UpperCenter;
    st::Line(words, "Title", Tr("station.title"), st::type::display, st::ink, platform::FontStyle::Bold);
    st::Line(words, "Body", Tr("station.body"), st::type::body, st::inkSoft, platform::FontStyle::Normal);

    // The pulse: a ring and the invitation, fading out and back in.
    GameObject* prompt = st::Placed("Begin", page, {0.5f, 0}, {0, 420}, {900, 360})->gameObject();
    // One group on the parent lets the ring, hand and invitation fade together.
    prompt->AddComponent<platform::CanvasGroup>();
    st::Icon(st::Placed("Ring", prompt, {0.5f, 1}, {0, -100}, {200, 200})->gameObject(), "Shape_Ring", st::madder);
    st::Icon(st::Placed("Hand", prompt, {0.5f, 1}, {0, -100}, {110, 110})->gameObject(), "Icon_Hand", st::madder);
    st::Label(st::Placed("Invitation", prompt, {0.5f, 0}, {0, 60}, {900, 80})->gameObject(),
              Tr("station.begin"), st::type::heading, st::madder, platform::FontStyle::Bold,
              platform::TextAnchor::MiddleCenter);
    KToggle* pulse = st::NewToggle(prompt, st::timing::page * 2);
    st::AddFade(pulse);
    // Progress and open state are set to agree, so the prompt starts fully visible and the first
    // pulse is a fade out.
    pulse->progress = 1;
    pulse->isOpen = true;
    splash->fadeScreenToggle = pulse;

    st::Label(st::Placed("Footer", page, {0.5f, 0}, {0, 130}, {900, 60})->gameObject(),
              Tr("footer.circle"), st::type::caption, st::inkSoft,
              platform::FontStyle::Italic, platform::TextAnchor::MiddleCenter);

    // The whole page is the start control.
    GameObject* start = st::Stretched("Start", page)->gameObject();
    // Created last so that it lies over everything else on the page; the clear image gives it an
    // area that can be pressed.
    start->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    start->AddComponent<ClickAction>()->onClick.AddPersistentListener([splash] { splash->GoToFeedbackPage(); },
                                                                      splash);
}

}  // namespace app
