// The corner menu's "Extra content" page: the server's files for the exhibition,
// ticked to download, marked once downloaded, and deleted again.
#include <memory>
#include <string>

#include "app/downloads/KDownloadUI.h"
#include "app/downloads/KDownloader.h"
#include "app/scenes/BackKey.h"
#include "app/scenes/MainSceneParts.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "toolkit/ui/KUI_RadioButton.h"
#include "toolkit/ui/KUI_SelectionSubmitList.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;

namespace {

// At most six whole rows fit in the window, since 6 x 124 is 744 of its 820 units; longer lists
// scroll.
constexpr float kRowHeight = 124;
constexpr float kListHeight = 820;
constexpr float kListWidth = 968;

// A prompt over the page: a dimmed screen that takes every touch and a card
// that pops in. Its show toggle drives the other two.
GameObject* PromptFrame(GameObject* parent, const char* name, platform::Vector2 size, KToggle** show) {
    // Creation order sets the layers: the touch blocker, the dimmed screen, then the card. The
    // toggle handed back through show is the only one a caller runs, and show must not be null.
    GameObject* root = st::Stretched(name, parent)->gameObject();
    KToggle* away = st::Blocker(root);
    KToggle* dim = st::Dim(st::Stretched("Dim", root)->gameObject(), st::scrim);
    GameObject* holder = st::Stretched("Content", root)->gameObject();
    KToggle* pop = st::Pop(holder);
    // Blocking and dimming begin together with the card's entrance, so nothing underneath can be
    // touched while it is still popping in.
    pop->onPreShow.AddPersistentListener([away, dim] {
        away->Show();
        dim->Show();
    }, root);
    // The dimming starts to fade as soon as the card begins to leave, so the two go together.
    pop->onPreHide.AddPersistentListener([dim] { dim->Hide(); }, root);
    // The blocker is lifted only after the card has gone; hiding it earlier would let a tap during
    // the closing reach the page.
    pop->onHide.AddPersistentListener([away] { away->Hide(); }, root);
    *show = pop;
    // Returns the card rather than the root, so callers place their contents relative to the
    // card's own edges.
    return st::Card("Card", holder, size);
}

// Here top is the distance from the card's upper edge to the title's, while the position is that
// of its centre, hence the added half height. Top 70 and height 200 give -170, so the title covers
// 70 to 270 below the edge.
platform::RichTextLabel* PromptTitle(GameObject* card, float top, float height) {
    platform::RectTransform* rt = st::Placed("Title", card, {0.5f, 1}, {0, -top - height / 2}, {760, height});
    return st::Label(rt->gameObject(), "", st::type::heading, st::ink, platform::FontStyle::Bold,
                     platform::TextAnchor::MiddleCenter);
}

// One file of the list: a tick box, the name as visitors read it (plain text,
// never markup) over its kind and size, and, once downloaded, "Open". The file
// name itself, the list's key, is the entry's hidden text.
Kest::Template FileEntry() {
    // The lambda captures nothing and builds a complete row on the object it is given, so the
    // template stays usable after this function and the page's builder have returned.
    return std::make_shared<platform::ObjectTemplate>("File", [](GameObject& g) {
        auto* rt = g.AddComponent<platform::RectTransform>();
        rt->SetSizeDelta({kListWidth, kRowHeight});
        auto* e = g.AddComponent<platform::LayoutElement>();
        // Minimum and preferred height are equal, so the layout group cannot squeeze rows when the
        // list grows.
        e->preferredHeightValue = e->minHeightValue = kRowHeight;
        st::SlicedImage(&g, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);

        GameObject* box = st::Placed("Box", &g, {0, 0.5f}, {72, 0}, {64, 64})->gameObject();
        st::SlicedImage(box, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::linenDark);
        // The box and the tick let touches through to the row's own picture, which makes the whole
        // row the target and not just the small square.
        box->GetComponent<platform::Image>()->raycastTarget = false;
        GameObject* tick = st::Placed("Tick", box, {0.5f, 0.5f}, {0, 0}, {64, 64})->gameObject();
        st::SlicedImage(tick, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::indigo);
        tick->GetComponent<platform::Image>()->raycastTarget = false;
        st::Icon(st::Placed("Icon", tick, {0.5f, 0.5f}, {0, 0}, {44, 44})->gameObject(), "Icon_Tick", st::white);
        // Starts unticked. The toggle below fades the whole tick, ground and icon together,
        // through this group.
        tick->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
        KToggle* state = st::NewToggle(tick, st::timing::quick);
        st::AddFade(state);

        platform::RectTransform* name = st::Stretched("Name", &g);
        platform::RichTextLabel* label = st::Label(name->gameObject(), "", st::type::body, st::ink,
                                                   platform::FontStyle::Bold, platform::TextAnchor::MiddleLeft);
        label->SetRichText(false);
        // Inactive, so it is never drawn, but its text can still be set and read through the radio
        // button that points to it.
        name->gameObject()->SetActive(false);

        platform::RectTransform* title = st::Stretched("Title", &g);
        // The left inset of 136 clears the box, which ends at 104, and the right inset of 250
        // clears the "Open" pill, which begins 224 from the edge. Of the row's 124 units the title
        // gets 124 - 46 - 8 = 70.
        title->SetOffsetMin({136, 46});
        title->SetOffsetMax({-250, -8});
        st::Label(title->gameObject(), "", st::type::body, st::ink, platform::FontStyle::Bold,
                  platform::TextAnchor::LowerLeft)
            ->SetRichText(false);
        platform::RectTransform* detail = st::Stretched("Detail", &g);
        // The detail line gets 124 - 10 - 82 = 32 units. Its top is 42 above the row's lower edge,
        // 4 below the title's bottom at 46, so the two never overlap.
        detail->SetOffsetMin({136, 10});
        detail->SetOffsetMax({-250, -82});
        st::Label(detail->gameObject(), "", st::type::caption, st::inkSoft, platform::FontStyle::Normal,
                  platform::TextAnchor::UpperLeft)
            ->SetRichText(false);

        GameObject* mark = st::Placed("Mark", &g, {1, 0.5f}, {-124, 0}, {200, 80})->gameObject();
        st::PillButton(mark, Tr("extra.open"), st::trailAV9.colour, st::white);
        // Hidden in the template; a row shows it only once its file is downloaded.
        mark->SetActive(false);

        auto* radio = g.AddComponent<Kest::KUI_RadioButtonText>();
        // The radio button carries the hidden file name, not the visible title. Pointing it at the
        // title would change the key by which the list knows the row.
        radio->text = label;
        radio->tButtonState = state;
    });
}

}  // namespace

