/*
 * Builds the object trees for a survey question, its tick answers and a star rating dialog, on
 * root objects the caller supplies. The builders put the controlling component on the root, add
 * the visible children, then store labels, toggles and containers in that component's fields for
 * it to drive later. Taps travel back the other way, through listeners that call the component.
 * Animated parts start out with the values of their toggle's off state, so nothing jumps before
 * the first switch. The order of creation matters too, because later siblings draw over earlier
 * ones.
 */
#include "app/scenes/FeedbackItems.h"

#include <memory>

#include "app/feedback/FeedbackBox.h"
#include "app/feedback/RateBox.h"
#include "app/feedback/TickBox.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;

namespace {

constexpr float kCardPadding = 40;
constexpr float kTickHeight = 184;
constexpr float kTickWidth = 150;
constexpr float kBoxSize = 88;

// A background that stays out of its parent's layout.
platform::RectTransform* Behind(const char* name, GameObject* parent) {
    platform::RectTransform* rt = st::Stretched(name, parent);
    rt->gameObject()->AddComponent<platform::LayoutElement>()->ignoreLayout = true;
    return rt;
}

}  // namespace

// The root is a column: question, warning line, then the row of answers. The question text starts
// empty and the row starts without children; the component receives both through its fields.
void BuildFeedbackBox(GameObject& root) {
    root.AddComponent<platform::RectTransform>();
    auto* box = root.AddComponent<FeedbackBox>();
    auto* column = root.AddComponent<platform::VerticalLayoutGroup>();
    // The last side gets 40 - 8 = 32, slightly less than the other three.
    column->padding = {kCardPadding, kCardPadding, kCardPadding, kCardPadding - 8};
    column->spacing = st::space::m - 8;
    column->childForceExpandHeight = false;

    // The shadow is made before the face so that the face covers its middle. It reaches 24 past
    // both sides, 30 below and 18 above, which makes the card look lit from above. Both skip the
    // layout; otherwise the column would stack them as rows.
    platform::RectTransform* shadow = Behind("Shadow", &root);
    shadow->SetOffsetMin({-24, -30});
    shadow->SetOffsetMax({24, 18});
    auto* shade = st::SlicedImage(shadow->gameObject(), st::shape::cardShadow, st::shape::cardShadowBorder);
    shade->SetColor(st::shadow);
    shade->raycastTarget = false;
    auto* face = st::SlicedImage(Behind("Face", &root)->gameObject(), st::shape::card, st::shape::cardBorder);
    face->SetColor(st::white);
    face->raycastTarget = false;

    box->question = st::Line(&root, "Question", "", st::type::heading - 4, st::ink, platform::FontStyle::Bold,
                             platform::TextAnchor::UpperLeft);
    platform::RichTextLabel* needs = st::Line(&root, "NeedsAnswer", Tr("survey.needsAnswer"), st::type::caption, st::madder,
                                              platform::FontStyle::Bold, platform::TextAnchor::UpperLeft);
    needs->raycastTarget = false;
    needs->gameObject()->AddComponent<platform::CanvasGroup>();
    box->needsAnswerMark = needs->gameObject();
    // An inactive child takes no room in the column, so the card is shorter until the warning is
    // switched on.
    needs->gameObject()->SetActive(false);

    platform::RectTransform* answers = platform::CreateUIObject("Answers", &root);
    auto* row = answers->gameObject()->AddComponent<platform::HorizontalLayoutGroup>();
    row->spacing = st::space::xs;
    // Without forced expansion, spare width is shared by the children's own flexible widths, which
    // BuildTickBox and BuildDummyBox both set to 1.
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    row->childAlignment = platform::TextAnchor::UpperLeft;
    box->tickBoxParent = answers;
    box->hLayoutGroup = row;
}

