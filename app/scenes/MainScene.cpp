/*
 * Assembles the main scene in code: game objects are created, components added to them, and
 * callbacks wired between them. BuildMainScene owns one MainParts and passes it through the
 * builders, each reading what earlier ones stored and adding its own, so their order matters: the
 * map before the camera, the list component before the panels, the list panel before the header.
 * Once running, a carousel choice goes to the list's FillData and the view switch to its
 * toggleListView, while the list panel's slide turns the map camera on and off.
 */
#include "app/scenes/FocusKeys.h"
#include "app/scenes/MainScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/feedback/RateBox.h"
#include "app/scenes/BackKey.h"
#include "app/scenes/ClickAction.h"
#include "app/scenes/FeedbackItems.h"
#include "app/scenes/MainSceneParts.h"
#include "app/scenes/MapLayout.h"
#include "app/scenes/SceneStyle.h"
#include "app/scenes/TrailListItems.h"
#include "app/screens/IntroductionCard.h"
#include "app/screens/SideMenuCanvas.h"
#include "app/screens/TapastryListCard.h"
#include "app/screens/TapestryPlectrum.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/scenes/TrailPagesScene.h"
#include "app/screens/TrailPages.h"
#include "app/screens/TutorialController.h"
#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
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
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/graph/KGraph.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/OrbitCamera.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// ---- the tapestry map in the world

std::string ContentText(const char* folder, const char* name) {
    // A missing asset reads as an empty string, so callers do not test for it; they hand the text
    // to their JSON reader and log whatever error it returns.
    auto text = platform::Resources::Load<platform::TextAsset>(folder, name);
    return text ? text->text() : std::string();
}

// Graph content comes from the exhibition; a broken file leaves its trail without pins (logged).
Kest::KGraphObject* Graph(GameObject* holder, const char* trail) {
    // The component is added before its content is read, so callers get a usable pointer even when
    // the load fails.
    auto* g = holder->AddComponent<Kest::KGraphObject>();
    std::string error;
    if (!g->graph.LoadFromJson(ContentText("Graphs", trail), &error))
        platform::Debug::LogError(std::string("Graphs/") + trail + ": " + error);
    return g;
}

