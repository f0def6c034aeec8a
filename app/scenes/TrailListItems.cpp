/*
 * Builds the two pooled items of the trail list: a card for the list and a pin for the map. Each
 * builder fills a bare root object with parts, puts the item's own component on it, and stores in
 * that component's fields the labels, sprites and toggles it will need to reach. Texts such as
 * "00" and "1" are placeholders. Clicks travel the other way, from the button or touch component
 * on the root to the item's OnPrimaryClick.
 */
#include "app/scenes/TrailListItems.h"

#include <memory>

#include "app/scenes/SceneStyle.h"
#include "app/screens/TapastryListCard.h"
#include "app/screens/TapestryPlectrum.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Sprite.h"
#include "toolkit/touch/KTouchButton.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Card geometry, reference pixels.
constexpr float kInset = 14;
// The height is the card's 248 less the 14 inset above and below, 248 - 28 = 220, so it has to
// change along with kListCardHeight or kInset.
constexpr Vector2 kPicture{300, 220};
// 14 + 300 + 36 = 350. The 300 repeats kPicture.x, so a wider picture needs both changed.
constexpr float kTextLeft = kInset + 300 + 36;
// Measured in from the card's right edge. The chevron lies 28 to 72 in, which leaves 12 between it
// and the text.
constexpr float kTextRight = 84;

// Pin geometry: Shape_Pin is 128 x 160 pixels with its point at the bottom
// centre and its round head 96 pixels above the point; 100 pixels a world unit.
constexpr float kPinPixelsPerUnit = 100;
constexpr float kPinHead = 0.96f;
constexpr float kPinScale = 1.25f;
// World canvases draw at 100 reference pixels a unit.
constexpr float kWorldCanvasScale = 0.01f;

// With both anchors equal the offsets give a fixed box, as for the dash, 350 to 526 across. With
// the anchors apart they are margins, and the box stretches with its parent.
platform::RectTransform* Anchored(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                                  Vector2 offsetMin, Vector2 offsetMax) {
    platform::RectTransform* rt = platform::CreateUIObject(name, parent);
    rt->SetAnchors(anchorMin, anchorMax);
    // The anchors go first, because the offsets are distances from them.
    rt->SetOffsetMin(offsetMin);
    rt->SetOffsetMax(offsetMax);
    return rt;
}

// Returns null when the texture is not found, and the callers pass that straight on to SetSprite.
// The sprite takes in the whole texture, so the 128 x 160 pin comes out 1.28 x 1.6 units.
std::shared_ptr<platform::Sprite> WorldSprite(const char* name, Vector2 pivot) {
    auto tex = platform::Resources::Load<platform::Texture2D>("UI", name);
    if (!tex) return nullptr;
    return platform::Sprite::Create(tex, platform::Rect(0, 0, float(tex->width()), float(tex->height())), pivot,
                                    kPinPixelsPerUnit, {}, name);
}

// A label drawn in the world, facing the way its object faces.
platform::RichTextLabel* WorldLabel(const char* name, GameObject* parent, Vector3 at, Vector2 size, std::string text,
                                    float fontSize, platform::Color colour) {
    platform::RectTransform* rt = platform::CreateUIObject(name, parent);
    rt->SetLocalPosition(at);
    rt->SetSizeDelta(size);
    // Size and font size are given in reference pixels, and this scale brings them to world units:
    // the pin's 96 x 80 label covers 0.96 x 0.8 units before the pin's own scale.
    rt->SetLocalScale({kWorldCanvasScale, kWorldCanvasScale, kWorldCanvasScale});
    auto* canvas = rt->gameObject()->AddComponent<platform::Canvas>();
    canvas->renderMode = platform::RenderMode::WorldSpace;
    return st::Label(st::Stretched("Text", rt->gameObject())->gameObject(), std::move(text), fontSize, colour,
                     platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
}

}  // namespace

