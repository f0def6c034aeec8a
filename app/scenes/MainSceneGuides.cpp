// The main scene's guidance and menu: the arrows prompt, the trails'
// tutorials, the pinch prompt, and the corner menu with its pages.
#include <memory>
#include <string>

#include "app/scenes/BackKey.h"
#include "app/downloads/KDownloadUI.h"
#include "app/scenes/ClickAction.h"
#include "app/scenes/GuideScenes.h"
#include "app/scenes/MainSceneParts.h"
#include "app/scenes/SceneStyle.h"
#include "app/screens/SideMenuCanvas.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/screens/TutorialController.h"
#include "app/state/AppData.h"
#include "app/state/SceneChanger.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_Prompt.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;

namespace {

using st::Blocker;
using st::Card;
using st::Column;
using st::Dim;
using st::Line;
using st::NewToggle;
using st::Pop;
using st::Spacer;

// Passed to Hide from the swipe hint's own onShow, so it sets how long the hint stays up and has
// no effect on the hand or the arrows.
constexpr float kHintShownFor = 2.5f;

// Holds keys into the string table, not the words. Tutorial looks them up as it builds the card,
// so a card shows the language in force when the scene was built, and a change of language needs
// the scene built again.
struct TutorialText {
    const char* overline;
    const char* title;
    const char* body;
};

// Indexed by trail number, side by side with st::Trail: 0 audio, 1 panel, 2 kids. BuildTutorials
// hands the cards to the AV9, AV10 and AV11 members in this same order, so reordering the entries
// here alone would put the wrong words on a trail.
constexpr TutorialText kTutorials[3] = {
    {"tutorial.audio.overline", "tutorial.audio.title", "tutorial.audio.body"},
    {"tutorial.panel.overline", "tutorial.panel.title", "tutorial.panel.body"},
    {"tutorial.kids.overline", "tutorial.kids.title", "tutorial.kids.body"},
};

// A trail's tutorial: its emblem, what the trail is, and the way to close it.
GameObject* Tutorial(GameObject* parent, int trail, KToggle** toggle) {
    const st::TrailLook& look = st::Trail(trail);
    const TutorialText& text = kTutorials[trail];
    // The object's number is the trail plus nine: trail 0 becomes "AV9Tutorial" and trail 2
    // "AV11Tutorial", matching the controller's member names.
    GameObject* obj = st::Stretched(std::string("AV") + std::to_string(9 + trail) + "Tutorial", parent)->gameObject();
    GameObject* card = Card("Card", obj, {920, 1080});
    *toggle = Pop(obj);
    GameObject* column = Column(card, st::space::l, 220);
    GameObject* emblem = platform::CreateUIObject("Emblem", column)->gameObject();
    st::Icon(emblem, look.icon, st::white);
    // The column takes the emblem's height from this element. Minimum and preferred are both 200,
    // so the emblem is not squeezed when longer words fill the card.
    auto* e = emblem->AddComponent<platform::LayoutElement>();
    e->preferredHeightValue = e->minHeightValue = 200;
    Spacer(column, st::space::xs);
    Line(column, "Overline", Tr(text.overline), st::type::overline, look.dark, platform::FontStyle::Bold);
    Line(column, "Title", Tr(text.title), st::type::title, st::ink, platform::FontStyle::Bold);
    Line(column, "Body", Tr(text.body), st::type::body, st::inkSoft, platform::FontStyle::Normal);
    GameObject* close = BackControl::Mark(st::Placed("Close", card, {0.5f, 0}, {0, 120}, {560, 128})->gameObject());
    // The kids' trail takes dark lettering on its colour where the other two take white. The third
    // step's icon in BuildHowToUse makes the same choice.
    st::PillButton(close, Tr("tutorial.gotIt"), look.colour, trail == 2 ? st::ink : st::white);
    // Each card starts switched off. This comes last, once the toggle and the button exist; the
    // controller is given the object itself as well as its toggle.
    obj->SetActive(false);
    // The caller wires the click, because each trail is closed by a different method of the
    // controller.
    return close;
}

// Builds the moving hand, the two arrows and the hint, and leaves their toggles with the
// controller; nothing is started here. It reads parts.tutorial and parts.list, so both must be set
// before the call.
void BuildArrowsPrompt(MainParts& parts, GameObject* root) {
    TutorialController* tutorial = parts.tutorial;
    // Heights here are measured from the top edge with up as positive, so the distance down to the
    // carousel's centre is made negative once and then shared by the hand and the arrows.
    const float carouselY = -st::layout::carouselCentre;

    GameObject* cover = st::Stretched("ArrowCover", root)->gameObject();
    tutorial->arrowCoverFadeToggle = Dim(cover, st::Hex(0x1E2038, 0.5f));
    GameObject* hand = st::Placed("Hand", cover, {0.5f, 1}, {0, carouselY - 60}, {150, 150})->gameObject();
    st::Icon(hand, "Icon_Hand", st::white);
    auto* swipe = NewToggle(hand, 0.9f);
    // The hand travels from 190 right of centre to 190 left of it, the direction of a swipe to the
    // next card. Both ends repeat the height it was placed at, because a slide sets the whole
    // position; a different height here would make the hand jump.
    st::AddSlide(swipe, {190, carouselY - 60}, {-190, carouselY - 60}, st::EaseOutCurve());
    tutorial->swipeHandToggleLoop = swipe;
    // The arrows stay beside the carousel once the prompt has shown them.
    const float side = st::layout::carouselSpan * 0.5f + 115;
    // Taken out of parts because the click listeners run long after this call has returned. They
    // copy this pointer and the step, and hold no reference to parts.
    TapastryListCanvas* list = parts.list;
    // A click on an arrow moves the carousel one trail that way (the cards wrap).
    auto arrow = [&](const char* name, const char* icon, float x) {
        // The arrow as drawn, in a larger area a finger hits.
        GameObject* g =
            st::Placed(name, root, {0.5f, 1}, {x, carouselY}, {st::layout::tapTarget, st::layout::tapTarget})->gameObject();
        // A clear image gives the whole tap area something for a touch to land on, while only the
        // smaller arrow inside it is seen.
        g->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
        st::Icon(st::Placed("Arrow", g, {0.5f, 0.5f}, {0, 0}, {72, 72})->gameObject(), icon, st::ink);
        // The side the arrow stands on decides its direction: the left arrow gets a negative x and
        // so steps by -1. The same sign picks the words for the screen reader.
        const int step = x < 0 ? -1 : 1;
        platform::Accessible::Describe(g, Tr(step < 0 ? "reader.previousTrail" : "reader.nextTrail"));
        st::MakeButton(g)->onClick.AddPersistentListener(
            [list, step] {
                // The carousel is looked up at each click, not when the arrow is built, so it may
                // be created or refilled later. With no cards the click does nothing, which also
                // keeps the remainder below from dividing by zero.
                Kest::KSwipeToggleList* carousel = list->carousel.get();
                if (!carousel || carousel->currentCards.empty()) return;
                const int n = static_cast<int>(carousel->currentCards.size());
                // In C++ the remainder of a negative number is negative, so the count is added and
                // the remainder taken again. With three cards, going left from card 0 gives -1,
                // then 2, then 2; going right from card 2 gives 0, then 3, then 0.
                carousel->GoTo(((carousel->currentID + step) % n + n) % n);
            },
            list);
        // Starts at no size, the same as the toggle's off state below, so the arrow stays out of
        // sight until the controller shows it.
        g->transform()->SetLocalScale({0, 0, 1});
        auto* t = NewToggle(g, st::timing::standard);
        st::AddScale(t, {0, 0, 1}, {1, 1, 1}, st::PopCurve());
        return t;
    };
    tutorial->leftArrow = arrow("LeftArrow", "Icon_ArrowLeft", -side);
    tutorial->rightArrow = arrow("RightArrow", "Icon_ArrowRight", side);

    // Last of the prompt: a hint under the header, which lifts again a moment later.
    GameObject* container =
        st::Placed("ArrowHint", root, {0.5f, 1}, {0, -st::layout::headerHeight - 100}, {720, 110})->gameObject();
    // The hint starts invisible and lets touches through, so it cannot get in the way of the swipe
    // it asks for.
    auto* group = container->AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    auto* pill = st::SlicedImage(container, st::shape::pill, st::shape::pillBorder);
    pill->SetColor(st::ink);
    pill->raycastTarget = false;
    st::Label(st::Stretched("Text", container)->gameObject(), Tr("prompt.swipe"), st::type::body, st::linen,
              platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    auto* settle = NewToggle(container, st::timing::standard);
    st::AddFade(settle);
    // The hint takes itself down: being shown triggers its own delayed Hide, so whoever shows it
    // need not keep time. The toggle is captured by pointer and is also the listener's owner.
    settle->onShow.AddPersistentListener([settle] { settle->Hide(kHintShownFor); }, settle);
    tutorial->arrowContainerToggle = settle;
}

// Builds the badge that asks for a pinch and leaves the controller the fade, the icon's pulse and
// the object itself. Like the arrows, it needs parts.tutorial set first and starts nothing.
void BuildPinchPrompt(MainParts& parts, GameObject* root) {
    TutorialController* tutorial = parts.tutorial;
    GameObject* prompt = st::Stretched("PinchPrompt", root)->gameObject();
    // The top edge is brought down by the header's height, so the badge is centred in the space
    // below the header and not on the whole screen.
    prompt->GetComponent<platform::RectTransform>()->SetOffsetMax({0, -st::layout::headerHeight});
    auto* group = prompt->AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    // Touches pass through the prompt to what lies under it, so the visitor can pinch while it is
    // still showing.
    group->blocksRaycasts = false;
    auto* fade = NewToggle(prompt, st::timing::standard);
    st::AddFade(fade);
    tutorial->pinchZoomFadeToggle = fade;
    tutorial->pinchZoomObject = prompt;

    // Taller with larger text: room for three lines of it under the icon.
    const float textHeight = st::TextScale() > 1 ? 3 * 1.2f * (st::type::caption + 2) : 120;
    // The badge grows by exactly the text's height, so the icon's room at the top stays the same:
    // 420 tall for a text height of 120, and 444 for 144.
    GameObject* badge = st::Placed("Badge", prompt, {0.5f, 0.5f}, {0, 0}, {640, 300 + textHeight})->gameObject();
    auto* face = st::SlicedImage(badge, st::shape::panel, st::shape::panelBorder);
    face->SetColor(st::Hex(0x1E2038, 0.94f));
    face->raycastTarget = false;
    GameObject* icon = st::Placed("Pinch", badge, {0.5f, 1}, {0, -150}, {180, 180})->gameObject();
    st::Icon(icon, "Icon_Pinch", st::white);
    auto* pulse = NewToggle(icon, 0.8f);
    st::AddScale(pulse, {1, 1, 1}, {1.2f, 1.2f, 1}, st::PeakCurve());
    tutorial->pinchZoomScaleLoop = pulse;
    // The text is raised by half its own height on top of a fixed 40, so it grows upwards as it
    // gets taller: a height of 120 puts it at 100, and 144 at 112.
    st::Label(st::Placed("Text", badge, {0.5f, 0}, {0, 40 + textHeight / 2}, {600, textHeight})->gameObject(),
              Tr("prompt.pinch"), st::type::caption + 2, st::linen,
              platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
}

}  // namespace

// Needs parts.canvas and parts.list. It sets parts.tutorial at once because the two prompt
// builders below read it, and so does BuildSideMenu for its tips row, so this must run before that
// one.
void BuildTutorials(MainParts& parts) {
    GameObject* root = st::Stretched("Tutorials", parts.canvas)->gameObject();
    auto* tutorial = root->AddComponent<TutorialController>();
    parts.tutorial = tutorial;
    parts.list->tutorialController = tutorial;

    GameObject* background = st::Stretched("Background", root)->gameObject();
    // One blocker and one dim serve all three cards, which are children of the same background.
    // The dim is added before the cards so that it lies behind them.
    tutorial->backgroundToggle = Blocker(background);
    tutorial->backgroundFadeToggle = Dim(st::Stretched("Dim", background)->gameObject(), st::scrim);

    KToggle* toggles[3] = {};
    GameObject* closes[3] = {};
    // Tutorial gives back two things for each trail: the close button as its result and the card's
    // toggle through the pointer.
    for (int i = 0; i < 3; ++i) closes[i] = Tutorial(background, i, &toggles[i]);
    tutorial->AV9Toggle = toggles[0];
    tutorial->AV10Toggle = toggles[1];
    tutorial->AV11Toggle = toggles[2];
    tutorial->AV9TutObj = toggles[0]->gameObject();
    tutorial->AV10TutObj = toggles[1]->gameObject();
    tutorial->AV11TutObj = toggles[2]->gameObject();
    // The buttons are wired one by one because each card has its own hide method. The index must
    // match the toggles above: 0 goes with AV9, 1 with AV10 and 2 with AV11.
    closes[0]->GetComponent<Kest::KUI_TButton>()->onClick.AddPersistentListener([tutorial] { tutorial->HideAV9Tutotial(); }, tutorial);
    closes[1]->GetComponent<Kest::KUI_TButton>()->onClick.AddPersistentListener([tutorial] { tutorial->HideAV10Tutotial(); }, tutorial);
    closes[2]->GetComponent<Kest::KUI_TButton>()->onClick.AddPersistentListener([tutorial] { tutorial->HideAV11Tutotial(); }, tutorial);

    // The prompts hang from the root and not from the background, so they can show without the
    // tutorials' dim and blocker.
    BuildArrowsPrompt(parts, root);
    BuildPinchPrompt(parts, root);
}

namespace {

// What tells one plain menu row from another. Rows whose words depend on a setting leave the label
// out and write it themselves after MenuRow returns.
struct MenuEntry {
    const char* name;
    const char* icon;
    const char* label;  // its key in the string table
};

// Makes `viewport` a masked list that scrolls up and down and returns the
// column inside it, as tall as what it holds.
platform::VerticalLayoutGroup* ScrollingColumn(GameObject* viewport, const char* name) {
    // The mask needs a graphic on its own object to cut the list to, but that graphic must not be
    // seen. The same clear image lets a drag that starts between rows reach the scroll.
    viewport->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    auto* scroll = viewport->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = st::layout::wheelStep;
    platform::RectTransform* content = platform::CreateUIObject(name, viewport);
    // Fixed to the viewport's top edge and to its full width, with the pivot at the top, so when
    // the fitter changes the height the list grows downwards and its first row stays where it was.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->gameObject()->AddComponent<platform::ContentSizeFitter>()->verticalFit =
        platform::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    auto* column = content->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    // Rows keep their own heights; otherwise they would be spread out to share any spare room.
    column->childForceExpandHeight = false;
    return column;
}

// Makes a row with an icon, a label and a button but no action: the caller adds that through
// OnClick. Rows appear in the column in the order of the calls. The label's object must keep the
// name "Label", since the setting rows find it by that name to write their words.
GameObject* MenuRow(GameObject* column, const MenuEntry& entry, platform::Color colour) {
    GameObject* row = platform::CreateUIObject(entry.name, column)->gameObject();
    // At least a finger's height, taller when larger text wraps.
    row->AddComponent<platform::LayoutElement>()->minHeightValue = 120;
    auto* fit = row->AddComponent<platform::VerticalLayoutGroup>();
    // The left padding keeps the label clear of the icon, which is 64 wide and sits at 44 from the
    // edge. The padding above and below adds to the row's height when the label wraps.
    fit->padding = {110, 0, 16, 16};
    fit->childForceExpandHeight = false;
    fit->childAlignment = platform::TextAnchor::MiddleLeft;
    row->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    GameObject* icon = st::Placed("Icon", row, {0, 0.5f}, {44, 0}, {64, 64})->gameObject();
    // Without this the row's layout group would stack the icon with the label and override its
    // position.
    icon->AddComponent<platform::LayoutElement>()->ignoreLayout = true;
    st::Icon(icon, entry.icon, colour);
    platform::RectTransform* label = platform::CreateUIObject("Label", row);
    // A row without a key skips the lookup and starts with no words.
    const std::string text = entry.label[0] ? Tr(entry.label) : std::string();
    st::Label(label->gameObject(), text, st::type::heading, colour, platform::FontStyle::Bold,
              platform::TextAnchor::MiddleLeft);
    platform::Accessible::Describe(row, text);
    st::MakeButton(row);
    return row;
}

// The object must already carry its button, from MakeButton, PillButton or IconButton, because the
// component is used without a check. The owner is the component the listener is registered
// against; in this file that is the side menu.
void OnClick(GameObject* g, std::function<void()> action, platform::Component* owner) {
    g->GetComponent<Kest::KUI_TButton>()->onClick.AddPersistentListener(std::move(action), owner);
}

// Builds the page hidden behind the menu's HTU toggles. The menu row opens it with HTUShow and the
// close button ends it with HTUHide.
void BuildHowToUse(MainParts& parts, GameObject* root) {
    SideMenuCanvas* menu = parts.menu;
    GameObject* page = st::Stretched("HowToUse", root)->gameObject();
    menu->HTUbackgroundMovetoggle = Blocker(page);
    menu->HTUbackgroundFadeToggle = Dim(st::Stretched("Dim", page)->gameObject(), st::scrim);
    // The card has a holder of its own so that the pop acts on the card alone, while the blocker
    // and the dim behind it run on their own toggles.
    GameObject* holder = st::Stretched("Content", page)->gameObject();
    menu->HTUcanvasGroupToggle = Pop(holder);
    GameObject* card = Card("Card", holder, {940, 1380});
    GameObject* column = Column(card, st::space::l, 220);
    Line(column, "Overline", Tr("howto.overline"), st::type::overline, st::madder, platform::FontStyle::Bold);
    Line(column, "Title", Tr("howto.title"), st::type::title, st::ink, platform::FontStyle::Bold);
    struct Step {
        const char* icon;
        const char* title;
        const char* body;
    };
    const Step steps[3] = {
        {"Icon_ArrowRight", "howto.step1.title", "howto.step1.body"},
        {"Icon_Map", "howto.step2.title", "howto.step2.body"},
        {"Icon_Play", "howto.step3.title", "howto.step3.body"},
    };
    for (int i = 0; i < 3; ++i) {
        GameObject* row = platform::CreateUIObject("Step" + std::to_string(i + 1), column)->gameObject();
        // As tall as its words, and at least the disc's room.
        auto* grow = row->AddComponent<platform::HeightFrom>();
        grow->minHeightValue = 230;
        // Fixed to the row's top left corner, so the disc stays level with the title when larger
        // text makes the row taller. Its colour comes from the trail with the same index.
        GameObject* disc = st::Placed("Disc", row, {0, 1}, {60, -64}, {112, 112})->gameObject();
        st::Icon(disc, "Shape_Circle", st::Trail(i).colour);
        st::Icon(st::Placed("Icon", disc, {0.5f, 0.5f}, {0, 0}, {60, 60})->gameObject(), steps[i].icon,
                 i == 2 ? st::ink : st::white);
        platform::RectTransform* text = st::Stretched("Text", row);
        // Starts the words to the right of the disc: the disc's centre is at 60 and half its width
        // is 56, so it ends at 116 and leaves a gap of 34.
        text->SetOffsetMin({150, 0});
        auto* col = text->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
        // The text is stretched to fit the row, so it cannot make the row taller by itself. The
        // row reads its height from this group instead, which is why the link is made only once
        // the group exists.
        grow->source = col;
        col->spacing = st::space::unit;
        col->childForceExpandHeight = false;
        Line(text->gameObject(), "Title", Tr(steps[i].title), st::type::heading, st::ink, platform::FontStyle::Bold,
             platform::TextAnchor::UpperLeft);
        Line(text->gameObject(), "Body", Tr(steps[i].body), st::type::body, st::inkSoft, platform::FontStyle::Normal,
             platform::TextAnchor::UpperLeft);
    }
    GameObject* close = BackControl::Mark(st::Placed("Close", card, {0.5f, 0}, {0, 120}, {560, 128})->gameObject());
    st::PillButton(close, Tr("common.close"), st::indigo, st::linen);
    OnClick(close, [menu] { menu->HTUHide(); }, menu);
}

// Over everything, so "Start again" never clears a visitor's stickers on one tap.
void BuildStartAgainPrompt(MainParts& parts, GameObject* root) {
    SideMenuCanvas* menu = parts.menu;
    GameObject* layer = st::Stretched("StartAgainPrompt", root)->gameObject();
    // The dimmed screen takes every touch while the prompt is up; a tap on it is "Keep my progress".
    auto* scrim = layer->AddComponent<platform::Image>();
    // The scrim sits on the same object as the pop and the prompt, so it comes and goes with them
    // and needs no toggle of its own.
    scrim->SetColor(st::scrim);
    layer->AddComponent<ClickAction>()->onClick.AddPersistentListener([menu] { menu->CancelStartAgain(); }, menu);
    auto* show = Pop(layer);
    auto* prompt = layer->AddComponent<Kest::KUI_PromptMedium>();
    prompt->tMainShow = show;

    GameObject* card = Card("Card", layer, {920, 760});
    card->AddComponent<ClickAction>();  // a tap on the card itself is not a tap on the scrim
    GameObject* column = Column(card, st::space::l, 330);
    // The title and body are kept on the prompt as well as drawn, and their first words come from
    // the menu's own functions, so the wording has one source.
    prompt->title = Line(column, "Title", SideMenuCanvas::StartAgainTitle(), st::type::title, st::ink,
                         platform::FontStyle::Bold);
    prompt->content = Line(column, "Body", SideMenuCanvas::StartAgainText(), st::type::body, st::inkSoft,
                           platform::FontStyle::Normal);
    GameObject* confirm = st::Placed("Confirm", card, {0.5f, 0}, {0, 220}, {640, 120})->gameObject();
    prompt->mainButton = st::PillButton(confirm, Tr("menu.startAgain"), st::madder, st::white);
    // The only place in this file that calls ConfirmStartAgain; the menu row merely asks.
    prompt->mainButton->onClick.AddPersistentListener([menu] { menu->ConfirmStartAgain(); }, menu);
    // The back key is tied to the button that keeps the progress, so pressing it gives the same
    // answer as a tap on the scrim and cannot confirm.
    GameObject* keep = BackControl::Mark(st::Placed("Cancel", card, {0.5f, 0}, {0, 84}, {640, 110})->gameObject());
    st::PillButton(keep, Tr("menu.keepProgress"), st::linenDark, st::ink)
        ->onClick.AddPersistentListener([menu] { menu->CancelStartAgain(); }, menu);
    menu->startAgainPrompt = prompt;
    // Switched off while closed (the menu switches it on to ask), so it never takes a touch unseen.
    layer->SetActive(false);
}

// Builds a full page that waits below the screen and slides up when the menu shows it. The trails
// along the bottom are only pictures with names and have no buttons.
void BuildInformation(MainParts& parts, GameObject* root) {
    SideMenuCanvas* menu = parts.menu;
    GameObject* page = st::Stretched("Information", root)->gameObject();
    // The resting place must equal the slide's off position below, or the page would jump when it
    // first moves.
    page->GetComponent<platform::RectTransform>()->SetAnchoredPosition({0, -st::layout::belowScreen});
    auto* slide = NewToggle(page, st::timing::page);
    st::AddSlide(slide, {0, -st::layout::belowScreen}, {0, 0}, st::EaseOutCurve());
    menu->infoPageToggle = slide;
    auto* linen = st::UIImage(st::Stretched("Background", page)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);

    GameObject* close =
        BackControl::Mark(st::Placed("Close", page, {1, 1}, {-st::space::margin - 60, -84},
                                     {st::layout::tapTarget, st::layout::tapTarget})
                              ->gameObject());
    st::IconButton(close, "Icon_Close", st::white, st::ink);
    OnClick(close, [menu] { menu->HideInfoPage(); }, menu);

    // The words scroll above the trails when larger text makes them longer than the room.
    platform::RectTransform* body = st::Stretched("Column", page);
    // The lower inset of 440 keeps the scrolling words above the trails, which are centred at 300
    // and 260 tall and so reach up to 430. The upper inset of 200 leaves room for the close
    // button.
    body->SetOffsetMin({st::space::margin + 20, 440});
    body->SetOffsetMax({-st::space::margin - 20, -200});
    auto* column = ScrollingColumn(body->gameObject(), "Text");
    column->spacing = st::space::m;
    GameObject* c = column->gameObject();
    Line(c, "Overline", Tr("about.overline"), st::type::overline, st::madder, platform::FontStyle::Bold,
         platform::TextAnchor::UpperLeft);
    Line(c, "Title", Tr("about.title"), st::type::display, st::ink, platform::FontStyle::Bold,
         platform::TextAnchor::UpperLeft);
    Line(c, "Story",
         Tr("about.story"),
         st::type::body, st::ink, platform::FontStyle::Normal, platform::TextAnchor::UpperLeft);
    Line(c, "Materials",
         Tr("about.materials"),
         st::type::body, st::inkSoft, platform::FontStyle::Normal, platform::TextAnchor::UpperLeft);
    Line(c, "Visiting",
         Tr("about.visiting"),
         st::type::body, st::inkSoft, platform::FontStyle::Italic, platform::TextAnchor::UpperLeft);

    // The three ways through it, in their colours.
    GameObject* trails = st::Placed("Trails", page, {0.5f, 0}, {0, 300}, {900, 260})->gameObject();
    const char* names[3] = {"Audio trail", "Panel trail", "Kids' trail"};
    const char* labels[3] = {"trail.audio", "trail.panel", "trail.kids"};
    for (int i = 0; i < 3; ++i) {
        // Subtracting one centres the row: the items stand at -290, 0 and 290. Each is 260 wide,
        // which leaves 30 between them and 840 across, inside the 900 of their parent.
        GameObject* item = st::Placed(names[i], trails, {0.5f, 0.5f}, {(i - 1) * 290.0f, 0}, {260, 260})->gameObject();
        st::Icon(st::Placed("Icon", item, {0.5f, 1}, {0, -80}, {160, 160})->gameObject(), st::Trail(i).icon, st::white);
        st::Label(st::Placed("Name", item, {0.5f, 0}, {0, 30}, {260, 60})->gameObject(), Tr(labels[i]), st::type::caption,
                  st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    }
}

}  // namespace

// Needs parts.canvas, parts.list and parts.tutorial, so it runs after BuildTutorials. It links the
// menu and the list both ways, then builds from back to front: dim, panel, corner button and last
// the pages that open over them.
void BuildSideMenu(MainParts& parts) {
    GameObject* root = st::Stretched("SideMenu", parts.canvas)->gameObject();
    auto* menu = root->AddComponent<SideMenuCanvas>();
    parts.menu = menu;
    parts.list->sideMenu = menu;
    menu->listCanvas = parts.list;
    menu->listMenuColourOff = st::ink;
    menu->mapMenuColourOff = st::indigo;

    // Behind the panel: a dimmed screen that closes the menu when tapped.
    GameObject* dim = st::Stretched("Background", root)->gameObject();
    // The blocker and the visible dim are separate objects with separate toggles. The tap listener
    // is on the blocker, which is the parent.
    menu->backgroundMove = Blocker(dim);
    GameObject* dimFace = st::Stretched("Dim", dim)->gameObject();
    menu->backgroundFade = Dim(dimFace, st::scrim);
    dim->AddComponent<ClickAction>()->onClick.AddPersistentListener([menu] { menu->MenuClose(); }, menu);

    constexpr float kPanelWidth = 800;
    platform::RectTransform* panel = platform::CreateUIObject("Panel", root);
    panel->SetAnchors({0, 0}, {0, 1});
    panel->SetPivot({0, 0.5f});
    panel->SetSizeDelta({kPanelWidth, 0});
    // With its pivot on the left, the panel closed at -840 ends 40 short of the screen's edge.
    // That spare room also hides the thin edge strip, which sticks out 4 beyond the panel's right
    // side.
    panel->SetAnchoredPosition({-kPanelWidth - 40, 0});
    auto* move = NewToggle(panel->gameObject(), st::timing::page);
    st::AddSlide(move, {-kPanelWidth - 40, 0}, {0, 0}, st::EaseOutCurve());
    menu->menuMove = move;
    GameObject* p = panel->gameObject();
    platform::RectTransform* edge = platform::CreateUIObject("Edge", p);
    edge->SetAnchors({1, 0}, {1, 1});
    edge->SetPivot({0, 0.5f});
    edge->SetSizeDelta({4, 0});
    edge->gameObject()->AddComponent<platform::Image>()->SetColor(st::hairline);
    auto* linen = st::UIImage(st::Stretched("Background", p)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);

    GameObject* circle = st::Placed("Circle", p, {0, 1}, {150, -130}, {940, 940})->gameObject();
    st::Icon(circle, "Shape_Circle", st::indigo);
    // Begins at no size to match the toggle's off state, so the circle grows out of the corner as
    // the menu opens.
    circle->transform()->SetLocalScale({0, 0, 1});
    auto* grow = NewToggle(circle, st::timing::page);
    st::AddScale(grow, {0, 0, 1}, {1, 1, 1}, st::EaseOutCurve());
    menu->menuCircle = grow;

    platform::RectTransform* items = st::Stretched("Items", p);
    // The top inset of 200 keeps the title and the rows below the corner button, which stays over
    // the panel while the menu is open.
    items->SetOffsetMin({st::space::margin, st::space::s});
    items->SetOffsetMax({-st::space::margin, -200});
    items->gameObject()->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    auto* fade = NewToggle(items->gameObject(), st::timing::standard);
    st::AddFade(fade);
    menu->menuFade = fade;
    // The title stays on the circle; narrower than the panel so larger text wraps within it.
    platform::RectTransform* title = platform::CreateUIObject("Title", items->gameObject());
    title->SetAnchors({0, 1}, {0, 1});
    title->SetPivot({0, 1});
    title->SetSizeDelta({520, 300});
    st::Label(title->gameObject(), Tr("menu.title"), st::type::title, st::linen, platform::FontStyle::Bold,
              platform::TextAnchor::UpperLeft);
    // Below the circle, the rows; they scroll when larger text makes them taller than the room.
    constexpr float kRowsTop = 340;
    platform::RectTransform* rowsView = st::Stretched("List", items->gameObject());
    // The list starts 340 below the top of the items, which clears the title's 300 and leaves 40
    // between them.
    rowsView->SetOffsetMax({0, -kRowsTop});
    auto* column = ScrollingColumn(rowsView->gameObject(), "Rows");
    GameObject* col = column->gameObject();
    TutorialController* tutorial = parts.tutorial;
    // The rows that open something over the scene close the menu first, so the panel is not left
    // open behind it.
    OnClick(MenuRow(col, {"HowToUse", "Icon_HowToUse", "menu.howTo"}, st::ink),
            [menu] {
                menu->MenuClose();
                menu->HTUShow();
            },
            menu);
    OnClick(MenuRow(col, {"Tips", "Icon_Hand", "menu.tips"}, st::ink),
            [menu, tutorial] {
                menu->MenuClose();
                tutorial->ShowCurrentTutorial();
            },
            menu);
    OnClick(MenuRow(col, {"About", "Icon_Info", "menu.about"}, st::ink),
            [menu] {
                menu->MenuClose();
                menu->ShowInfoPage();
            },
            menu);
    OnClick(MenuRow(col, {"Feedback", "Icon_Feedback", "menu.feedback"}, st::ink),
            [menu] { menu->GoToFeedbackScene(); }, menu);
    // The page is built last, over the menu; the row finds it through this.
    auto extra = std::make_shared<ExtraContentPage>();
    OnClick(MenuRow(col, {"ExtraContent", "Icon_Save", "menu.extra"}, st::ink),
            [menu, extra] {
                menu->MenuClose();
                // The row is wired before its page exists, so the listener shares a holder that is
                // filled at the end of this function. Until then show is null and the click only
                // closes the menu.
                if (!extra->show) return;
                extra->show->Show();
                extra->ui->Open();
            },
            menu);
    // Transitions snap and loops hold still; remembered with the visitor's progress.
    GameObject* motion = MenuRow(col, {"ReduceMotion", "Icon_Pinch", ""}, st::ink);
    platform::RichTextLabel* motionLabel = motion->Find("Label")->GetComponent<platform::RichTextLabel>();
    // Writes the words for the present setting on the label and gives the same words to the screen
    // reader on the row, which is the label's parent. It runs once now and again after each tap,
    // because this setting changes without the scene being built again.
    auto showMotion = [motionLabel] {
        const std::string text = Tr(AppData::Data().reduceMotion ? "menu.motionOn" : "menu.motionOff");
        motionLabel->SetText(text);
        platform::Accessible::Describe(motionLabel->gameObject()->transform()->parent()->gameObject(), text);
    };
    showMotion();
    OnClick(motion,
            [showMotion] {
                AppData& data = AppData::Data();
                data.reduceMotion = !data.reduceMotion;
                data.ApplySettings();
                AppData::SaveData();
                showMotion();
            },
            menu);
    // Every screen in the high-contrast palette; the main scene is built again in it.
    GameObject* contrast = MenuRow(col, {"HighContrast", "Icon_Info", ""}, st::ink);
    contrast->Find("Label")->GetComponent<platform::RichTextLabel>()->SetText(
        Tr(AppData::Data().highContrast ? "menu.contrastOn" : "menu.contrastOff"));
    OnClick(contrast,
            [] {
                // The setting is applied and saved before the scene is loaded. The label is not
                // touched here, since the new menu reads the setting when it is built.
                AppData& data = AppData::Data();
                data.highContrast = !data.highContrast;
                data.ApplySettings();
                AppData::SaveData();
                SceneChanger::LoadScene(1);
            },
            menu);
    // The next language the content has words for; the main scene is built again in it.
    const auto languages = ui_text::Available();
    // With a single language there is nothing to switch to, so the row is left out.
    if (languages.size() > 1) {
        // Stays at 0 if the language in use is not in the list, so the row then names the first
        // language and a tap moves to the second.
        size_t current = 0;
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i].first == ui_text::Language()) current = i;
        GameObject* language = MenuRow(col, {"Language", "Icon_Feedback", ""}, st::ink);
        const std::string text = Tr("menu.language", {languages[current].second});
        language->Find("Label")->GetComponent<platform::RichTextLabel>()->SetText(text);
        platform::Accessible::Describe(language, text);
        // Wraps from the last language to the first: with three, index 2 leads to 0. The code is
        // copied into the listener because the list itself is gone when this function returns.
        const std::string next = languages[(current + 1) % languages.size()].first;
        OnClick(language,
                [next] {
                    AppData& data = AppData::Data();
                    data.language = next;
                    data.ApplySettings();
                    AppData::SaveData();
                    SceneChanger::LoadScene(GuideScene::Main);
                },
                menu);
    }
    // Each tap the next of the three sizes; the main scene is built again at it.
    GameObject* textSize = MenuRow(col, {"TextSize", "Icon_Enlarge", ""}, st::ink);
    // Indexed by the size step and declared with the number of steps. If that number grows, the
    // new places hold null until they are given a key, so the two must be changed together.
    static const char* const kSizeKeys[st::kTextSizeSteps] = {"menu.textSizeNormal", "menu.textSizeLarge",
                                                              "menu.textSizeLargest"};
    const std::string sizeText = Tr(kSizeKeys[st::TextSizeStep()]);
    textSize->Find("Label")->GetComponent<platform::RichTextLabel>()->SetText(sizeText);
    platform::Accessible::Describe(textSize, sizeText);
    OnClick(textSize,
            [] {
                AppData& data = AppData::Data();
                // The step is read when the row is tapped, and goes 0, 1, 2 and back to 0.
                data.textSize = (st::TextSizeStep() + 1) % st::kTextSizeSteps;
                data.ApplySettings();
                AppData::SaveData();
                SceneChanger::LoadScene(GuideScene::Main);
            },
            menu);
    Spacer(col, st::space::s);
    // This row only brings up the question, and it leaves the menu open behind the prompt.
    OnClick(MenuRow(col, {"StartAgain", "Icon_Back", "menu.startAgain"}, st::madder), [menu] { menu->AskStartAgain(); },
            menu);
    Line(col, "StartAgainNote", Tr("menu.startAgainNote"), st::type::caption, st::inkSoft,
         platform::FontStyle::Normal, platform::TextAnchor::UpperLeft);

    // The corner button: the menu icon turns into a close icon while the menu is open.
    GameObject* button = st::Placed("MenuButton", root, {0, 1}, {st::space::margin + 52, -84},
                                    {st::layout::tapTarget, st::layout::tapTarget})
                             ->gameObject();
    // The button belongs to the root and not to the panel, so it keeps its corner while the panel
    // slides, and being built later it lies over the panel.
    button->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    platform::Accessible::Describe(button, Tr("icon.menu"));
    GameObject* hamburger = st::Placed("Menu", button, {0.5f, 0.5f}, {0, 0}, {72, 72})->gameObject();
    platform::Image* hamburgerImage = st::Icon(hamburger, "Icon_Menu", st::ink);
    GameObject* cross = st::Placed("Close", button, {0.5f, 0.5f}, {0, 0}, {72, 72})->gameObject();
    // Starts fully transparent, as its fade's off value below, so only the menu icon shows at
    // first.
    platform::Image* crossImage = st::Icon(cross, "Icon_Close", platform::Color(1, 1, 1, 0));
    menu->menuHamburger = hamburgerImage;
    menu->menuCross = crossImage;
    auto* swap = NewToggle(button, st::timing::standard);
    // Both fades are modules of one toggle, so the icons always change together: the menu icon
    // goes from 1 to 0 while the cross goes from 0 to 1.
    auto* out = swap->AddModule(std::make_unique<TM_Img_Fade>());
    out->imgSrc = hamburgerImage;
    out->fadeOff = 1;
    out->fadeOn = 0;
    auto* in = swap->AddModule(std::make_unique<TM_Img_Fade>());
    in->imgSrc = crossImage;
    in->fadeOff = 0;
    in->fadeOn = 1;
    menu->menuCloseSwitchToggle = swap;
    // The press has its own toggle on the icon, apart from the swap on the button, so a finger
    // going down can tint the icon without opening or closing anything.
    auto* pressed = NewToggle(hamburger, st::timing::quick);
    auto* colour = pressed->AddModule(std::make_unique<TM_Img_ColorChangeRGB>());
    colour->imgSrc = hamburgerImage;
    colour->colorChangeOff = st::ink;
    colour->colorChangeOn = st::madder;
    menu->menuColourToggle = pressed;
    auto* tap = button->AddComponent<Kest::KUI_TButton>();
    tap->tOnPress = pressed;
    tap->onClick.AddPersistentListener([menu] { menu->ToggleMenu(); }, menu);
    // Escape closes the open menu, and never opens it.
    BackControl::Mark(button, [menu] { return menu->cornerMenuOpen; });

    // The order decides what covers what: the start again prompt comes after both pages, and the
    // extra content is built last and written into the holder its menu row already shares.
    BuildHowToUse(parts, root);
    BuildInformation(parts, root);
    BuildStartAgainPrompt(parts, root);
    *extra = BuildExtraContent(parts, root);
}

}  // namespace app
