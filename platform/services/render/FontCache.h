#pragma once

// Internal: SDL_ttf faces per font, size and style, with cached glyph metrics.
// Shared by the text layout (metrics) and the renderer's glyph atlas (bitmaps).

#include <cstdint>
#include <string>
#include <vector>

struct _TTF_Font;

namespace platform {

class Font;

struct GlyphMetrics {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    bool present = false;
};

struct FaceMetrics {
    int ascent = 0, descent = 0, lineSkip = 0, height = 0;
};

namespace fontcache {

// px is the pixel size; bold and italic choose the face and the synthesised styles.
_TTF_Font* Face(const Font& font, int px, bool bold, bool italic);
const GlyphMetrics& Glyph(const Font& font, int px, bool bold, bool italic, char32_t ch);
FaceMetrics Metrics(const Font& font, int px, bool bold, bool italic);
int Kerning(const Font& font, int px, bool bold, bool italic, char32_t a, char32_t b);
// Whether the font library opens these bytes as a face; why not otherwise.
bool CanOpen(const std::vector<uint8_t>& data, std::string* error);
// Closes the faces held for `font` (they keep it alive until then).
void Forget(const Font& font);

}  // namespace fontcache
}  // namespace platform