// The strip lies flat under the camera: its pictures' upright plane (the
// graphs' x, y) becomes the ground's x, z, the tapestry's top away from the
// visitor. Pins stand on it at their nodes, in the strip's own frame.
void BuildMap(MainParts& parts) {
    // Two nested frames: the map object stays level and carries the collider and the camera
    // limits, while the strip inside it is turned and carries the pictures.
    GameObject* map = GameObject::Create("TapestryMap");
    auto* constraints = map->AddComponent<Kest::OrbitCameraConstraints>();
    GameObject* strip = GameObject::Create("Strip", map);
    // The quarter turn takes a strip position (x, y, 0) to the ground at (x, 0, y): a tile at (2,
    // 3) lies at x 2, z 3. A positive local z points down, away from the camera.
    strip->transform()->SetLocalEulerAngles({90, 0, 0});
    // Pins are parented to the turned strip rather than the map, so a node's x and y serve as its
    // local position without conversion.
    parts.pins = strip->transform();

    MapLayout layout;
    std::string error;
    // A failed read is logged and building goes on with whatever the layout holds; without tiles
    // the loop below simply does nothing.
    if (!platform::Json::FromJsonOverwrite(ContentText("Map", "Map"), layout, &error))
        platform::Debug::LogError("Map/Map.json: " + error);
    float left = 0, right = 0, bottom = 0, top = 0;
    // Set once a tile has been placed. The first tile seeds the bounds instead of being compared
    // with their zeros: a strip from x 5 to 11 gets left 5, where a plain minimum would give 0.
    bool any = false;
    for (const MapTile& tile : layout.tiles) {
        auto tex = platform::Resources::Load<platform::Texture2D>("Map", tile.image);
        // A tile without its picture is skipped before the bounds are updated, so it adds nothing
        // to the area the camera may roam.
        if (!tex) continue;
        GameObject* g = GameObject::Create(tile.image, strip);
        g->transform()->SetLocalPosition({tile.x, tile.y, 0});
        auto* sprite = g->AddComponent<platform::SpriteRenderer>();
        // Scales the picture to the tile's width whatever its resolution: 2048 pixels over 4 units
        // gives 512 pixels per unit. The height follows from the same scale, so tile.height counts
        // only towards the bounds. A width of zero or less falls back to the layout's own scale,
        // which also avoids the division.
        const float ppu = tile.width > 0 ? float(tex->width()) / tile.width : layout.pixelsPerUnit;
        // The pivot {0, 0} puts the picture's lower left corner at the tile's x and y, which is
        // why the bounds below add width and height to reach the far edges.
        sprite->SetSprite(platform::Sprite::Create(
            tex, platform::Rect(0, 0, float(tex->width()), float(tex->height())), {0, 0}, ppu, {}, tile.image));
        // Under everything else in the world, whatever the distance.
        sprite->sortingOrder = -10;
        left = any ? std::min(left, tile.x) : tile.x;
        right = any ? std::max(right, tile.x + tile.width) : tile.x + tile.width;
        bottom = any ? std::min(bottom, tile.y) : tile.y;
        top = any ? std::max(top, tile.y + tile.height) : tile.y + tile.height;
        any = true;
    }

    // The gallery's table under the strip, a dark weave that shows the map's depth.
    if (auto linenTex = platform::Resources::Load<platform::Texture2D>("UI", "Linen_Tile"); linenTex && any) {
        // The table is a child of the strip, so its pieces use the same flat coordinates as the
        // tiles and the bounds just gathered.
        GameObject* table = GameObject::Create("Table", strip);
        // One sprite is shared by all the pieces; only their positions differ.
        auto weave = platform::Sprite::Create(
            linenTex, platform::Rect(0, 0, float(linenTex->width()), float(linenTex->height())), {0, 0},
            st::map::tablePixelsPerUnit, {}, "Table");
        // One picture's width in world units. It spaces the rows as well as the columns, which
        // relies on the picture being square.
        const float step = float(linenTex->width()) / st::map::tablePixelsPerUnit;
        // Covers the strip plus a margin on each side, and the last piece may reach beyond it.
        // With left 0, right 10, margin 2 and step 3, pieces start at x -2, 1, 4, 7 and 10, and
        // the last one ends at 13.
        for (float y = bottom - st::map::tableMargin; y < top + st::map::tableMargin; y += step)
            for (float x = left - st::map::tableMargin; x < right + st::map::tableMargin; x += step) {
                GameObject* piece = GameObject::Create("Weave", table);
                // In the turned frame, 0.05 along z is slightly below the tiles.
                piece->transform()->SetLocalPosition({x, y, 0.05f});
                auto* sprite = piece->AddComponent<platform::SpriteRenderer>();
                sprite->SetSprite(weave);
                sprite->SetColor(st::galleryWeave);
                // Lower than the tiles' -10, so the weave is drawn before them and the strip
                // covers it.
                sprite->sortingOrder = -20;
            }
    }

    // The focus may go anywhere over the strip, and no further.
    auto* box = map->AddComponent<platform::BoxCollider>();
    // The collider sits on the level map object, not on the turned strip, so the strip's y range
    // has to be given as z here. With no tiles placed the bounds are all zero and the box shrinks
    // to a sliver at the origin.
    box->center = {(left + right) * 0.5f, 0, (bottom + top) * 0.5f};
    box->size = {right - left, 0.01f, top - bottom};
    constraints->collider = box;
    // Near the strip's left end, a fixed distance in, and midway between its lower and upper
    // edges.
    constraints->OriginPos = {left + st::map::originFromLeft, 0, (bottom + top) * 0.5f};
    constraints->zoomMinMax = st::map::zoomMinMax;
    constraints->pitchMinMax = st::map::pitchMinMax;
    constraints->minMaxSpeed = st::map::panSpeed;
    constraints->CameraPlanes = st::map::clipPlanes;
    constraints->zoomSpeed = st::map::zoomSpeed;
    constraints->rotationSpeed = st::map::rotationSpeed;
    constraints->velocitySpeed = st::map::glideTime;
    constraints->pitchCurve = st::EaseOutCurve();
    // BuildCamera passes this to the orbit camera, so the map has to be built first.
    parts.map = constraints;

    GameObject* graphs = GameObject::Create("PinGraphs");
    // The graphs live on an object of their own and are reached through Pref, under one field for
    // each trail.
    parts.pref->kGraphAV9 = Graph(graphs, "AV9");
    parts.pref->kGraphAV10 = Graph(graphs, "AV10");
    parts.pref->kGraphAV11 = Graph(graphs, "AV11");
}

