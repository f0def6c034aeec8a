// Font files as the guide loads them from the content folder: through the file
// reader, then laid out and measured in every style.
#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/services/render/Font.h"
#include "platform/services/render/FontCache.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string path = fuzz::ScratchDir() + "/Face.ttf";
    fuzz::Check(Files::WriteAllBytes(path, data, size), "the input is written");
    std::string error;
    auto font = Font::Load(path, &error);
    if (!font) {
        fuzz::Check(!error.empty(), "a font that does not load says why");
        fuzz::Check(error.find(path) != std::string::npos, "and names its file");
        return 0;
    }
    // A font that loads gives a face, metrics and glyphs, in every style.
    for (int style = 0; style < 4; ++style) {
        const bool bold = style & 1, italic = style & 2;
        fuzz::Check(fontcache::Face(*font, 18, bold, italic) != nullptr, "a loaded font opens");
        FaceMetrics m = fontcache::Metrics(*font, 18, bold, italic);
        fuzz::Check(m.height > 0 && m.lineSkip > 0, "a loaded font has a line height");
        for (char32_t c : {U'A', U'g', U' ', U'\u00e9', U'\u2014', U'\U0001F600', U'?'}) {
            const GlyphMetrics& g = fontcache::Glyph(*font, 18, bold, italic, c);
            fuzz::Check(g.minX <= g.maxX || !g.present, "a glyph's box is not inside out");
            (void)fontcache::Kerning(*font, 18, bold, italic, U'A', c);
        }
    }
    fontcache::Forget(*font);
    return 0;
}