// The root holds the size, the click and the card component, and what is drawn goes under Body.
// The show animation can then move the drawing without moving the card's place in the list or its
// click area.
void BuildListCard(GameObject& root) {
    auto* rt = root.AddComponent<platform::RectTransform>();
    rt->SetSizeDelta({968, kListCardHeight});
    // Taller when larger type wraps the title onto more lines.
    auto* layout = root.AddComponent<platform::HeightFrom>();
    layout->minHeightValue = kListCardHeight;
    // The title's margins, 112 above and 24 below, the same as its offsets further down; change
    // them together. At the minimum height the title has 248 - 136 = 112 pixels.
    layout->around = 112 + 24;
    auto* card = root.AddComponent<TapastryListCard>();

    // The whole card is the button; it only shows and dips.
    auto* hit = root.AddComponent<platform::Image>();
    // Transparent, there to give the button the full card to hit. The shadow, face and picture
    // turn their own raycastTarget off, so a press lands here.
    hit->SetColor(platform::Color::clear());
    Kest::KUI_TButton* button = st::MakeButton(&root);
    button->onClick.AddPersistentListener([card] { card->OnPrimaryClick(); }, card);

    GameObject* body = st::Stretched("Body", &root)->gameObject();
    auto* show = body->AddComponent<KToggle>();
    show->time = st::timing::standard;
    st::AddFade(show);
    st::AddSlide(show, {0, -36}, {0, 0}, st::EaseOutCurve());
    card->tMainShow = show;

    platform::RectTransform* shadow = st::Stretched("Shadow", body);
    // Spills 24 past each side, 30 below and 18 above, so the shadow lies a little low. It is
    // created before the face, which is then drawn over it.
    shadow->SetOffsetMin({-24, -30});
    shadow->SetOffsetMax({24, 18});
    auto* shadowImage = st::SlicedImage(shadow->gameObject(), st::shape::cardShadow, st::shape::cardShadowBorder);
    shadowImage->SetColor(st::shadow);
    shadowImage->raycastTarget = false;
    auto* face = st::SlicedImage(st::Stretched("Face", body)->gameObject(), st::shape::card, st::shape::cardBorder);
    face->SetColor(st::white);
    face->raycastTarget = false;

    // Anchored to the middle of the left edge, so a card grown taller for a long title keeps its
    // picture at the same size and centred.
    platform::RectTransform* picture =
        Anchored("Picture", body, {0, 0.5f}, {0, 0.5f}, {kInset, -kPicture.y / 2}, {kInset + kPicture.x, kPicture.y / 2});
    auto* image = picture->gameObject()->AddComponent<platform::Image>();
    image->raycastTarget = false;
    card->cardImage = image;

    // "PANEL" and the number side by side, each as wide as its words.
    platform::RectTransform* head =
        Anchored("Head", body, {0, 1}, {1, 1}, {kTextLeft, -86}, {-kTextRight - 180, -26});
    // The row ends 84 + 180 = 264 in from the right edge, clear of the visited mark, which begins
    // 250 in.
    auto* row = head->gameObject()->AddComponent<platform::HorizontalLayoutGroup>();
    row->spacing = st::space::xs;
    row->childForceExpandWidth = false;
    row->childAlignment = platform::TextAnchor::MiddleLeft;
    st::Label(platform::CreateUIObject("Overline", head->gameObject())->gameObject(), Tr("card.panel"),
              st::type::overline, st::inkSoft, platform::FontStyle::Bold, platform::TextAnchor::MiddleLeft);
    card->cardInfo = st::Label(platform::CreateUIObject("Number", head->gameObject())->gameObject(), "00",
                               st::type::caption, st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleLeft);
    GameObject* dash =
        Anchored("Dash", body, {0, 1}, {0, 1}, {kTextLeft, -96}, {kTextLeft + 176, -86})->gameObject();
    auto* dashImage = st::UIImage(dash, "Shape_Dash");
    dashImage->raycastTarget = false;
    card->dashImage = dashImage;

    GameObject* title =
        Anchored("Title", body, {0, 0}, {1, 1}, {kTextLeft, 24}, {-kTextRight, -112})->gameObject();
    card->cardTitle = st::Label(title, "", st::type::heading, st::ink, platform::FontStyle::Bold,
                                platform::TextAnchor::UpperLeft);
    // Set here because the title did not exist yet when the layout was added.
    layout->source = card->cardTitle;

    st::Icon(Anchored("Chevron", body, {1, 0.5f}, {1, 0.5f}, {-72, -22}, {-28, 22})->gameObject(), "Icon_ArrowRight",
             st::inkSoft);

    GameObject* mark = Anchored("Visited", body, {1, 1}, {1, 1}, {-250, -80}, {-28, -30})->gameObject();
    st::SlicedImage(mark, st::shape::pill, 25)->SetColor(st::ink);
    st::Icon(Anchored("Tick", mark, {0, 0.5f}, {0, 0.5f}, {14, -16}, {46, 16})->gameObject(), "Icon_Tick", st::white);
    card->visitedText = st::Label(Anchored("Text", mark, {0, 0}, {1, 1}, {52, 0}, {-12, 0})->gameObject(), Tr("card.visited"),
                                  st::type::overline, st::white, platform::FontStyle::Bold,
                                  platform::TextAnchor::MiddleLeft);
    card->visitedMark = mark;
    mark->SetActive(false);
}

