#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/services/render/Texture.h"
#include "platform/services/render/TextAnchor.h"

namespace platform {

class Font;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
enum class TextOverflow {
    Overflow = 0,  // lines beyond the rectangle are drawn anyway
    Truncate = 1,  // lines that do not fit are dropped
    Ellipsis = 2,  // as truncate, and the last line kept ends in "…"
};

struct TextSettings {
    const Font* font = nullptr;
    float fontSize = 36.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    // Multiplier of the font's line height.
    float lineSpacing = 1.0f;
    // Reads <b>, <i>, <color=#RRGGBB[AA]> (or a colour name), <size=N>, <br>
    // and <noparse>...</noparse> (text between them is never read as tags).
    bool richText = true;
    // -1 shows every character.
    int maxVisibleCharacters = -1;
    bool operator==(const TextSettings&) const = default;
};

// One character placed in the text's box. Coordinates have their origin at the
// top-left of the box, x right, y down; (x, baseline) is the pen position.
// Every character has an entry (spaces, and a newline at the end of its line)
// so that positions can be found by character index; only visible ones are drawn.
struct PlacedGlyph {
    char32_t ch = 0;
    float x = 0;
    float baseline = 0;
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;  // from a <color> tag; otherwise the label's colour
    Color32 color{};
    float advance = 0;
    bool hidden = false;  // beyond maxVisibleCharacters
};

struct TextLine {
    float top = 0;
    float height = 0;
    float width = 0;  // without trailing spaces
    float offsetX = 0;  // from the alignment
    int firstGlyph = 0;
    int glyphCount = 0;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // all kept lines
    bool truncated = false;
};

// A parsed run of text with one style.
struct TextRun {
    std::u32string text;
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;
    Color32 color{};
    bool lineBreakAfter = false;
};

struct TextLayout {
    // Splits rich text into runs; unknown or malformed tags stay as text.
    static std::vector<TextRun> Parse(std::string_view text, const TextSettings& settings);
    // Wraps text so that a rich-text label shows it exactly as it is.
    static std::string EscapeRichText(std::string_view text);
    // Places the text in a box of this size (width limits wrapping when
    // wordWrap is set; height limits the lines for truncate and ellipsis), and
    // aligns each line horizontally. Vertical alignment is left to the caller.
    static TextLayoutResult Layout(std::string_view text, const TextSettings& settings, float width, float height);
    // Width of the widest line without wrapping, and the height when wrapped at
    // `width` (or unwrapped when width is infinite or wrapping is off).
    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    static float PreferredHeight(std::string_view text, const TextSettings& settings, float width);
};

}  // namespace platform