// Builds the whole page under root, hidden below the screen, and returns the slide that shows it
// together with the component that runs it.
ExtraContentPage BuildExtraContent(MainParts& parts, GameObject* root) {
    GameObject* page = st::Stretched("ExtraContent", root)->gameObject();
    const platform::Vector2 kBelow{0, -st::layout::belowScreen};
    // Placed by hand at the slide's off position, so the page is already out of sight before its
    // toggle has ever run.
    page->GetComponent<platform::RectTransform>()->SetAnchoredPosition(kBelow);
    KToggle* slide = st::NewToggle(page, st::timing::page);
    st::AddSlide(slide, kBelow, {0, 0}, st::EaseOutCurve());
    auto* linen = st::UIImage(st::Stretched("Background", page)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);

    auto* downloader = page->AddComponent<KDownloader>();
    auto* ui = page->AddComponent<KDownloadUI>();
    // The page is built along with the scene while still off screen, so its work is not to begin
    // by itself on start.
    ui->beginOnStart = false;
    ui->downloadController = downloader;

    platform::RectTransform* head = st::Stretched("Head", page);
    // On a screen 1920 high the heading block ends 600 below the top, exactly where the file list
    // begins; its own top is at 150.
    head->SetOffsetMin({st::space::margin, 1920 - 600});
    // The extra 140 on the right keeps long headings clear of the close button in the corner.
    head->SetOffsetMax({-st::space::margin - 140, -150});
    auto* column = head->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = st::space::s;
    column->childForceExpandHeight = false;
    GameObject* h = head->gameObject();
    st::Line(h, "Overline", Tr("extra.overline"), st::type::overline, st::madder, platform::FontStyle::Bold,
             platform::TextAnchor::UpperLeft);
    st::Line(h, "Title", Tr("extra.title"), st::type::title, st::ink, platform::FontStyle::Bold,
             platform::TextAnchor::UpperLeft);
    st::Line(h, "Body", Tr("extra.body"),
             st::type::body, st::inkSoft, platform::FontStyle::Normal, platform::TextAnchor::UpperLeft);

    // The list of the server's files.
    // The server's files scroll in their own window.
    GameObject* listObject = st::Placed("Files", page, {0.5f, 1}, {0, -600 - kListHeight / 2}, {kListWidth, kListHeight})->gameObject();
    // The list starts transparent and is revealed by its own toggle, which is handed to the
    // selection list as showAnim.
    listObject->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    KToggle* listShow = st::NewToggle(listObject, st::timing::standard);
    st::AddFade(listShow);
    auto* scroll = listObject->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    GameObject* viewport = st::Stretched("Viewport", listObject)->gameObject();
    // As a clear picture it is invisible, yet it shapes the mask and catches drags between the
    // rows.
    viewport->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    platform::RectTransform* entries = platform::CreateUIObject("Entries", viewport);
    entries->SetAnchors({0, 1}, {1, 1});
    entries->SetPivot({0.5f, 1});
    // Starts as tall as the window; the size fitter then follows the rows, and the list can scroll
    // once they need more than that.
    entries->SetSizeDelta({0, kListHeight});
    entries->SetAnchoredPosition({0, 0});
    entries->gameObject()->AddComponent<platform::ContentSizeFitter>()->verticalFit =
        platform::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = entries;
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    auto* rows = entries->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    rows->spacing = st::space::xs;
    // Rows keep their own height, so a short list stays at the top rather than stretching over the
    // window.
    rows->childForceExpandHeight = false;
    rows->childAlignment = platform::TextAnchor::UpperCenter;
    auto* list = listObject->AddComponent<Kest::KUI_SelectionSubmitList>();
    // Rows are created from radioPref under entries, the object that also holds the layout group
    // and is the scroll view's content. These have to stay the same object for new rows to be
    // stacked and scrolled.
    list->listParent = entries;
    list->showAnim = listShow;
    list->LayoutGroup = rows;
    list->radioPref = FileEntry();
    ui->selectList = list;

    platform::RectTransform* status = st::Placed("Status", page, {0.5f, 0}, {0, 400}, {kListWidth, 90});
    ui->statusText = st::Label(status->gameObject(), "", st::type::caption, st::inkSoft, platform::FontStyle::Normal,
                               platform::TextAnchor::MiddleCenter);

    // Download what is ticked; delete what is downloaded.
    GameObject* download = st::Placed("Download", page, {0.5f, 0}, {-250, 240}, {460, 128})->gameObject();
    Kest::KUI_TButton* send = st::PillButton(download, Tr("extra.download"), st::indigo, st::linen);
    list->sendButton = send;
    // With nothing ticked there is no selection to submit, so an empty list goes straight to
    // ConfirmDownload; otherwise the selection list submits what is ticked.
    send->onClick.AddPersistentListener([ui, list] {
        if (list->selection().empty()) ui->ConfirmDownload({});
        else list->Submit();
    }, ui);
    GameObject* remove = st::Placed("Delete", page, {0.5f, 0}, {250, 240}, {460, 128})->gameObject();
    // Deleting only opens the question here; the button itself removes nothing.
    st::PillButton(remove, Tr("extra.deleteAll"), st::white, st::madder)
        ->onClick.AddPersistentListener([ui] { ui->ConfirmDelete(); }, ui);

    GameObject* close =
        st::Placed("Close", page, {1, 1}, {-st::space::margin - 60, -84}, {st::layout::tapTarget, st::layout::tapTarget})
            ->gameObject();
    Kest::KUI_TButton* closeButton = st::IconButton(close, "Icon_Close", st::white, st::ink);
    // Marked as the page's control for the back key. The prompts below mark their own closing
    // buttons in the same way.
    BackControl::Mark(close);

    // Asks before it downloads or deletes.
    KToggle* confirmShow = nullptr;
    GameObject* confirmCard = PromptFrame(page, "ConfirmPrompt", {900, 560}, &confirmShow);
    auto* confirm = confirmCard->AddComponent<Kest::KUI_PromptBase>();
    // The prompt runs the frame's pop toggle, which in turn brings the blocker and the dimming
    // with it.
    confirm->tMainShow = confirmShow;
    confirm->title = PromptTitle(confirmCard, 70, 200);
    GameObject* yes = st::Placed("Yes", confirmCard, {0.5f, 0}, {190, 130}, {340, 128})->gameObject();
    confirm->mainButton = st::PillButton(yes, Tr("extra.download"), st::indigo, st::linen);
    // The label is the one PillButton has just made inside the button, so it can be looked up only
    // after that call. Keeping it lets the wording change with the question asked.
    confirm->mainButtonText = yes->GetComponentInChildren<platform::RichTextLabel>();
    GameObject* no = st::Placed("NotNow", confirmCard, {0.5f, 0}, {-190, 130}, {340, 128})->gameObject();
    st::PillButton(no, Tr("common.notNow"), st::linen, st::ink)->onClick.AddPersistentListener([ui] { ui->Cancel(); }, ui);
    // The back key goes to the declining button, so leaving the question that way never starts a
    // download or a deletion.
    BackControl::Mark(no);
    ui->confirmPrompt = confirm;

    // The whole run's progress: files ended over files.
    KToggle* progressShow = nullptr;
    GameObject* progressCard = PromptFrame(page, "ProgressPrompt", {900, 620}, &progressShow);
    auto* progress = progressCard->AddComponent<Kest::KUI_ProgressPrompBase>();
    progress->tMainShow = progressShow;
    // The prompt stays open when the run ends, so the result can be read until "Done" is pressed.
    progress->autoClose = false;
    progress->title = PromptTitle(progressCard, 60, 240);
    GameObject* track = st::Placed("Bar", progressCard, {0.5f, 0.5f}, {0, -40}, {760, 28})->gameObject();
    st::ThinPill(track, 28, st::linenDark);
    platform::RectTransform* fillRect = st::Placed("Fill", track, {0, 0.5f}, {0, 0}, {760, 28});
    // With the pivot on the left edge, scaling in x makes the bar grow to the right instead of
    // from its middle. The position is set again afterwards so that this edge sits on the track's
    // start.
    fillRect->SetPivot({0, 0.5f});
    fillRect->SetAnchoredPosition({0, 0});
    st::ThinPill(fillRect->gameObject(), 28, st::trailAV9.colour);
    // Matches the toggle's off state, so the bar is empty and not full before the first progress
    // arrives.
    fillRect->gameObject()->transform()->SetLocalScale({0, 1, 1});
    KToggle* bar = st::NewToggle(fillRect->gameObject(), st::timing::quick);
    // The linear curve keeps length equal to progress: 3 files ended out of 4 scale the 760 units
    // by 0.75, to 570.
    st::AddScale(bar, {0, 1, 1}, {1, 1, 1}, st::LinearCurve());
    progress->tProgressBar = bar;
    GameObject* done = st::Placed("Done", progressCard, {0.5f, 0}, {0, 120}, {400, 128})->gameObject();
    progress->mainButton = st::PillButton(done, Tr("common.done"), st::indigo, st::linen);
    progress->mainButtonText = done->GetComponentInChildren<platform::RichTextLabel>();
    BackControl::Mark(done);
    ui->progressPrompt = progress;

    // A downloaded file, opened: its picture, or its sound playing until closed.
    KToggle* viewerShow = nullptr;
    GameObject* viewerCard = PromptFrame(page, "ViewerPrompt", {960, 1240}, &viewerShow);
    auto* viewer = viewerCard->AddComponent<Kest::KUI_PromptBase>();
    viewer->tMainShow = viewerShow;
    viewer->title = PromptTitle(viewerCard, 50, 160);
    GameObject* picture = st::Placed("Picture", viewerCard, {0.5f, 0.5f}, {0, 20}, {860, 820})->gameObject();
    auto* pictureImage = picture->AddComponent<platform::Image>();
    pictureImage->raycastTarget = false;
    // The picture and the sound control share the middle of the card, and both start inactive so
    // that only the one fitting the opened file need be shown.
    picture->SetActive(false);
    platform::RectTransform* sound = st::Placed("Sound", viewerCard, {0.5f, 0.5f}, {0, 40}, {280, 280});
    st::UIImage(sound->gameObject(), "Shape_Circle")->SetColor(st::indigo);
    auto* soundButton = st::MakeButton(sound->gameObject());
    // Both icons are created on the same spot, with "Play" on top. Their object names are what
    // tells them apart, so renaming them affects whoever looks them up.
    for (const char* icon : {"Pause", "Play"})
        st::Icon(st::Placed(icon, sound->gameObject(), {0.5f, 0.5f}, {0, 0}, {150, 150})->gameObject(),
                 std::string("Icon_") + icon, st::white);
    soundButton->onClick.AddPersistentListener([ui] { ui->ToggleSound(); }, ui);
    sound->gameObject()->SetActive(false);
    GameObject* closeViewer = st::Placed("Close", viewerCard, {0.5f, 0}, {0, 110}, {400, 128})->gameObject();
    viewer->mainButton = st::PillButton(closeViewer, Tr("common.close"), st::indigo, st::linen);
    viewer->mainButtonText = closeViewer->GetComponentInChildren<platform::RichTextLabel>();
    BackControl::Mark(closeViewer);
    ui->viewerPrompt = viewer;
    ui->viewerPicture = pictureImage;
    // The sound source sits on the viewer's card, so it belongs to the prompt and not to any
    // single file's row.
    ui->viewerSound = viewerCard->AddComponent<platform::AudioSource>();
    ui->viewerSoundControl = sound;

    (void)parts;
    // Nothing of the page is stored in parts; this pair is all that the caller gets to open it and
    // run it.
    ExtraContentPage out{slide, ui};
    // Closing only slides the page away. Its objects stay in the scene, ready to be shown again.
    closeButton->onClick.AddPersistentListener([slide] { slide->Hide(); }, slide);
    return out;
}

}  // namespace app