// The parts nest as root, Facing, Show and then what is drawn. Turning is done to Facing and
// scaling to Show, so neither overwrites the other, and the root is left free to hold the pin's
// place.
void BuildPlectrum(GameObject& root) {
    auto* pin = root.AddComponent<TapestryPlectrum>();
    pin->AV9ColourOn = st::trailAV9.on;
    pin->AV10ColourOn = st::trailAV10.on;
    pin->AV11ColourOn = st::trailAV11.on;
    pin->numberColour = st::white;
    pin->AV11NumberColour = st::ink;

    // Turned towards the camera every frame, so the pin reads from any pitch.
    GameObject* facing = GameObject::Create("Facing", &root);
    pin->faceCamera = facing->transform();

    GameObject* shown = GameObject::Create("Show", facing);
    // Matches the toggle's hidden state: a new pin has no size until tMainShow is shown.
    shown->transform()->SetLocalScale({0, 0, 0});
    auto* show = shown->AddComponent<KToggle>();
    show->time = st::timing::standard;
    st::AddScale(show, {0, 0, 0}, {kPinScale, kPinScale, kPinScale}, st::PopCurve());
    pin->tMainShow = show;

    GameObject* body = GameObject::Create("Body", shown);
    auto* bodySprite = body->AddComponent<platform::SpriteRenderer>();
    // The pivot at the bottom centre puts the point on the pin's origin, where it stays while the
    // pin scales.
    bodySprite->SetSprite(WorldSprite("Shape_Pin", {0.5f, 0}));
    pin->plectrumImage = bodySprite;

    // A hair nearer the camera than the body, so it is drawn over it.
    GameObject* ring = GameObject::Create("Ring", shown);
    ring->transform()->SetLocalPosition({0, kPinHead, -0.02f});
    auto* ringSprite = ring->AddComponent<platform::SpriteRenderer>();
    ringSprite->SetSprite(WorldSprite("Shape_PinRing", {0.5f, 0.5f}));
    ringSprite->SetColor(st::white);
    pin->plectrumCircle = ringSprite;

    pin->plectrumText =
        WorldLabel("Label", shown, {0, kPinHead, -0.04f}, {96, 80}, "1", st::type::heading, st::white);

    // Visited: a white tick on an ink disc at the head's upper right.
    GameObject* mark = GameObject::Create("Visited", shown);
    // Depths step towards the camera: body 0, ring -0.02, label -0.04, mark -0.06. The tick's own
    // -0.02 is shrunk by the mark's 0.4 scale to -0.008, which still puts it in front of the disc.
    mark->transform()->SetLocalPosition({0.46f, kPinHead + 0.46f, -0.06f});
    mark->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
    auto* disc = mark->AddComponent<platform::SpriteRenderer>();
    disc->SetSprite(WorldSprite("Shape_Circle", {0.5f, 0.5f}));
    disc->SetColor(st::ink);
    GameObject* tick = GameObject::Create("Tick", mark);
    tick->transform()->SetLocalPosition({0, 0, -0.02f});
    tick->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
    tick->AddComponent<platform::SpriteRenderer>()->SetSprite(WorldSprite("Icon_Tick", {0.5f, 0.5f}));
    pin->visitedMark = mark;
    mark->SetActive(false);

    auto* head = GameObject::Create("Head", shown);
    // Centred 0.96 x 0.8 = 0.768 up with a radius of 0.75, the sphere reaches from about 0.02 to
    // 1.52 on a pin 1.6 tall, so nearly the whole height answers a touch and not just the head.
    head->transform()->SetLocalPosition({0, kPinHead * 0.8f, 0});
    head->AddComponent<platform::SphereCollider>()->radius = 0.75f;

    GameObject* number = GameObject::Create("PanelNumber", shown);
    // Above the pin's 1.6 units. The tag has its own toggle and can pop up by itself, but it sits
    // under Show, so a hidden pin hides it too.
    number->transform()->SetLocalPosition({0, 1.9f, -0.04f});
    auto* numberToggle = number->AddComponent<KToggle>();
    numberToggle->time = st::timing::standard;
    number->transform()->SetLocalScale({0, 0, 0});
    st::AddScale(numberToggle, {0, 0, 0}, {1, 1, 1}, st::PopCurve());
    pin->panelNumberToggle = numberToggle;
    GameObject* tag = platform::CreateUIObject("Tag", number)->gameObject();
    auto* tagRt = tag->GetComponent<platform::RectTransform>();
    tagRt->SetSizeDelta({210, 64});
    tagRt->SetLocalScale({kWorldCanvasScale, kWorldCanvasScale, kWorldCanvasScale});
    tag->AddComponent<platform::Canvas>()->renderMode = platform::RenderMode::WorldSpace;
    st::SlicedImage(tag, st::shape::pill, 32)->SetColor(st::ink);
    pin->panelNumberText = st::Label(st::Stretched("Text", tag)->gameObject(), Tr("pin.panel", {"0"}), st::type::overline,
                                     st::linen, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);

    // The pressed look: the pin takes its trail's light colour.
    auto* press = root.AddComponent<KToggle>();
    press->time = st::timing::quick;
    // No colours are given here, since one template serves the pins of all three trails; the pin
    // gets the toggle as colourButton.
    auto* colour = press->AddModule(std::make_unique<TM_SP_ColorChangeRGB>());
    colour->imgSrc = bodySprite;
    pin->colourButton = press;

    auto* touch = root.AddComponent<Kest::KTouchButton>();
    // A drag that starts on a pin pans the map; only a near-still touch opens the panel.
    touch->minMoveDistnce = 24;
    // The look follows touch and release, while the action follows the click, so a press that
    // turns into a pan can light the pin without opening it.
    touch->onTouch.AddPersistentListener([press] { press->Show(); }, press);
    touch->onTouchRelease.AddPersistentListener([press] { press->Hide(); }, press);
    touch->onClick.AddPersistentListener([pin] { pin->OnPrimaryClick(); }, pin);
}

}  // namespace app