// Needs parts.map from BuildMap. The list the camera works with is attached afterwards, by
// BuildMainScene.
void BuildCamera(MainParts& parts) {
    GameObject* g = GameObject::Create("MapCamera");
    g->tag = "MainCamera";
    auto* cam = g->AddComponent<platform::Camera>();
    cam->fieldOfView = st::map::fieldOfView;
    cam->backgroundColor = st::gallery;
    // The map shows below the header; its centre is the middle of what is seen.
    cam->rect = {0, 0, 1, st::map::viewHeight};
    auto* orbit = g->AddComponent<Kest::OrbitCamera>();
    // The orbit component drives the camera on its own object; the touch manager and the list
    // panel's callbacks later take the same camera from this field.
    orbit->Cam = cam;
    orbit->panelZoomValue = st::map::panelNumberZoom;
    orbit->SetMap(parts.map);
    parts.camera = orbit;
}

// ---- the trail list canvas

platform::RectTransform* Band(const char* name, GameObject* parent, float fromTop, float height) {
    // Makes a strip across the full width of its parent, hung from the top edge. The anchors span
    // the width, so a size delta of 0 in x means as wide as the parent; fromTop counts downwards
    // and is negated because y runs up.
    platform::RectTransform* rt = platform::CreateUIObject(name, parent);
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -fromTop});
    rt->SetSizeDelta({0, height});
    return rt;
}

