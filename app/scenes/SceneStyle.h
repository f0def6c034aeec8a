#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Color.h"
#include "platform/core/Vector.h"
#include "platform/services/render/TextLayout.h"
#include "platform/services/render/TextAnchor.h"

namespace platform {
class Image;
class RectTransform;
class GameObject;
class RichTextLabel;
}  // namespace platform

class KToggle;

namespace Kest {
class KUI_TButton;
}

// The guide's look, decided once: every scene builder takes its colours, type
// sizes, corner shapes, spacing and timings from here. Sizes are pixels of the
// 1080 x 1920 portrait reference screen.
namespace app::scene_style {

constexpr platform::Color Hex(uint32_t rgb, float alpha = 1.0f) {
    return platform::Color::FromBytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(alpha * 255.0f + 0.5f));
}

// ---- colours: the exhibition's palette (content/UI/Palette.json), or its
// high-contrast form (UseHighContrast) when the visitor asks for it. Screens
// read these as they are built, so a change takes effect as a scene is built.
struct Palette {
    platform::Color linen, linenDark, indigo, madder, woad, weld, ink, white;
    // Derived tones, kept few: text on linen, quiet text, the dimmed backgrounds.
    platform::Color inkSoft, hairline, shadow, scrim;
    // Around the tapestry on the map: the gallery's dark walls; and the linen of the map's table.
    platform::Color gallery, galleryWeave;
};
inline constexpr Palette kStandardPalette{Hex(0xE9DEC4), Hex(0xD6C7A4), Hex(0x282E60), Hex(0xA02D26),
                                          Hex(0x406CA4), Hex(0xE0B438), Hex(0x1E2038), Hex(0xFFFFFF),
                                          Hex(0x1E2038, 0.80f), Hex(0x1E2038, 0.12f), Hex(0x1E2038, 0.22f),
                                          Hex(0x1E2038, 0.62f), Hex(0x262A42), Hex(0x3E4363)};
// Light grounds lighter, dark ones darker, quiet text no longer quiet.
inline constexpr Palette kHighContrastPalette{Hex(0xFBF7EE), Hex(0xE9DEC4), Hex(0x12163A), Hex(0x861E18),
                                              Hex(0x204A80), Hex(0xF0C440), Hex(0x000000), Hex(0xFFFFFF),
                                              Hex(0x000000, 0.92f), Hex(0x000000, 0.45f), Hex(0x000000, 0.30f),
                                              Hex(0x000000, 0.80f), Hex(0x0E1020), Hex(0x262A42)};

inline platform::Color linen = kStandardPalette.linen;
inline platform::Color linenDark = kStandardPalette.linenDark;
inline platform::Color indigo = kStandardPalette.indigo;
inline platform::Color madder = kStandardPalette.madder;
inline platform::Color woad = kStandardPalette.woad;
inline platform::Color weld = kStandardPalette.weld;
inline platform::Color ink = kStandardPalette.ink;
inline platform::Color white = kStandardPalette.white;
inline platform::Color inkSoft = kStandardPalette.inkSoft;
inline platform::Color hairline = kStandardPalette.hairline;
inline platform::Color shadow = kStandardPalette.shadow;
inline platform::Color scrim = kStandardPalette.scrim;
inline platform::Color gallery = kStandardPalette.gallery;
inline platform::Color galleryWeave = kStandardPalette.galleryWeave;
// Puts one palette or the other into the colours above.
void UseHighContrast(bool on);
bool HighContrast();

// Each trail's colour (cards, pins), its dark colour (pin rings), its pressed
// colour, and the colour its words take on linen (the colour darkened just
// enough to read at 4.5:1 on the pages' darker woven linen).
struct TrailLook {
    platform::Color colour;
    platform::Color dark;
    platform::Color on;
    const char* icon;  // in the content's UI folder
    platform::Color text;
};
inline constexpr TrailLook trailAV9{Hex(0x406CA4), Hex(0x24406C), Hex(0x7FA6D8), "TrailIcon_AV9", Hex(0x284568)};
inline constexpr TrailLook trailAV10{Hex(0xAA3028), Hex(0x6E1C16), Hex(0xD4685E), "TrailIcon_AV10", Hex(0x7D231D)};
inline constexpr TrailLook trailAV11{Hex(0xE0B438), Hex(0x8E6C14), Hex(0xF2D27A), "TrailIcon_AV11", Hex(0x55400B)};
// 0 audio, 1 panel, 2 kids'; other values wrap as the trail list does.
const TrailLook& Trail(int index);
// Words on a fill: white where it reads at 4.5:1 or better, else ink (the kids' yellow).
platform::Color TextOn(platform::Color fill);
// How much lighter the lighter of two opaque colours is (1 to 21).
float ContrastRatio(platform::Color a, platform::Color b);