void BuildTickBox(GameObject& root) {
    root.AddComponent<platform::RectTransform>()->SetSizeDelta({kTickWidth, kTickHeight});
    auto* size = root.AddComponent<platform::LayoutElement>();
    size->preferredWidthValue = kTickWidth;
    size->flexibleWidthValue = 1;
    size->minHeightValue = size->preferredHeightValue = kTickHeight;
    // The whole answer, box and words, takes the tap.
    root.AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    auto* tick = root.AddComponent<TickBox>();
    auto* radio = root.AddComponent<Kest::KUI_RadioButton>();
    tick->radioButton = radio;
    // The new value is dropped, so BoxSelected runs for switching on and off alike and is not told
    // which it was.
    radio->OnToggle.AddPersistentListener([tick](bool) { tick->BoxSelected(); }, tick);

    // The centre lies 88 / 2 + 6 = 50 below the top edge, so the box covers 6 to 94 and leaves a
    // gap of 18 before the words at 112.
    GameObject* boxObject = st::Placed("Box", &root, {0.5f, 1}, {0, -kBoxSize / 2 - 6}, {kBoxSize, kBoxSize})->gameObject();
    st::Icon(boxObject, "Shape_TickBox", st::indigo);
    KToggle* press = st::NewToggle(boxObject, st::timing::quick);
    st::AddScale(press, {1, 1, 1}, {0.88f, 0.88f, 1}, st::EaseOutCurve());
    // Pressing shrinks the whole box, tick included, as the tick is its child. The tick's own
    // toggle scales a different transform, so the two animations can overlap without overwriting
    // each other.
    radio->tPressHighlight = press;

    GameObject* ticked = st::Stretched("Ticked", boxObject)->gameObject();
    st::Icon(ticked, "Shape_TickBoxTicked", st::madder);
    // Alpha 0 and scale 0.6 repeat the off values of the toggle set up below; change them
    // together.
    ticked->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    ticked->transform()->SetLocalScale({0.6f, 0.6f, 1});
    KToggle* state = st::NewToggle(ticked, st::timing::standard);
    st::AddFade(state);
    st::AddScale(state, {0.6f, 0.6f, 1}, {1, 1, 1}, st::PopCurve());
    radio->tButtonState = state;

    platform::RectTransform* words = platform::CreateUIObject("Answer", &root);
    // The words take the room below the box, and the answer grows when they wrap onto more lines.
    words->SetAnchors({0, 0}, {1, 1});
    // The words fill the root from its bottom edge up to 88 + 24 = 112 below the top, which leaves
    // them 184 - 112 = 72 at the smallest height.
    words->SetOffsetMin({0, 0});
    words->SetOffsetMax({0, -kBoxSize - 24});
    tick->boxText = st::Label(words->gameObject(), "", st::type::caption - 2, st::ink, platform::FontStyle::Normal,
                              platform::TextAnchor::UpperCenter);
    auto* grow = root.AddComponent<platform::HeightFrom>();
    grow->source = tick->boxText;
    // Must equal the top inset of the words above, or the height worked out from the text would no
    // longer match the room the text really has.
    grow->around = kBoxSize + 24;
    grow->minHeightValue = kTickHeight;
}

// An invisible filler for a row of answers. It asks for no width of its own but takes an equal
// share of what is spare: with 900 to divide, three answers of 150 and one filler leave 450, so
// 112.5 goes to each of the four.
void BuildDummyBox(GameObject& root) {
    root.AddComponent<platform::RectTransform>();
    auto* size = root.AddComponent<platform::LayoutElement>();
    size->preferredWidthValue = 0;
    size->flexibleWidthValue = 1;
    root.AddComponent<DummyBox>();
}

namespace {

constexpr int kStars = 5;
constexpr platform::Vector2 kRateBoxClosed{900, 700};
constexpr platform::Vector2 kRateBoxOpen{900, 1040};

// A fade whose shown state is "out": the label vanishes, changes, returns.
KToggle* FadeOut(GameObject* g) {
    // Off is alpha 1 and on is alpha 0, the reverse of the ticks and stars, which start hidden.
    // Switching on hides the label, and switching off brings it back.
    auto* group = g->AddComponent<platform::CanvasGroup>();
    KToggle* t = st::NewToggle(g, st::timing::quick);
    auto* fade = t->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    fade->cgSrc = group;
    fade->canvasGroupOff = 1;
    fade->canvasGroupOn = 0;
    return t;
}

}  // namespace