// Builds the sliding panel with the scrolling list and stores the toggles, labels and parents that
// the list fills. It expects parts.canvas, parts.list and parts.pref to be set.
void BuildListPanel(MainParts& parts) {
    TapastryListCanvas* list = parts.list;
    GameObject* panel = st::Stretched("ListPanel", parts.canvas)->gameObject();
    auto* panelRt = panel->GetComponent<platform::RectTransform>();
    // The panel's top is tucked 24 units under the header's lower edge. The header is built later
    // on the same canvas, so it is drawn over that overlap.
    panelRt->SetOffsetMax({0, -(st::layout::headerHeight - 24)});
    // Slid down out of the way in the map view.
    const Vector2 in = panelRt->anchoredPosition();
    auto* move = panel->AddComponent<KToggle>();
    move->time = st::timing::page;
    // The open position was read after the top edge was moved, because moving an edge of a
    // stretched rect also shifts its anchored position. The closed position is the same place,
    // lowered by belowScreen.
    st::AddSlide(move, {in.x, in.y - st::layout::belowScreen}, in, st::EaseOutCurve());
    // Starts fully open without playing the slide. The view switch's knob and the disabled map
    // camera must start out agreeing with this.
    move->progress = 1;
    move->isOpen = true;
    list->moveSidePanel = move;

    auto* linen = st::UIImage(st::Stretched("Background", panel)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);

    GameObject* scrollObject = st::Stretched("Scroll", panel)->gameObject();
    auto* scroll = scrollObject->AddComponent<platform::ScrollRect>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = st::layout::wheelStep;
    GameObject* viewport = st::Stretched("Viewport", scrollObject)->gameObject();
    // The image is invisible but still gives the mask its shape, and it lets drags that begin
    // between cards reach the scroll view.
    viewport->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    viewport->AddComponent<platform::Mask>()->showMaskGraphic = false;
    // The height of 1920 is only a starting value; the size fitter below replaces it with the
    // height of the column's contents.
    auto* content = Band("Content", viewport, 0, 1920);
    auto* column = content->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    column->padding = {st::space::margin, st::space::margin, st::space::l, st::layout::listBottom};
    column->spacing = st::space::s + 4;
    column->childAlignment = platform::TextAnchor::UpperCenter;
    column->childForceExpandHeight = false;
    // The runtime lays the list out before every frame is drawn, so the list
    // needs no resizer of its own to call after a fill.
    content->gameObject()->AddComponent<platform::ContentSizeFitter>()->verticalFit =
        platform::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    scroll->viewport = viewport->GetComponent<platform::RectTransform>();
    list->scroll = scroll;
    list->contentPos = content;
    // Cards go into the same column as the introduction. The introduction is created here, before
    // any card, so it comes first in the layout.
    parts.pref->listCardParent = content;

    // The trail's name, summary and a dash of its colour head the list and scroll with it.
    GameObject* intro = platform::CreateUIObject("Introduction", content->gameObject())->gameObject();
    auto* introColumn = intro->AddComponent<platform::VerticalLayoutGroup>();
    introColumn->spacing = st::space::s;
    introColumn->padding = {0, 0, 0, st::space::s};
    introColumn->childAlignment = platform::TextAnchor::UpperLeft;
    introColumn->childForceExpandHeight = false;
    introColumn->childForceExpandWidth = false;
    intro->AddComponent<platform::CanvasGroup>();
    parts.intro = intro->AddComponent<IntroductionCard>();
    auto* introShow = intro->AddComponent<KToggle>();
    introShow->time = st::timing::standard;
    st::AddFade(introShow);
    // Starts visible, so the first filling needs no fade to make the heading readable.
    introShow->progress = 1;
    introShow->isOpen = true;
    parts.intro->tMainShow = introShow;
    // The title and summary start empty; the list keeps both labels and supplies the words for the
    // current trail.
    auto* title = st::Label(platform::CreateUIObject("Title", intro)->gameObject(), "", st::type::title, st::ink,
                            platform::FontStyle::Bold);
    list->ListTextTitle = title;
    list->ListText = st::Label(platform::CreateUIObject("Summary", intro)->gameObject(), "", st::type::body,
                               st::inkSoft);
    GameObject* dash = platform::CreateUIObject("Dash", intro)->gameObject();
    auto* dashSize = dash->AddComponent<platform::LayoutElement>();
    // Since the column does not force its children to its full width, these preferred sizes keep
    // the dash at 96 by 8.
    dashSize->preferredWidthValue = 96;
    dashSize->preferredHeightValue = 8;
    // The selected trail is static and so outlives the scene: when the scene is built again, the
    // dash starts in the colour of the trail chosen before.
    parts.intro->dashImage = st::ThinPill(dash, 8, st::Trail(TapastryListCanvas::currentlySelectedTrail).colour);
}