// ---- text size: the visitor's setting (corner menu, or --text-size). Every
// type size below is its normal size times the step's scale; screens read them
// as they are built, so a change takes effect as a scene is built.
inline constexpr int kTextSizeSteps = 3;
inline constexpr float kTextScales[kTextSizeSteps] = {1.0f, 1.15f, 1.3f};
// What the visitor reads for each step, and the flag's values: "normal", "large", "largest".
inline constexpr const char* kTextSizeNames[kTextSizeSteps] = {"normal", "large", "largest"};
// Steps outside 0-2 count as normal.
void UseTextSize(int step);
int TextSizeStep();
float TextScale();
// The step a name stands for, or -1.
int TextSizeFromName(std::string_view name);

// ---- type scale (at the normal size; UseTextSize scales them)
namespace type {
inline float display = 84;   // splash and page titles
inline float title = 60;     // screen titles, trail names
inline float heading = 46;   // card titles, tutorial headings
inline float body = 38;      // running text
inline float caption = 30;   // panel numbers, buttons' small labels
inline float overline = 26;  // the small capitals above a title
}  // namespace type

// ---- spacing: multiples of an 8-pixel grid
namespace space {
inline constexpr float unit = 8;
inline constexpr float xs = 12;
inline constexpr float s = 24;
inline constexpr float m = 40;
inline constexpr float l = 64;
inline constexpr float xl = 104;
inline constexpr float margin = 56;  // screen edges
}  // namespace space

// ---- corner shapes: the content's sliced shapes and their unstretched borders
namespace shape {
inline constexpr const char* pill = "Shape_Button";  // for shapes up to its own 96 pixels high
inline constexpr float pillBorder = 48;
inline constexpr const char* rounded = "Shape_ButtonRounded";
inline constexpr float roundedBorder = 32;
inline constexpr const char* card = "Shape_Card";
inline constexpr float cardBorder = 40;
inline constexpr const char* cardShadow = "Shape_CardShadow";
inline constexpr float cardShadowBorder = 64;
inline constexpr const char* panel = "Shape_Panel";
inline constexpr float panelBorder = 64;
}  // namespace shape

// ---- timings, seconds
namespace timing {
inline constexpr float quick = 0.18f;    // highlights, presses
inline constexpr float standard = 0.32f; // cards, prompts, fades
inline constexpr float page = 0.45f;     // panels sliding in
inline constexpr float cardStep = 0.05f; // between successive cards and pins
}  // namespace timing

// ---- the main scene's frame
namespace layout {
inline constexpr float headerHeight = 500;    // carousel and switch, above the map and the list
inline constexpr float carouselCentre = 252;  // from the top
inline constexpr float carouselCard = 216;    // the emblem in the middle
inline constexpr float carouselSpan = 700;    // a card's travel from the middle to either end
inline constexpr float trailNameCentre = 418;
inline constexpr float listBottom = 160;      // room below the last card
inline constexpr float kidsTabWidth = 320;    // the kids' trail's tab on the map's edge
inline constexpr float kidsTabShown = 264;    // of which this much is on the screen
// How far a page waits below the screen: a phone taller than the reference
// shows more of the canvas, so one reference height left the page's top in view.
inline constexpr float belowScreen = 2 * 1920;
// How far a blocking layer stands aside while hidden: above the screen even
// inside such a page.
inline constexpr float standAside = 2 * belowScreen + 1920;
// The least a control's hit area measures: 44 CSS pixels on a phone 360 wide.
inline constexpr float tapTarget = 132;
inline constexpr int pagesSortingOrder = 10;  // the trail pages' canvas, over the list
// A mouse wheel notch scrolls a list by about three lines of running text.
inline constexpr float wheelStep = 3 * 1.25f * 38;
}  // namespace layout

// ---- the tapestry map: world units are 100 map pixels (a panel is 4.8 wide)
namespace map {
inline constexpr float fieldOfView = 50;
// The part of the screen below the header.
inline constexpr float viewHeight = (1920 - layout::headerHeight) / 1920;
inline constexpr platform::Vector2 zoomMinMax{8, 30};  // about one panel across, and four
inline constexpr platform::Vector2 pitchMinMax{40, 70};
// Pan speeds that keep the strip under the finger at the nearest and farthest zoom.
inline constexpr platform::Vector2 panSpeed{0.45f, 1.6f};
inline constexpr float zoomSpeed = 0.07f;  // distance per pixel of pinch
inline constexpr float rotationSpeed = 1;
inline constexpr float glideTime = 0.2f;
inline constexpr platform::Vector2 clipPlanes{0.5f, 200};
inline constexpr float originFromLeft = 9.6f;
inline constexpr float tableMargin = 24;         // the table beyond the strip
inline constexpr float tablePixelsPerUnit = 20;  // the weave's scale
// Panel numbers show when the camera comes closer than this.
inline constexpr float panelNumberZoom = 15;
}  // namespace map

