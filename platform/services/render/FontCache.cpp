/*
 * Opens SDL_ttf faces on the bytes a Font holds and caches them with their metrics in one
 * process-wide map keyed by font address, pixel size, bold and italic. Face, Glyph, Metrics and
 * Kerning go through Get, which opens a face on first use; glyph metrics are then filled in one
 * character at a time. CanOpen works outside the cache, on bytes that need not belong to a Font
 * yet. Forget ends the life of a font's entries, and with them the TTF_Font pointers and glyph
 * references handed out.
 */
#include "platform/services/render/FontCache.h"

#include <SDL_ttf.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/services/render/Font.h"
#include "platform/services/render/SdlSupport.h"

namespace platform::fontcache {

namespace {

struct Entry {
    std::shared_ptr<const Font> keepAlive;  // the face bytes must outlive the TTF handle
    TTF_Font* face = nullptr;
    FaceMetrics metrics;
    std::unordered_map<char32_t, GlyphMetrics> glyphs;
};

using Key = std::tuple<const Font*, int, bool, bool>;

std::map<Key, Entry>& Cache() {
    // Never torn down: faces stay open for the life of the process.
    static auto* cache = new std::map<Key, Entry>();
    return *cache;
}

Entry* Get(const Font& font, int px, bool bold, bool italic) {
    // Clamped before the key is built, so sizes 0 and 1 share one entry, as do 1024 and 5000.
    px = px < 1 ? 1 : (px > 1024 ? 1024 : px);
    Key key{&font, px, bold, italic};
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.face ? &it->second : nullptr;
    // Inserted before anything can fail: an entry left with a null face makes later calls return
    // null without trying or logging again, until Forget removes it.
    Entry& e = cache[key];
    std::string error;
    if (!sdl::InitFonts(&error)) {
        Debug::LogError("fonts unavailable: " + error);
        return nullptr;
    }
    const auto& data = font.faceData(bold);
    if (data.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    e.face = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (!e.face) {
        Debug::LogError("cannot open font " + font.name() + ": " + TTF_GetError());
        return nullptr;
    }
    // Taken only once the face is open; the font must already be owned by a shared_ptr.
    e.keepAlive = std::static_pointer_cast<const Font>(font.shared_from_this());
    int style = TTF_STYLE_NORMAL;
    // When there is a real bold face, faceData has already chosen it, and thickening it as well
    // would embolden it twice.
    if (bold && !font.hasBoldFace()) style |= TTF_STYLE_BOLD;
    if (italic) style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(e.face, style);
    TTF_SetFontHinting(e.face, TTF_HINTING_LIGHT);
    e.metrics.ascent = TTF_FontAscent(e.face);
    e.metrics.descent = TTF_FontDescent(e.face);
    e.metrics.lineSkip = TTF_FontLineSkip(e.face);
    e.metrics.height = TTF_FontHeight(e.face);
    return &e;
}

}  // namespace

_TTF_Font* Face(const Font& font, int px, bool bold, bool italic) {
    Entry* e = Get(font, px, bold, italic);
    return e ? e->face : nullptr;
}

const GlyphMetrics& Glyph(const Font& font, int px, bool bold, bool italic, char32_t ch) {
    static const GlyphMetrics none;
    Entry* e = Get(font, px, bold, italic);
    if (!e) return none;
    auto it = e->glyphs.find(ch);
    if (it != e->glyphs.end()) return it->second;
    GlyphMetrics m;
    Uint32 c = static_cast<Uint32>(ch);
    // A space goes through even when the face does not list it, so it can still get its own
    // advance.
    if (TTF_GlyphIsProvided32(e->face, c) || ch == U' ') {
        if (TTF_GlyphMetrics32(e->face, c, &m.minX, &m.maxX, &m.minY, &m.maxY, &m.advance) == 0) m.present = true;
    }
    if (!m.present) {
        // Characters the face lacks take the width of a question mark.
        TTF_GlyphMetrics32(e->face, '?', &m.minX, &m.maxX, &m.minY, &m.maxY, &m.advance);
    }
    // References into an unordered_map survive rehashing, so earlier results stay valid as glyphs
    // are added.
    return e->glyphs.emplace(ch, m).first->second;
}

FaceMetrics Metrics(const Font& font, int px, bool bold, bool italic) {
    Entry* e = Get(font, px, bold, italic);
    return e ? e->metrics : FaceMetrics{};
}

int Kerning(const Font& font, int px, bool bold, bool italic, char32_t a, char32_t b) {
    Entry* e = Get(font, px, bold, italic);
    if (!e) return 0;
    return TTF_GetFontKerningSizeGlyphs32(e->face, static_cast<Uint32>(a), static_cast<Uint32>(b));
}

bool CanOpen(const std::vector<uint8_t>& data, std::string* error) {
    if (!sdl::InitFonts(error)) return false;
    if (data.empty() || data.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "no font data";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    // The 1 makes SDL_ttf close rw itself, also when opening fails.
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, 16) : nullptr;
    if (!face) {
        if (error) *error = TTF_GetError();
        return false;
    }
    // A face whose tables are broken may open and still give no metrics.
    const bool usable = TTF_FontHeight(face) > 0 && TTF_FontLineSkip(face) > 0;
    TTF_CloseFont(face);
    if (!usable && error) *error = "the face has no usable line height";
    return usable;
}

void Forget(const Font& font) {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (std::get<0>(it->first) != &font) {
            ++it;
            continue;
        }
        // Closed before the erase, which drops keepAlive and may free the bytes the face reads.
        if (it->second.face) TTF_CloseFont(it->second.face);
        it = cache.erase(it);
    }
}

}  // namespace platform::fontcache