// One trail of the carousel: its emblem glides across the strip, largest and clearest in the middle.
KToggle* CarouselCard(GameObject* strip, int index, Kest::KSwipeToggleList* carousel) {
    const st::TrailLook& look = st::Trail(index);
    GameObject* card = st::Placed("Trail" + std::to_string(index), strip, {0.5f, 0.5f}, {0, 0},
                                  {st::layout::carouselCard, st::layout::carouselCard})
                           ->gameObject();
    // Invisible until the carousel gives the card's toggle a position.
    card->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    auto* toggle = card->AddComponent<KToggle>();
    // The toggle's progress is used as a place on the strip rather than as off and on. The move is
    // linear from -carouselSpan to +carouselSpan, so progress 0.5 is the centre and 0.25 is half a
    // span to the left of it.
    auto* move = toggle->AddModule(std::make_unique<TM_RcT_Move>());
    move->rtrSrc = card->GetComponent<platform::RectTransform>();
    move->moveOff = {-st::layout::carouselSpan, 0, 0};
    move->moveOn = {st::layout::carouselSpan, 0, 0};
    move->curve = st::LinearCurve();
    // Scale and fade follow the peak curve over the same progress, so both are strongest in the
    // middle and fall away towards either end.
    st::AddScale(toggle, {0.58f, 0.58f, 1}, {1, 1, 1}, st::PeakCurve());
    auto* fade = toggle->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    fade->cgSrc = card->GetComponent<platform::CanvasGroup>();
    fade->canvasGroupOff = 0;
    fade->canvasGroupOn = 1;
    fade->curve = st::PeakCurve();

    platform::RectTransform* shadow = st::Stretched("Shadow", card);
    // The shadow is inset by 6 at each side and hangs 14 below the card. It is created before the
    // emblem and is therefore drawn beneath it.
    shadow->SetOffsetMin({6, -14});
    shadow->SetOffsetMax({-6, -2});
    st::Icon(shadow->gameObject(), "Shape_Circle", st::shadow);
    GameObject* emblem = st::Stretched("Emblem", card)->gameObject();
    // The emblem itself takes the tap, so its picture must be a raycast target.
    st::Icon(emblem, look.icon, st::white)->raycastTarget = true;
    // A tap on a neighbour brings it to the middle.
    st::MakeButton(emblem)->onClick.AddPersistentListener([carousel, index] { carousel->GoTo(index); }, carousel);
    static const char* const trailKeys[3] = {"trail.audio", "trail.panel", "trail.kids"};
    // Maps any card index to one of the three names: 4 gives 1, the panel trail. Adding 3 before
    // the second remainder keeps a negative index in range, as -1 % 3 is -1 in C++ and becomes 2.
    platform::Accessible::Describe(emblem, Tr(trailKeys[((index % 3) + 3) % 3]));
    return toggle;
}

