/*
 * Holds the current look in shared variables and assembles UI objects from it. UseHighContrast and
 * UseTextSize overwrite those variables, and the building blocks copy values out as they run, so
 * both belong before a scene is built; objects already made keep their old colours and sizes.
 * Rectangles come first, then images and labels on them, then toggles whose fade, slide and scale
 * modules animate the same object. Modules describe only the two ends of a transition, so the
 * helpers that start hidden also set the hidden state by hand.
 */
#include "app/scenes/SceneStyle.h"

#include "app/state/UIStrings.h"
#include "platform/scene/ui/Accessible.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/ui/KUI_Button.h"

namespace app::scene_style {

using platform::AnimationCurve;
using platform::Keyframe;

// Undoes the sRGB curve of each channel, weighs the three into a luminance and compares the two.
// The order of the arguments does not matter and alpha is ignored. The added 0.05 keeps black from
// dividing by zero: white on black gives 1.05 / 0.05 = 21.
float ContrastRatio(platform::Color a, platform::Color b) {
    auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    auto lum = [&](platform::Color c) { return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b); };
    const float la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Uses the palette in force at the call. White on the standard weld reaches only about 1.95, so
// that fill gets ink.
platform::Color TextOn(platform::Color fill) { return ContrastRatio(white, fill) >= 4.5f ? white : ink; }

const TrailLook& Trail(int index) {
    // The remainder of a negative number is negative in C++, hence the added 3: -1 becomes 2 and
    // picks trailAV11, while 4 becomes 1 and picks trailAV10.
    switch (((index % 3) + 3) % 3) {
        case 1: return trailAV10;
        case 2: return trailAV11;
        default: return trailAV9;
    }
}

namespace {
// Starts false to agree with the colours in the header, which start from the standard palette.
bool g_highContrast = false;
}  // namespace

// Copies field by field, so a colour added to Palette needs its own line here or it stays at its
// first value. The trails' colours are constants and do not change with the palette.
void UseHighContrast(bool on) {
    g_highContrast = on;
    const Palette& p = on ? kHighContrastPalette : kStandardPalette;
    linen = p.linen;
    linenDark = p.linenDark;
    indigo = p.indigo;
    madder = p.madder;
    woad = p.woad;
    weld = p.weld;
    ink = p.ink;
    white = p.white;
    inkSoft = p.inkSoft;
    hairline = p.hairline;
    shadow = p.shadow;
    scrim = p.scrim;
    gallery = p.gallery;
    galleryWeave = p.galleryWeave;
}

bool HighContrast() { return g_highContrast; }

namespace {
int g_textSize = 0;
}  // namespace

void UseTextSize(int step) {
    // Keeps the stored step inside kTextScales, which lets TextScale index the table without a
    // check.
    g_textSize = step >= 0 && step < kTextSizeSteps ? step : 0;
    const float k = kTextScales[g_textSize];
    // Each size is scaled from its normal value, not from the current one, so repeated calls do
    // not compound: step 2 gives body 38 * 1.3 = 49.4 however often it is set. These numbers must
    // match the starting sizes in the header.
    type::display = 84 * k;
    type::title = 60 * k;
    type::heading = 46 * k;
    type::body = 38 * k;
    type::caption = 30 * k;
    type::overline = 26 * k;
}

int TextSizeStep() { return g_textSize; }

float TextScale() { return kTextScales[g_textSize]; }

// The match is exact, including case. The -1 for an unknown name can go straight to UseTextSize,
// which turns it into the normal size.
int TextSizeFromName(std::string_view name) {
    for (int i = 0; i < kTextSizeSteps; ++i)
        if (name == kTextSizeNames[i]) return i;
    return -1;
}

AnimationCurve PopCurve() {
    // Rises past 1 at two thirds of the way, then settles back.
    return AnimationCurve({{0, 0, 0, 3.2f}, {0.62f, 1.08f, 0.4f, 0.4f}, {1, 1, 0, 0}});
}

// A key is its time, its value, then the slopes into and out of it: leaving at 2.4 makes the quick
// start, arriving at 0 the soft stop.
AnimationCurve EaseOutCurve() { return AnimationCurve({{0, 0, 0, 2.4f}, {1, 1, 0, 0}}); }

AnimationCurve LinearCurve() { return AnimationCurve::Linear(0, 0, 1, 1); }

AnimationCurve PeakCurve() { return AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

platform::RectTransform* Stretched(std::string_view name, platform::GameObject* parent) {
    platform::RectTransform* rt = platform::CreateUIObject(std::string(name), parent);
    rt->StretchToParent();
    return rt;
}

platform::RectTransform* Placed(std::string_view name, platform::GameObject* parent, platform::Vector2 anchor,
                                platform::Vector2 position, platform::Vector2 size) {
    platform::RectTransform* rt = platform::CreateUIObject(std::string(name), parent);
    // With both anchors on one point, the size delta is the rectangle's real size and the position
    // is an offset from that point.
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

platform::Image* UIImage(platform::GameObject* g, std::string_view sprite) {
    auto* img = g->AddComponent<platform::Image>();
    if (!sprite.empty()) img->SetSprite(platform::Resources::Load<platform::Sprite>("UI", sprite));
    return img;
}

platform::Image* SlicedImage(platform::GameObject* g, std::string_view sprite, float border) {
    auto* img = g->AddComponent<platform::Image>();
    auto tex = platform::Resources::Load<platform::Texture2D>("UI", sprite);
    // Without the texture the plain image is still returned, so callers can tint it without a null
    // check.
    if (!tex) return img;
    img->SetSprite(platform::Sprite::Create(tex, platform::Rect(0, 0, float(tex->width()), float(tex->height())),
                                            {0.5f, 0.5f}, 100.0f, {border, border, border, border},
                                            std::string(sprite)));
    img->SetType(platform::Image::Type::Sliced);
    return img;
}

platform::Image* ThinPill(platform::GameObject* g, float height, platform::Color colour) {
    platform::Image* img = SlicedImage(g, shape::pill, shape::pillBorder);
    // Shrinks the border to half the height so the ends stay round: at 12 pixels high the
    // multiplier is 48 / 6 = 8, and the 48-pixel border draws as 6.
    img->SetPixelsPerUnitMultiplier(shape::pillBorder / (height / 2));
    img->SetColor(colour);
    img->raycastTarget = false;
    return img;
}

platform::Image* Icon(platform::GameObject* g, std::string_view sprite, platform::Color colour) {
    platform::Image* img = UIImage(g, sprite);
    img->preserveAspect = true;
    img->raycastTarget = false;
    img->SetColor(colour);
    return img;
}

platform::RichTextLabel* Label(platform::GameObject* g, std::string text, float size, platform::Color colour,
                               platform::FontStyle style, platform::TextAnchor alignment) {
    auto* label = g->AddComponent<platform::RichTextLabel>();
    label->SetText(std::move(text));
    label->SetFontSize(size);
    label->SetColor(colour);
    label->fontStyle = style;
    label->alignment = alignment;
    label->lineSpacing = 1.12f;
    label->raycastTarget = false;
    return label;
}

Kest::KUI_TButton* MakeButton(platform::GameObject* g) {
    auto* button = g->AddComponent<Kest::KUI_TButton>();
    auto* press = g->AddComponent<KToggle>();
    press->time = timing::quick;
    // The toggle's off state is the button at rest and its on state the dip. It drives the scale
    // of the object itself, so another scale toggle such as Pop belongs on a parent or child.
    AddScale(press, {1, 1, 1}, {0.95f, 0.95f, 1}, EaseOutCurve());
    button->tOnPress = press;
    return button;
}

Kest::KUI_TButton* PillButton(platform::GameObject* g, std::string text, platform::Color fill,
                              platform::Color textColour) {
    // This invisible image takes the touches for the whole rectangle; the blocks, the face and the
    // label all let them through.
    g->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    // Plain blocks of the colour under the shape's seams, in the shape of a
    // plus that stops short of the round corners: the slices of a stretched
    // shape can part by a pixel where they meet.
    const float r = shape::roundedBorder - 2;
    // The inset is 30, two pixels less than the border, so the blocks reach just under the seams.
    // On a 400 by 120 button the horizontal block is 400 by 60 and the vertical one 340 by 120.
    for (int vertical = 0; vertical < 2; ++vertical) {
        platform::RectTransform* backing = Stretched(vertical ? "BackingV" : "BackingH", g);
        backing->SetOffsetMin(vertical ? platform::Vector2{r, 0} : platform::Vector2{0, r});
        backing->SetOffsetMax(vertical ? platform::Vector2{-r, 0} : platform::Vector2{0, -r});
        auto* block = backing->gameObject()->AddComponent<platform::Image>();
        block->SetColor(fill);
        block->raycastTarget = false;
    }
    // The rounded shape has a middle to stretch; the pill's is a single row.
    auto* face = SlicedImage(Stretched("Face", g)->gameObject(), shape::rounded, shape::roundedBorder);
    face->SetColor(fill);
    face->raycastTarget = false;
    // Must come before the label, which moves the text away.
    platform::Accessible::Describe(g, text);
    Label(Stretched("Label", g)->gameObject(), std::move(text), type::heading, textColour, platform::FontStyle::Bold,
          platform::TextAnchor::MiddleCenter);
    return MakeButton(g);
}

std::string IconLabel(std::string_view icon, std::string_view name) {
    static const struct {
        const char* icon;
        const char* label;
    } kLabels[] = {{"Icon_Back", "icon.back"},         {"Icon_Close", "icon.close"},
                   {"Icon_Enlarge", "icon.enlarge"}, {"Icon_Menu", "icon.menu"},
                   {"Icon_Play", "icon.play"}, {"Icon_Pause", "icon.pause"},
                   {"Icon_Selfie", "icon.selfie"}, {"Icon_Camera", "icon.camera"},
                   {"Icon_Share", "icon.share"},        {"Icon_Save", "icon.save"},
                   {"Icon_ArrowLeft", "icon.stickerList"}, {"Icon_Info", "icon.info"}};
    // An icon button whose icon has no row here is announced by its object's name, so a new icon
    // needs a row and a string.
    for (const auto& l : kLabels)
        if (icon == l.icon) return Tr(l.label);
    return std::string(name);
}

Kest::KUI_TButton* IconButton(platform::GameObject* g, std::string_view icon, platform::Color fill,
                              platform::Color iconColour) {
    UIImage(g, "Shape_Circle")->SetColor(fill);
    platform::RectTransform* rt = g->GetComponent<platform::RectTransform>();
    // The size is read once, so set it before calling. A stretched rectangle's size delta is not
    // its real size and would give a wrong icon; a 96-pixel button gets one of about 54.
    const platform::Vector2 size = rt ? rt->sizeDelta() : platform::Vector2{96, 96};
    Icon(Placed("Icon", g, {0.5f, 0.5f}, {0, 0}, {size.x * 0.56f, size.y * 0.56f})->gameObject(), icon, iconColour);
    platform::Accessible::Describe(g, IconLabel(icon, g->name()));
    return MakeButton(g);
}

namespace {
// Off the screen entirely: where blocking layers wait while hidden.
constexpr platform::Vector2 kAway{0, layout::standAside};
}  // namespace

KToggle* NewToggle(platform::GameObject* g, float time) {
    auto* t = g->AddComponent<KToggle>();
    t->time = time;
    return t;
}

KToggle* Blocker(platform::GameObject* g) {
    g->AddComponent<platform::Image>()->SetColor(platform::Color::clear());
    // No transition time: the layer has no picture to animate and should block at once.
    auto* move = NewToggle(g, 0);
    AddSlide(move, kAway, {0, 0}, LinearCurve());
    g->GetComponent<platform::RectTransform>()->SetAnchoredPosition(kAway);
    return move;
}

KToggle* Dim(platform::GameObject* g, platform::Color colour) {
    auto* img = g->AddComponent<platform::Image>();
    img->SetColor(colour);
    img->raycastTarget = false;
    // Added before AddFade, which then finds this group and reuses it.
    auto* group = g->AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    auto* fade = NewToggle(g, timing::standard);
    AddFade(fade);
    return fade;
}

KToggle* Pop(platform::GameObject* g) {
    // The starting alpha and scale repeat the off ends of the modules below; if they differed, the
    // panel would jump when first shown.
    g->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    g->transform()->SetLocalScale({0.92f, 0.92f, 1});
    auto* t = NewToggle(g, timing::standard);
    AddFade(t);
    AddScale(t, {0.92f, 0.92f, 1}, {1, 1, 1}, PopCurve());
    return t;
}

platform::GameObject* Card(const char* name, platform::GameObject* parent, platform::Vector2 size) {
    platform::GameObject* card = Placed(name, parent, {0.5f, 0.5f}, {0, 0}, size)->gameObject();
    platform::RectTransform* shadowRect = Stretched("Shadow", card);
    // The shadow reaches 28 pixels past each side, 40 below and 20 above, so it seems to fall
    // downwards: a 600 by 400 card gets one of 656 by 460. It is made before the face to lie
    // behind it.
    shadowRect->SetOffsetMin({-28, -40});
    shadowRect->SetOffsetMax({28, 20});
    SlicedImage(shadowRect->gameObject(), shape::cardShadow, shape::cardShadowBorder)->SetColor(shadow);
    auto* face = SlicedImage(Stretched("Face", card)->gameObject(), shape::panel, shape::panelBorder);
    face->SetColor(white);
    return card;
}

platform::GameObject* Column(platform::GameObject* card, float inset, float bottom) {
    platform::RectTransform* rt = Stretched("Column", card);
    rt->SetOffsetMin({inset, bottom});
    rt->SetOffsetMax({-inset, -inset});
    auto* column = rt->gameObject()->AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = space::s;
    column->childForceExpandHeight = false;
    column->childAlignment = platform::TextAnchor::UpperCenter;
    // A card of fixed height grows with its column when larger type needs the room.
    auto* cardRect = card->GetComponent<platform::RectTransform>();
    // Equal vertical anchors mean the size delta is a real height that can serve as the minimum. A
    // card stretched over its parent is left alone, and with a second column the first keeps
    // driving the height. With inset 40 and bottom 120, a column of 500 asks for 660.
    if (cardRect && cardRect->anchorMin().y == cardRect->anchorMax().y && !card->GetComponent<platform::HeightFrom>()) {
        auto* grow = card->AddComponent<platform::HeightFrom>();
        grow->source = column;
        grow->around = inset + bottom;
        grow->minHeightValue = cardRect->sizeDelta().y;
        card->AddComponent<platform::ContentSizeFitter>()->verticalFit = platform::ContentSizeFitter::FitMode::PreferredSize;
    }
    return rt->gameObject();
}

platform::RichTextLabel* Line(platform::GameObject* column, const char* name, std::string text, float size,
                              platform::Color colour, platform::FontStyle style, platform::TextAnchor align) {
    return Label(platform::CreateUIObject(name, column)->gameObject(), std::move(text), size, colour, style, align);
}

void Spacer(platform::GameObject* column, float height) {
    auto* e = platform::CreateUIObject("Space", column)->gameObject()->AddComponent<platform::LayoutElement>();
    // The minimum equals the preferred height so that a crowded column cannot squeeze the gap
    // away.
    e->preferredHeightValue = e->minHeightValue = height;
}

// Leaves the current alpha as it is; a caller that starts hidden sets it to 0 itself.
void AddFade(KToggle* toggle) {
    platform::GameObject* g = toggle->gameObject();
    auto* group = g->GetComponent<platform::CanvasGroup>();
    if (!group) group = g->AddComponent<platform::CanvasGroup>();
    auto* fade = toggle->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    fade->cgSrc = group;
    fade->canvasGroupOff = 0;
    fade->canvasGroupOn = 1;
    fade->curve = EaseOutCurve();
}

void HeaderShade(platform::GameObject* h) {
    platform::RectTransform* shade = platform::CreateUIObject("Shade", h);
    shade->SetAnchors({0, 0}, {1, 0});
    shade->SetPivot({0.5f, 1});
    shade->SetSizeDelta({0, 28});
    // Flipping happens about the pivot, the top edge. Placed 28 below the header's bottom, the
    // strip would hang from -28 to -56; flipped, it fills the gap from -28 up to 0, with its
    // gradient upside down.
    shade->SetLocalScale({1, -1, 1});
    shade->SetAnchoredPosition({0, -28});
    // Icon keeps the picture's proportions; here it has to stretch across the full width.
    Icon(shade->gameObject(), "Shape_Gradient", hairline)->preserveAspect = false;
}

KToggle* FadeToggle(platform::GameObject* g, float time) {
    g->AddComponent<platform::CanvasGroup>()->SetAlpha(0);
    KToggle* t = NewToggle(g, time);
    AddFade(t);
    return t;
}

// Adds only the move, so the toggle needs its fade separately. Shown at (0, -40), the object waits
// at (0, 9560).
void StandAsideWhenHidden(KToggle* toggle, platform::Vector2 shownAt) {
    const platform::Vector2 away = kAway;
    AnimationCurve jump;
    jump.AddKey(0, 0);
    // The whole move happens in the first hundredth of the transition, about 3 ms of 0.32 s. Run
    // backwards, it stays in place until the fade is nearly over.
    jump.AddKey(0.01f, 1);
    jump.AddKey(1, 1);
    AddSlide(toggle, shownAt + away, shownAt, jump);
    toggle->gameObject()->GetComponent<platform::RectTransform>()->SetAnchoredPosition(shownAt + away);
}

void AddSlide(KToggle* toggle, platform::Vector2 off, platform::Vector2 on, AnimationCurve curve) {
    auto* move = toggle->AddModule(std::make_unique<TM_RcT_Move>());
    // The rectangle is looked up now, so the object must already be a UI object. The slide does
    // not place it at either end; callers that start hidden do that themselves.
    move->rtrSrc = toggle->gameObject()->GetComponent<platform::RectTransform>();
    move->moveOff = {off.x, off.y, 0};
    move->moveOn = {on.x, on.y, 0};
    move->curve = std::move(curve);
}

void AddScale(KToggle* toggle, platform::Vector3 off, platform::Vector3 on, AnimationCurve curve) {
    auto* scale = toggle->AddModule(std::make_unique<TM_TR_Scale>());
    // Works on the plain transform, so the object need not have a rectangle.
    scale->tRSrc = toggle->gameObject()->transform();
    scale->scaleOff = off;
    scale->scaleOn = on;
    scale->curve = std::move(curve);
}

}  // namespace app::scene_style
