/*
 * Turns a string, with optional rich text tags, into placed glyphs and lines for a box. Parse
 * decodes the text and cuts it into runs of one style, BuildItems measures their characters
 * through the font cache, and Layout breaks the items into lines, places them, cuts what does not
 * fit, aligns the rest and hides characters past the visible limit. Each step works on what the
 * one before left, so their order matters. The preferred sizes come from the same Layout with
 * limits lifted.
 */
#include "platform/services/render/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/services/render/Font.h"
#include "platform/services/render/FontCache.h"

namespace platform {

namespace {

// Decodes UTF-8; each malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        // Each continuation byte adds its low six bits: C3 A9 starts as 3 and becomes (3 << 6) |
        // 0x29 = 0xE9. A sequence cut off by the end of the string fails here too.
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Overlong forms (C0 BC for '<'), surrogates and values past U+10FFFF are
        // malformed too: read leniently they would smuggle markup past an escape.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        // Only the lead byte is given up, so a good character after it is still read: E2 41 gives
        // U+FFFD, then A.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// For tags only: other than ASCII becomes '?', which matches no tag or colour name.
std::string Lower(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) out.push_back(c < 128 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?');
    return out;
}

// Compares exactly, so it relies on Lower having been applied to the tag.
std::optional<Color> NamedColor(const std::string& n) {
    static const std::pair<const char*, Color> names[] = {
        {"red", Color::red()},         {"green", Color::green()},         {"blue", Color::blue()},
        {"white", Color::white()},     {"black", Color::black()},         {"yellow", Color(1, 0.92f, 0.016f)},
        {"orange", Color(1, 0.5f, 0)}, {"purple", Color(0.63f, 0.13f, 0.94f)},
    };
    for (auto& [name, c] : names)
        if (n == name) return c;
    return std::nullopt;
}

// The tags open at one point of the text. Bold and italic count their depth; colours and sizes are
// stacks whose last entry is in force, so a closing tag brings back the enclosing value.
struct StyleState {
    int bold = 0;
    int italic = 0;
    std::vector<Color32> colors;
    std::vector<float> sizes;
};

// Applies a tag to the style; false when it is not a tag we read (it is then text).
bool ApplyTag(const std::string& tag, StyleState& st, float baseSize, bool& lineBreak) {
    std::string name = tag, value;
    if (auto eq = tag.find('='); eq != std::string::npos) {
        name = tag.substr(0, eq);
        value = tag.substr(eq + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    if (name == "b" && value.empty()) return ++st.bold, true;
    // A stray closing tag is consumed but the count stops at zero, so it cannot cancel a later
    // opening one.
    if (name == "/b") return st.bold = std::max(0, st.bold - 1), true;
    if (name == "i" && value.empty()) return ++st.italic, true;
    if (name == "/i") return st.italic = std::max(0, st.italic - 1), true;
    if ((name == "br" || name == "br/") && value.empty()) return lineBreak = true, true;
    if (name == "color") {
        std::optional<Color> c = value.rfind('#', 0) == 0 ? Color::FromHex(value) : NamedColor(value);
        if (!c) return false;
        st.colors.push_back(Color32::FromColor(*c));
        return true;
    }
    if (name == "/color") {
        if (!st.colors.empty()) st.colors.pop_back();
        return true;
    }
    if (name == "size") {
        if (value.empty()) return false;
        float current = st.sizes.empty() ? baseSize : st.sizes.back();
        char* end = nullptr;
        float v = std::strtof(value.c_str(), &end);
        if (end == value.c_str()) return false;
        std::string unit(end);
        float size;
        // Percent and em build on the base size, signed pixels on the size in force: with base 20
        // inside a size of 30, 150% gives 30, 2em gives 40 and +4 gives 34.
        if (unit == "%") size = baseSize * v / 100.0f;
        else if (unit == "em") size = baseSize * v;
        else if (unit.empty() || unit == "px") size = (value[0] == '+' || value[0] == '-') ? current + v : v;
        else return false;
        // Written as !(size > 0) so that NaN, which strtof can read from text, is refused too.
        if (!(size > 0) || !std::isfinite(size)) return false;
        st.sizes.push_back(std::min(size, 1000.0f));
        return true;
    }
    if (name == "/size") {
        if (!st.sizes.empty()) st.sizes.pop_back();
        return true;
    }
    return false;
}

// One measured character. Layout's spans cover the items without gaps, so there is one glyph per
// item until lines are cut.
struct Item {
    char32_t ch;
    float size;
    bool bold, italic, hasColor;
    Color32 color;
    float advance;
    bool newline;
};

// Glyphs are measured at whole pixel sizes, and callers scale by size / px to get the exact size
// back: 14.4 is measured at 14, so an advance of 7 becomes 7.2.
int PixelSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

std::vector<Item> BuildItems(std::string_view text, const TextSettings& s) {
    std::vector<Item> items;
    if (!s.font) return items;
    auto runs = TextLayout::Parse(text, s);
    for (const auto& run : runs) {
        int px = PixelSize(run.size);
        float k = run.size / static_cast<float>(px);
        // Starts afresh for each run and after a newline, so no kerning is applied across either.
        char32_t prev = 0;
        for (char32_t ch : run.text) {
            Item it{ch, run.size, run.bold, run.italic, run.hasColor, run.color, 0, false};
            if (ch == U'\n') {
                it.newline = true;
                prev = 0;
            } else if (ch == U'\r') {
                // No item is made, so CR LF ends one line, not two.
                continue;
            } else {
                // Stored as a space four times as wide, so a line can also break after a tab.
                if (ch == U'\t') it.ch = U' ';
                const GlyphMetrics& m = fontcache::Glyph(*s.font, px, run.bold, run.italic, it.ch);
                float adv = static_cast<float>(m.advance) * (ch == U'\t' ? 4.0f : 1.0f);
                // The pair's kerning moves this letter, so it belongs to the previous one's advance.
                if (prev && !items.empty())
                    items.back().advance +=
                        static_cast<float>(fontcache::Kerning(*s.font, px, run.bold, run.italic, prev, it.ch)) * k;
                it.advance = adv * k;
                prev = it.ch;
            }
            items.push_back(it);
        }
        if (run.lineBreakAfter) {
            Item nl{U'\n', run.size, run.bold, run.italic, run.hasColor, run.color, 0, true};
            items.push_back(nl);
        }
    }
    return items;
}

struct LineMetric {
    float ascent, height;
};

// The tallest ascent and the largest skip may come from different items. Line spacing scales the
// height but not the ascent, so it leaves the first baseline in place; a negative spacing counts
// as zero.
LineMetric MetricsFor(const TextSettings& s, const std::vector<Item>& items, size_t from, size_t to) {
    float ascent = 0, skip = 0;
    auto take = [&](float size, bool bold, bool italic) {
        int px = PixelSize(size);
        float k = size / static_cast<float>(px);
        FaceMetrics fm = fontcache::Metrics(*s.font, px, bold, italic);
        ascent = std::max(ascent, fm.ascent * k);
        skip = std::max(skip, fm.lineSkip * k);
    };
    for (size_t i = from; i < to; ++i) take(items[i].size, items[i].bold, items[i].italic);
    if (from >= to) {
        // An empty line is as tall as the character that ended it, or the base size.
        if (from < items.size()) take(items[from].size, items[from].bold, items[from].italic);
        else take(s.fontSize, false, false);
    }
    return {ascent, skip * std::max(0.0f, s.lineSpacing)};
}

}  // namespace

namespace {
constexpr std::u32string_view kNoParse = U"<noparse>";
constexpr std::u32string_view kNoParseEnd = U"</noparse>";
}  // namespace

// Wraps the text so that Parse reads the tags in it as plain text. This needs rich text on; with
// it off, the added tags would show.
std::string TextLayout::EscapeRichText(std::string_view text) {
    // Each closing tag inside is split so that it reads as text.
    std::string out = "<noparse>";
    size_t at = 0;
    // The '<' of a closing tag stays inside the old section and the rest follows outside it, where
    // it cannot start a tag without its '<'.
    for (size_t hit; (hit = text.find("</noparse>", at)) != std::string_view::npos; at = hit + 10) {
        out.append(text.substr(at, hit - at));
        out += "<</noparse>/noparse><noparse>";
    }
    out.append(text.substr(at));
    out += "</noparse>";
    return out;
}

// Walks the text once, gathering characters in `run` and starting a new run after each accepted
// tag. With rich text off, there is at most one run.
std::vector<TextRun> TextLayout::Parse(std::string_view text, const TextSettings& s) {
    std::u32string cps = DecodeUtf8(text);
    std::vector<TextRun> runs;
    StyleState st;
    bool baseBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldItalic;
    bool baseItalic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldItalic;
    auto current = [&] {
        TextRun r;
        r.size = st.sizes.empty() ? s.fontSize : st.sizes.back();
        r.bold = baseBold || st.bold > 0;
        r.italic = baseItalic || st.italic > 0;
        r.hasColor = !st.colors.empty();
        if (r.hasColor) r.color = st.colors.back();
        return r;
    };
    TextRun run = current();
    auto flush = [&](bool lineBreak) {
        // An empty run is dropped unless it has a line break to carry.
        if (!run.text.empty() || lineBreak) {
            run.lineBreakAfter = lineBreak;
            runs.push_back(run);
        }
        run = current();
    };
    size_t i = 0;
    while (i < cps.size()) {
        char32_t c = cps[i];
        // Tested before the other tags because nothing inside the section is read as one. Unlike
        // them, it must be written in lower case.
        if (s.richText && c == U'<' && std::u32string_view(cps).substr(i, kNoParse.size()) == kNoParse) {
            // Literal text up to the exact closing tag (or the end).
            size_t from = i + kNoParse.size();
            size_t end = cps.find(kNoParseEnd, from);
            run.text.append(cps, from, end == std::u32string::npos ? std::u32string::npos : end - from);
            i = end == std::u32string::npos ? cps.size() : end + kNoParseEnd.size();
            continue;
        }
        if (s.richText && c == U'<') {
            size_t close = cps.find(U'>', i + 1);
            if (close != std::u32string::npos && close - i <= 64) {
                std::string tag = Lower(std::u32string_view(cps).substr(i + 1, close - i - 1));
                // Tried on a copy, so a refused tag leaves the style alone and is kept as text
                // from its '<' on.
                StyleState trial = st;
                bool lineBreak = false;
                if (ApplyTag(tag, trial, s.fontSize, lineBreak)) {
                    // Close the run in the old style, then continue in the new one.
                    if (lineBreak) {
                        flush(true);
                    } else if (!run.text.empty()) {
                        runs.push_back(run);
                    }
                    st = trial;
                    run = current();
                    i = close + 1;
                    continue;
                }
            }
        }
        run.text.push_back(c);
        ++i;
    }
    flush(false);
    return runs;
}

// Vertical positions grow downward from the top of the box. A width that is infinite or not
// positive turns wrapping off. With a font set, empty text still gives one line, as tall as the
// base size.
TextLayoutResult TextLayout::Layout(std::string_view text, const TextSettings& s, float width, float height) {
    TextLayoutResult out;
    std::vector<Item> items = BuildItems(text, s);
    if (!s.font) return out;
    bool wrap = s.wordWrap && std::isfinite(width) && width > 0;

    // Greedy line filling: break at the last space that fits, or inside a word
    // longer than the line.
    struct Span {
        size_t from, to;  // items [from, to); a newline item, if any, is at `to - 1`
    };
    std::vector<Span> spans;
    size_t start = 0;
    float x = 0;
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.newline) {
            spans.push_back({start, i + 1});
            start = i + 1;
            x = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // Spaces never cause a break but hang over the edge. With advances of 10 and a width of
        // 45, "ab cde" overflows at d (40 + 10): the line ends after the space, and x restarts at
        // 10 for the c carried over. The check i > start keeps at least one item on a line, even
        // one wider than the box.
        if (wrap && it.ch != U' ' && x + it.advance > width + 0.01f && i > start) {
            size_t breakAt = (lastSpace != SIZE_MAX && lastSpace >= start) ? lastSpace + 1 : i;
            spans.push_back({start, breakAt});
            start = breakAt;
            x = 0;
            for (size_t k = start; k < i; ++k) x += items[k].advance;
            lastSpace = SIZE_MAX;
        }
        if (it.ch == U' ') lastSpace = i;
        x += it.advance;
    }
    // Added even when no items are left, so text ending in a newline gets an empty last line.
    spans.push_back({start, items.size()});

    float boxWidth = std::isfinite(width) ? width : 0;
    float top = 0;
    for (const Span& sp : spans) {
        size_t contentEnd = sp.to;
        if (contentEnd > sp.from && items[contentEnd - 1].newline) --contentEnd;
        // The newline is left out, so its size counts only on a line that holds nothing else.
        LineMetric lm = MetricsFor(s, items, sp.from, contentEnd);
        float w = 0, trailing = 0;
        for (size_t k = sp.from; k < contentEnd; ++k) {
            w += items[k].advance;
            // Spaces at the line's end are left out of its width; counted, they would shift
            // centred and right-aligned text.
            trailing = items[k].ch == U' ' ? trailing + items[k].advance : 0;
        }
        TextLine line;
        line.top = top;
        line.height = lm.height;
        line.width = w - trailing;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        float lineX = 0;
        float baseline = top + lm.ascent;
        for (size_t k = sp.from; k < sp.to; ++k) {
            const Item& it = items[k];
            PlacedGlyph g;
            g.ch = it.newline ? U'\n' : it.ch;
            g.x = lineX;
            g.baseline = baseline;
            g.size = it.size;
            g.bold = it.bold;
            g.italic = it.italic;
            g.hasColor = it.hasColor;
            g.color = it.color;
            g.advance = it.advance;
            out.glyphs.push_back(g);
            lineX += it.advance;
        }
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
        top += lm.height;
    }

    // Lines beyond the box's height, for truncate and ellipsis (the first line always stays).
    if (s.overflow != TextOverflow::Overflow && std::isfinite(height)) {
        size_t keep = out.lines.size();
        for (size_t l = 1; l < out.lines.size(); ++l)
            if (out.lines[l].top + out.lines[l].height > height + 0.5f) {
                keep = l;
                break;
            }
        if (keep < out.lines.size()) {
            out.truncated = true;
            // The index of the first dropped line's first glyph is also the number of glyphs to
            // keep.
            out.glyphs.resize(static_cast<size_t>(out.lines[keep].firstGlyph));
            out.lines.resize(keep);
        }
    }
    // Ellipsis: the last kept line ends in "…", also when an unwrapped line is too wide.
    if (s.overflow == TextOverflow::Ellipsis && !out.lines.empty()) {
        TextLine& last = out.lines.back();
        bool tooWide = std::isfinite(width) && last.width > width + 0.5f;
        if (out.truncated || tooWide) {
            float size = last.glyphCount > 0 ? out.glyphs[static_cast<size_t>(last.firstGlyph)].size : s.fontSize;
            int px = PixelSize(size);
            float ellW = fontcache::Glyph(*s.font, px, false, false, U'\u2026').advance * (size / px);
            // Drop characters (and the trailing newline) until the ellipsis fits.
            auto end = static_cast<size_t>(last.firstGlyph + last.glyphCount);
            // The last line owns the end of the glyph list, so cutting there moves no other line.
            // With a width of 100 and an ellipsis of 12, a glyph of advance 10 at x 80 needs 102
            // and goes; one at 70 needs 92 and stays. The line may end up holding the ellipsis
            // alone.
            while (end > static_cast<size_t>(last.firstGlyph)) {
                const PlacedGlyph& g = out.glyphs[end - 1];
                bool fits = !std::isfinite(width) || g.x + g.advance + ellW <= width + 0.5f;
                if (g.ch != U'\n' && g.ch != U' ' && fits) break;
                --end;
            }
            out.glyphs.resize(end);
            PlacedGlyph e;
            e.ch = U'\u2026';
            const PlacedGlyph* prev = end > static_cast<size_t>(last.firstGlyph) ? &out.glyphs[end - 1] : nullptr;
            e.x = prev ? prev->x + prev->advance : 0;
            e.baseline = prev ? prev->baseline : last.top + MetricsFor(s, {}, 0, 0).ascent;
            e.size = size;
            if (prev) {
                e.bold = prev->bold;
                e.italic = prev->italic;
                e.hasColor = prev->hasColor;
                e.color = prev->color;
            }
            e.advance = ellW;
            // Comes after the last use of prev, as growing the list may move its glyphs.
            out.glyphs.push_back(e);
            last.glyphCount = static_cast<int>(out.glyphs.size()) - last.firstGlyph;
            last.width = e.x + ellW;
            out.truncated = true;
        }
    }

    // Horizontal alignment per line.
    float frac = HorizontalFraction(s.alignment);
    out.width = 0;
    for (auto& line : out.lines) out.width = std::max(out.width, line.width);
    // Without a finite width the widest line stands in for the box. In a box of 100, a centred
    // line of 60 moves by 40 * 0.5 = 20; a line wider than the box gets a negative shift unless
    // left-aligned.
    float alignWidth = std::isfinite(width) ? boxWidth : out.width;
    for (auto& line : out.lines) {
        float dx = (alignWidth - line.width) * frac;
        for (int k = 0; k < line.glyphCount; ++k) out.glyphs[static_cast<size_t>(line.firstGlyph + k)].x += dx;
        line.offsetX = dx;
    }
    out.height = out.lines.empty() ? 0 : out.lines.back().top + out.lines.back().height;

    // Hidden glyphs keep their places, so text revealed bit by bit does not shift. Spaces count
    // and newlines do not; a negative limit hides nothing.
    if (s.maxVisibleCharacters >= 0) {
        int shown = 0;
        for (auto& g : out.glyphs) {
            if (g.ch == U'\n') continue;
            if (shown++ >= s.maxVisibleCharacters) g.hidden = true;
        }
    }
    return out;
}

// With no width to wrap at, only newlines and break tags end a line; the widest line is the
// result.
float TextLayout::PreferredWidth(std::string_view text, const TextSettings& s) {
    TextSettings unwrapped = s;
    unwrapped.wordWrap = false;
    unwrapped.overflow = TextOverflow::Overflow;
    return Layout(text, unwrapped, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()).width;
}

// Wraps at the given width but has no height limit, so lines that truncation would drop are
// counted too.
float TextLayout::PreferredHeight(std::string_view text, const TextSettings& s, float width) {
    TextSettings all = s;
    all.overflow = TextOverflow::Overflow;
    return Layout(text, all, width, std::numeric_limits<float>::infinity()).height;
}

}  // namespace platform