// Built after the list panel, both to be drawn over it and because the carousel's callback uses
// parts.intro, which the panel sets.
void BuildHeader(MainParts& parts) {
    TapastryListCanvas* list = parts.list;
    platform::RectTransform* header = Band("Header", parts.canvas, 0, st::layout::headerHeight);
    GameObject* h = header->gameObject();
    auto* linen = st::UIImage(st::Stretched("Background", h)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);
    // A soft shadow along the header's lower edge, over the map and the list.
    st::HeaderShade(h);

    st::Label(st::Placed("Overline", h, {0.5f, 1}, {0, -84}, {600, 50})->gameObject(), Tr("header.overline"),
              st::type::overline, st::inkSoft, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);

    // The carousel of trails: six cards, the three trails twice over, so that it
    // wraps without a gap; a card index of 3 to 5 is trail 0 to 2 again.
    GameObject* strip = st::Placed("Carousel", h, {0.5f, 1}, {0, -st::layout::carouselCentre},
                                   {1080, st::layout::carouselCard + 40})
                            ->gameObject();
    // An invisible picture across the whole strip, so that a swipe starting between two emblems is
    // caught too.
    strip->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    auto* carousel = strip->AddComponent<Kest::KSwipeToggleList>();
    carousel->restrictedRange = false;
    carousel->carouselfEndItemReorderCount = 2;
    // A drag moves the cards with the finger.
    carousel->DragDistance = 1080.0f / (2 * st::layout::carouselSpan);
    carousel->autoLockTime = st::timing::quick;
    // Cards are added in index order, so the index a card passes to GoTo on a tap matches its
    // place in currentCards.
    for (int i = 0; i < 6; ++i) carousel->currentCards.emplace_back(CarouselCard(strip, i, carousel));
    // The list's introduction fades in again when another trail is filled.
    platform::Ref<IntroductionCard> intro(parts.intro);
    carousel->OnItemSelected.AddPersistentListener(
        [list, intro](int index) {
            // The selected trail is read before and after FillData, and the introduction is
            // refreshed only if it changed. Comparing the trail rather than the card index matters
            // because two different cards stand for each trail.
            const int before = TapastryListCanvas::currentlySelectedTrail;
            list->FillData(index);
            const int now = TapastryListCanvas::currentlySelectedTrail;
            if (intro && now != before) intro->SetData(st::Trail(now).colour, st::timing::cardStep);
        },
        list);
    list->carousel = carousel;

    list->carouselText = st::Label(st::Placed("TrailName", h, {0.5f, 1}, {0, -st::layout::trailNameCentre}, {900, 80})
                                       ->gameObject(),
                                   "", st::type::title, st::ink, platform::FontStyle::Bold,
                                   platform::TextAnchor::MiddleCenter);

    // The list and map switch: selected is the list.
    GameObject* sw = st::Placed("ViewSwitch", h, {1, 1}, {-st::space::margin - 110, -84}, {220, 92})->gameObject();
    // The switch is layered by creation order: the pill at the back, then the knob, then both
    // icons, and last the clickable halves.
    st::SlicedImage(sw, st::shape::pill, st::shape::pillBorder)->SetColor(st::linenDark);
    // Knob centres at -55 and 55 split the 220 wide pill in two. At -55 the 104 wide knob spans
    // -107 to -3, leaving 3 units to the pill's left end at -110.
    GameObject* knob = st::Placed("Knob", sw, {0.5f, 0.5f}, {-55, 0}, {104, 80})->gameObject();
    st::SlicedImage(knob, st::shape::pill, 40)->SetColor(st::white);
    st::Icon(st::Placed("List", sw, {0.5f, 0.5f}, {-55, 0}, {52, 52})->gameObject(), "Icon_List", st::ink);
    st::Icon(st::Placed("Map", sw, {0.5f, 0.5f}, {55, 0}, {52, 52})->gameObject(), "Icon_Map", st::ink);
    auto* state = knob->AddComponent<KToggle>();
    state->time = st::timing::standard;
    // On is the left side, the list, and off is the right side, the map. Progress 1 below
    // therefore matches the list panel, which also starts open.
    st::AddSlide(state, {55, 0}, {-55, 0}, st::EaseOutCurve());
    state->progress = 1;
    state->isOpen = true;
    auto* radio = sw->AddComponent<Kest::KUI_RadioButton>();
    radio->tButtonState = state;
    radio->OnToggle.AddPersistentListener([list](bool on) { list->toggleListView(on); }, list);
    list->radioButton = radio;
    // Each half chooses its own view, so a click on the view already shown
    // (with a mouse, where the knob is plain to see) changes nothing.
    radio->interactable = false;
    // The halves are created last and lie over the knob and the icons, so they receive the clicks.
    for (bool listHalf : {true, false}) {
        // Each half is w wide and centred w / 2 from the middle, so the two meet without
        // overlapping: with w at 100 they cover -100 to 0 and 0 to 100.
        const float w = st::layout::tapTarget;
        GameObject* half = st::Placed(listHalf ? "ListHalf" : "MapHalf", sw, {0.5f, 0.5f}, {listHalf ? -w / 2 : w / 2, 0},
                                      {w, w})
                               ->gameObject();
        half->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
        platform::Accessible::Describe(half, Tr(listHalf ? "reader.listView" : "reader.mapView"));
        half->AddComponent<ClickAction>()->onClick.AddPersistentListener(
            [radio, listHalf] {
                // Selected means the list, so equality here means this half's view is already
                // showing.
                if (radio->IsSelected() == listHalf) return;
                if (listHalf) {
                    radio->Select();
                    // The list branch invokes the current state explicitly after selecting; the
                    // map branch leaves everything to Unselect.
                    radio->InvokeCurrentState();
                } else {
                    radio->Unselect();
                }
            },
            radio);
    }
}