// ---- curves
// Eases out with a small overshoot: things that pop into place.
platform::AnimationCurve PopCurve();
// Starts fast, settles softly: slides and fades.
platform::AnimationCurve EaseOutCurve();
platform::AnimationCurve LinearCurve();
// 0 at both ends, 1 in the middle: a carousel card's emphasis as it crosses the centre.
platform::AnimationCurve PeakCurve();

// ---- building blocks
// A UI child stretched over its parent.
platform::RectTransform* Stretched(std::string_view name, platform::GameObject* parent);
// A UI child anchored at one point of its parent (pivot at its centre).
platform::RectTransform* Placed(std::string_view name, platform::GameObject* parent, platform::Vector2 anchor,
                                platform::Vector2 position, platform::Vector2 size);
// An image of a sprite from the content's UI folder; without the picture, a plain rectangle.
platform::Image* UIImage(platform::GameObject* g, std::string_view sprite);
// The same drawn nine-sliced, its unstretched border `border` pixels on every side.
platform::Image* SlicedImage(platform::GameObject* g, std::string_view sprite, float border);
// A pill for lines thinner than the pill shape itself (`height` pixels high,
// fully rounded), tinted, taking no pointer.
platform::Image* ThinPill(platform::GameObject* g, float height, platform::Color colour);
// A tinted icon or shape that takes no pointer.
platform::Image* Icon(platform::GameObject* g, std::string_view sprite, platform::Color colour);
// A label in the guide's type; it takes no pointer.
platform::RichTextLabel* Label(platform::GameObject* g, std::string text, float size, platform::Color colour,
                               platform::FontStyle style = platform::FontStyle::Normal,
                               platform::TextAnchor alignment = platform::TextAnchor::UpperLeft);

// A soft shade below a header, falling onto what lies under it.
void HeaderShade(platform::GameObject* header);

// ---- controls
// A button on `g`: a press dips `g` slightly; the caller listens to onClick.
Kest::KUI_TButton* MakeButton(platform::GameObject* g);
// A rounded button with a centred label.
Kest::KUI_TButton* PillButton(platform::GameObject* g, std::string text, platform::Color fill,
                              platform::Color textColour);
// What a screen reader calls an icon's button ("Icon_Back" -> "Back"); `name` for icons without one.
std::string IconLabel(std::string_view icon, std::string_view name);
// A round button with an icon, described by IconLabel.
Kest::KUI_TButton* IconButton(platform::GameObject* g, std::string_view icon, platform::Color fill,
                              platform::Color iconColour);

// ---- screens: notices, cards and columns
// A toggle on `g` with its transition time.
KToggle* NewToggle(platform::GameObject* g, float time);
// A layer that takes every touch while it is on the screen (off the screen while hidden).
KToggle* Blocker(platform::GameObject* g);
// A darkened layer that fades in and out; it takes no touches of its own.
KToggle* Dim(platform::GameObject* g, platform::Color colour);
// A panel that fades in and settles from slightly smaller.
KToggle* Pop(platform::GameObject* g);
// A white card with its shadow, centred in its parent.
platform::GameObject* Card(const char* name, platform::GameObject* parent, platform::Vector2 size);
// A column of labels and blocks inside a card, top to bottom.
platform::GameObject* Column(platform::GameObject* card, float inset, float bottom);
// A label as the next row of a column.
platform::RichTextLabel* Line(platform::GameObject* column, const char* name, std::string text, float size,
                              platform::Color colour, platform::FontStyle style,
                              platform::TextAnchor align = platform::TextAnchor::UpperCenter);
// Empty room of `height` in a column.
void Spacer(platform::GameObject* column, float height);

// ---- transitions of a toggle on its own object
// Fades the object's canvas group (added if missing). A fade does not stop
// pointers: what must not be touched while hidden is also moved off screen or
// deactivated, as the screens do.
void AddFade(KToggle* toggle);
// Moves the object's rectangle from `off` to `on` (anchored positions).
void AddSlide(KToggle* toggle, platform::Vector2 off, platform::Vector2 on, platform::AnimationCurve curve);
// A toggle that fades its object in and out, hidden to begin with.
KToggle* FadeToggle(platform::GameObject* g, float time = timing::standard);
// A faded object still takes touches: it stands aside (off the screen), from the
// first moment of showing to the last of hiding, so it never covers unseen what is under it.
void StandAsideWhenHidden(KToggle* toggle, platform::Vector2 shownAt);
// Scales the object's transform from `off` to `on`.
void AddScale(KToggle* toggle, platform::Vector3 off, platform::Vector3 on, platform::AnimationCurve curve);

}  // namespace app::scene_style