void BuildRateBox(GameObject& root) {
    root.AddComponent<platform::RectTransform>()->StretchToParent();
    auto* box = root.AddComponent<RateBox>();
    // Both titles are set before the label is made, since the label takes its first text from
    // titleOffText.
    box->titleOffText = Tr("rate.title");
    box->titleOnText = Tr("rate.tellMore");
    // The dimmed screen under the box takes the touches meant for what lies behind.
    auto* dim = root.AddComponent<platform::Image>();
    dim->SetColor(st::scrim);

    GameObject* card = st::Card("Box", &root, kRateBoxClosed);
    card->transform()->SetLocalScale({0, 0, 1});
    // Two toggles drive the card separately: this one pops it from nothing to full size, while the
    // shape toggle below makes it taller for the review. They change scale and size, so neither
    // disturbs the other.
    KToggle* scale = st::NewToggle(card, st::timing::standard);
    st::AddScale(scale, {0, 0, 1}, {1, 1, 1}, st::PopCurve());
    box->boxScaleToggle = scale;
    KToggle* shape = st::NewToggle(card, st::timing::page);
    auto* grow = shape->AddModule(std::make_unique<TM_RcT_Size>());
    grow->rtrSrc = card->GetComponent<platform::RectTransform>();
    grow->sizeOff = kRateBoxClosed;
    grow->sizeOn = kRateBoxOpen;
    grow->curve = st::EaseOutCurve();
    box->boxShapeToggle = shape;

    GameObject* titleObject = st::Placed("Title", card, {0.5f, 1}, {0, -110}, {800, 90})->gameObject();
    box->title = st::Label(titleObject, box->titleOffText, st::type::heading, st::ink, platform::FontStyle::Bold,
                           platform::TextAnchor::MiddleCenter);
    box->titleFadeToggle = FadeOut(titleObject);

    // Five stars at a pitch of 140 make a row of 700. The centres run from (0 - 2) * 140 = -280 to
    // 280, and stars of 120 leave gaps of 20. The 2 is the middle index of five, so it must change
    // along with kStars.
    GameObject* stars = st::Placed("Stars", card, {0.5f, 1}, {0, -250}, {kStars * 140.0f, 130})->gameObject();
    box->starContainer = stars;
    for (int i = 0; i < kStars; ++i) {
        GameObject* star =
            st::Placed("Star" + std::to_string(i + 1), stars, {0.5f, 0.5f}, {(i - 2) * 140.0f, 0}, {120, 120})
                ->gameObject();
        // A clear image still catches touches, so the full 120 square can be tapped and not just
        // the drawn star.
        star->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
        // The filled star comes first: the box finds each star's toggle on its first child.
        GameObject* filled = st::Stretched("Filled", star)->gameObject();
        st::Icon(filled, "Icon_Star", st::weld);
        filled->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
        filled->transform()->SetLocalScale({0.6f, 0.6f, 1});
        KToggle* on = st::NewToggle(filled, st::timing::standard);
        st::AddFade(on);
        st::AddScale(on, {0.6f, 0.6f, 1}, {1, 1, 1}, st::PopCurve());
        st::Icon(st::Stretched("Outline", star)->gameObject(), "Icon_StarOutline", st::weld);
        st::MakeButton(star);
    }

    // The review: shown while the box is open.
    platform::RectTransform* review = platform::CreateUIObject("Review", card);
    // Hangs from the card's top edge, so it stays put as the card grows downwards relative to it.
    // It is 900 - 120 = 780 wide and runs from 350 to 670 below the top.
    review->SetAnchors({0, 1}, {1, 1});
    review->SetPivot({0.5f, 1});
    review->SetAnchoredPosition({0, -350});
    review->SetSizeDelta({-120, 320});
    auto* reviewGroup = review->gameObject()->AddComponent<platform::CanvasGroup>();
    reviewGroup->SetAlpha(0);
    // The fade joins the shape toggle as a second module, so the review appears in step with the
    // card's growth from 700 to 1040.
    auto* reveal = shape->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    reveal->cgSrc = reviewGroup;
    reveal->canvasGroupOff = 0;
    reveal->canvasGroupOn = 1;
    auto* prompt = review->gameObject()->AddComponent<Kest::KUI_TextInputPrompt>();
    // This toggle has no modules and no duration, so it moves nothing itself; the visible fade
    // comes from the shape toggle.
    prompt->showAnim = st::NewToggle(review->gameObject(), 0);
    GameObject* fieldObject = st::Stretched("Field", review->gameObject())->gameObject();
    st::SlicedImage(fieldObject, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::linen);
    auto* field = fieldObject->AddComponent<platform::InputField>();
    field->lineType = platform::InputField::LineType::MultiLineNewline;
    field->characterLimit = 500;
    platform::RectTransform* typed = st::Stretched("Text", fieldObject);
    // The hint below uses the same insets, so typed text starts exactly where the hint stood.
    typed->SetOffsetMin({32, 24});
    typed->SetOffsetMax({-32, -24});
    field->textComponent = st::Label(typed->gameObject(), "", st::type::body, st::ink);
    platform::RectTransform* hint = st::Stretched("Placeholder", fieldObject);
    hint->SetOffsetMin({32, 24});
    hint->SetOffsetMax({-32, -24});
    field->placeholder =
        st::Label(hint->gameObject(), Tr("rate.hint"), st::type::body, st::inkSoft,
                  platform::FontStyle::Italic);
    prompt->inputField = field;
    box->_KUItextInput = prompt;

    // Fixed to the bottom edge, so it moves down as the card grows. Its centre is 700 - 210 = 490
    // below the top when closed, where the hidden review lies, and 830 when open, which puts its
    // upper edge at 766, clear of the review's end at 670.
    GameObject* main = st::Placed("Main", card, {0.5f, 0}, {0, 210}, {640, 128})->gameObject();
    st::PillButton(main, box->reviewText, st::indigo, st::linen)
        ->onClick.AddPersistentListener([box] { box->ReviewSubmitClick(); }, box);
    // Relies on PillButton having made a child named "Label"; the result is used without a check.
    GameObject* mainLabel = main->transform()->Find("Label")->gameObject();
    box->submitButtonText = mainLabel->GetComponent<platform::RichTextLabel>();
    // The fade sits on the label alone, so the pill stays visible while its words change.
    box->submitButtonFade = FadeOut(mainLabel);

    GameObject* notNow = st::Placed("NotNow", card, {0.5f, 0}, {0, 80}, {400, 90})->gameObject();
    // Gives the bare words a touch area of 400 by 90.
    notNow->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    st::Label(st::Stretched("Label", notNow)->gameObject(), Tr("common.notNow"), st::type::body, st::inkSoft,
              platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    st::MakeButton(notNow)->onClick.AddPersistentListener([box] { box->NotNowClicked(); }, box);
}

}  // namespace app