// The kids' trail's tab on the map's edge: the way to the collected stickers.
void BuildKidsTab(MainParts& parts) {
    TapastryListCanvas* list = parts.list;
    GameObject* fadeObject = st::Stretched("KidsTab", parts.canvas)->gameObject();
    // Keeps the tab's area below the header.
    fadeObject->GetComponent<platform::RectTransform>()->SetOffsetMax({0, -st::layout::headerHeight});
    auto* group = fadeObject->AddComponent<platform::CanvasGroup>();
    // The whole layer starts transparent. Its fade and the tab's slide are separate toggles, both
    // handed to the list to run.
    group->SetAlpha(0);
    auto* fade = fadeObject->AddComponent<KToggle>();
    fade->time = st::timing::standard;
    st::AddFade(fade);
    list->AV11SideTabFade = fade;

    // Its rounded end reaches past the screen's edge.
    const Vector2 on{st::layout::kidsTabWidth / 2 - st::layout::kidsTabShown, -150};
    // Positions count from the right edge to the tab's centre. With a width of 300 and 240 shown,
    // on is 150 - 240 = -90, putting the left end 240 inside the screen; off is 170, putting it 20
    // beyond the edge.
    const Vector2 off{st::layout::kidsTabWidth / 2 + 20, -150};
    GameObject* tab = st::Placed("Tab", fadeObject, {1, 1}, off, {st::layout::kidsTabWidth, 132})->gameObject();
    auto* slide = tab->AddComponent<KToggle>();
    slide->time = st::timing::page;
    st::AddSlide(slide, off, on, st::EaseOutCurve());
    list->AV11SideTab = slide;
    GameObject* face = st::Stretched("Face", tab)->gameObject();
    st::SlicedImage(face, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::trailAV11.colour);
    // The star and label are placed from the tab's left end, because the right end stays off
    // screen even when the tab is out.
    st::Icon(st::Placed("Star", face, {0, 0.5f}, {60, 0}, {64, 64})->gameObject(), "Icon_Star", st::white);
    st::Label(st::Placed("Label", face, {0, 0.5f}, {184, 0}, {160, 60})->gameObject(), Tr("main.stickers"),
              st::type::caption, st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleLeft);
    st::MakeButton(face)->onClick.AddPersistentListener(
        [list] {
            // The page is looked up at the moment of the tap, not captured, since the trail pages
            // are built after this tab. Without a page the tap does nothing.
            if (KidsTrailPage* kids = list->_AV11Canvas.get()) kids->ShowCollectable();
        },
        list);
    // Besides being off screen and transparent, the tab starts inactive, so it has to be activated
    // before its slide can be seen.
    tab->SetActive(false);
}

}  // namespace

void BuildMainScene(platform::Scene&) {
    // A local that is gone when this function returns. Callbacks must therefore capture the
    // objects it points to, never parts itself.
    MainParts parts;

    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    events->AddComponent<BackKey>();
    events->AddComponent<FocusKeys>();

    GameObject* registry = GameObject::Create("Registry");
    // Pref comes first because BuildMap stores the graphs in it and BuildListPanel the cards'
    // parent.
    parts.pref = registry->AddComponent<Pref>();
    // Templates are found by name, so they have to be registered before this scene is built.
    parts.pref->ListCardPref = PrefItem::Of<TapastryListCard>(platform::ObjectTemplates::Find(kListCardTemplate));
    parts.pref->tapestryPlectrumPref = PrefItem::Of<TapestryPlectrum>(platform::ObjectTemplates::Find(kPlectrumTemplate));
    parts.pref->rateBoxItemPref = PrefItem::Of<RateBox>(platform::ObjectTemplates::Find(kRateBoxTemplate));

    BuildMap(parts);
    // Set here because parts.pins exists only once BuildMap has run.
    parts.pref->tapestryPlectrumParent = parts.pins;

    GameObject* canvas = platform::CreateUIObject("MainCanvas")->gameObject();
    canvas->AddComponent<platform::Canvas>()->uiScaleMode = platform::ScaleMode::Expand;
    auto* raycaster = canvas->AddComponent<platform::GraphicRaycaster>();
    parts.canvas = canvas;
    // The list component is created before the panels it controls; each builder below fills in its
    // share of the fields.
    parts.list = canvas->AddComponent<TapastryListCanvas>();
    TapastryListCanvas* list = parts.list;
    list->_AV9Json = platform::Resources::Load<platform::TextAsset>("Trails", "AV9");
    list->_AV10Json = platform::Resources::Load<platform::TextAsset>("Trails", "AV10");
    list->_AV11Json = platform::Resources::Load<platform::TextAsset>("Trails", "AV11");
    list->AV9Colour = st::trailAV9.colour;
    list->AV10Colour = st::trailAV10.colour;
    list->AV11Colour = st::trailAV11.colour;
    list->AV9ColourDark = st::trailAV9.dark;
    list->AV10ColourDark = st::trailAV10.dark;
    list->AV11ColourDark = st::trailAV11.dark;
    list->plectrumShowDelay = st::timing::cardStep;

    // Must follow BuildMap, which provides the map handed to the orbit camera.
    BuildCamera(parts);
    parts.camera->tapestryListCanvas = list;

    // Touches on the map reach its pins unless the canvas is over them.
    auto* touch = GameObject::Create("TouchManager")->AddComponent<Kest::KTouchManagerBase>();
    // Touches are cast through the same camera that draws the map.
    touch->cam = parts.camera->Cam;
    touch->currentCanvasRaycaster = raycaster;
    // The map is built with 3D colliders, so a 2D check would have nothing of it to hit.
    touch->check2D = false;

    // Order on the shared canvas is drawing order: the list panel covers the kids' tab, and the
    // header goes over both.
    BuildKidsTab(parts);
    BuildListPanel(parts);
    // While the list covers the map there is nothing of the world to draw.
    platform::Camera* cam = parts.camera->Cam.get();
    // The list panel starts open, so the camera starts off. Its component still exists and can be
    // switched on by the callbacks below.
    cam->SetEnabled(false);
    // The camera goes off only when the panel has fully arrived, and comes on before it starts to
    // leave, so the map is there behind the panel during the slide both ways.
    list->moveSidePanel->onShow.AddPersistentListener([cam] { cam->SetEnabled(false); }, cam);
    list->moveSidePanel->onPreHide.AddPersistentListener([cam] { cam->SetEnabled(true); }, cam);
    BuildHeader(parts);
    BuildTutorials(parts);
    BuildSideMenu(parts);

    // The trail pages: drawn over the list and the map, under nothing else of this scene.
    GameObject* pages = platform::CreateUIObject("TrailPagesCanvas")->gameObject();
    auto* pagesCanvas = pages->AddComponent<platform::Canvas>();
    pagesCanvas->uiScaleMode = platform::ScaleMode::Expand;
    // A separate canvas with its own sorting order keeps the pages above the main canvas whatever
    // is added to that one later.
    pagesCanvas->sortingOrder = st::layout::pagesSortingOrder;
    // Each canvas needs a raycaster of its own for its buttons to be clickable.
    pages->AddComponent<platform::GraphicRaycaster>();
    // The pages are built before the rating box layer is created, which leaves that layer last on
    // this canvas and so on top.
    BuildTrailPages(parts, pages);
    // Rating boxes open over the trail pages.
    parts.pref->rateBoxParent = st::Stretched("RateBoxes", pages);
    parts.pref->rateBoxCanvas = pagesCanvas;
}

}  // namespace app
