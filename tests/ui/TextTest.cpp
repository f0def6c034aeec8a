/*
 * Checks text layout from the parsing of tags through wrapping, alignment and overflow to the
 * place of single glyphs, and then the UI components that measure themselves with it. Few expected
 * figures are written down as pixels: a test measures a small sample such as one word or one line,
 * then builds both its box and its expectation from that. The layout tests need no fixture and
 * call the layout functions directly. The last test uses the UI fixture, because a label's
 * preferred height depends on the width of its rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/services/render/Font.h"
#include "platform/services/render/FontCache.h"
#include "platform/services/render/TextLayout.h"
#include "platform/scene/ui/Text.h"
#include "ui/UiFixture.h"

using namespace platform;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The default of 40 is the base size seen in the expected runs, and the one a percentage refers
// to: a size tag of 150% gives 40 * 1.5 = 60.
TextSettings Settings(float size = 40) {
    TextSettings s;
    s.font = Font::Default().get();
    s.fontSize = size;
    return s;
}

// Gives one byte for each code point and a question mark for those outside ASCII, so it is no real
// encoder. Two different non-ASCII letters come out alike. The kerning test can feed the result
// back into the layout only because its letters are all ASCII.
std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else out += "?";
    }
    return out;
}

struct RunCase {
    const char* text;
    // Each run as "text|b|i|#RRGGBB|size|br", fields empty when unset.
    std::vector<std::string> runs;
};

// Writes the fields in the order the RunCase strings use. A colour appears only when the run has
// its own, and then with alpha, so a tag with #FF0000 is expected as #FF0000FF. The cast drops any
// fraction of the size.
std::string Describe(const TextRun& r) {
    std::string s = Utf8(r.text) + "|" + (r.bold ? "b" : "") + "|" + (r.italic ? "i" : "") + "|";
    if (r.hasColor) s += "#" + r.color.ToColor().ToHexRGBA();
    s += "|" + std::to_string(static_cast<int>(r.size)) + "|" + (r.lineBreakAfter ? "br" : "");
    return s;
}

TEST(TextLayoutTest, RichTextTagsMakeStyledRuns) {
    ASSERT_NE(Font::Default(), nullptr);
    const RunCase cases[] = {
        {"plain", {"plain||||40|"}},
        {"a <b>bold</b> word", {"a ||||40|", "bold|b|||40|", " word||||40|"}},
        {"<i>slanted <b>both</b></i>", {"slanted ||i||40|", "both|b|i||40|"}},
        {"<color=#FF0000>red</color>", {"red|||#FF0000FF|40|"}},
        {"<color=#00FF0080>half</color>", {"half|||#00FF0080|40|"}},
        {"<size=20>small</size> big", {"small||||20|", " big||||40|"}},
        {"<size=150%>x</size>", {"x||||60|"}},
        {"one<br>two", {"one||||40|br", "two||||40|"}},
        {"<unknown>kept</unknown>", {"<unknown>kept</unknown>||||40|"}},
        {"<color=#XYZ>bad colour", {"<color=#XYZ>bad colour||||40|"}},
        {"a < b and c > d", {"a < b and c > d||||40|"}},
    };
    for (const auto& c : cases) {
        auto runs = TextLayout::Parse(c.text, Settings());
        std::vector<std::string> got;
        for (auto& r : runs) got.push_back(Describe(r));
        // Comparing the whole lists also catches a run too many, such as an empty one left by a
        // tag at the start or end.
        EXPECT_EQ(got, c.runs) << c.text;
    }
    // Plain text shows tags as written.
    TextSettings plain = Settings();
    plain.richText = false;
    auto runs = TextLayout::Parse("<b>x</b>", plain);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Utf8(runs[0].text), "<b>x</b>");
}

TEST(TextLayoutTest, WrapsAtSpacesAndBreaksLongWords) {
    TextSettings s = Settings();
    float wordW = TextLayout::PreferredWidth("word", s);
    // Taking two words from the pair leaves what the space adds between them.
    float spaceW = TextLayout::PreferredWidth("word word", s) - 2 * wordW;
    ASSERT_GT(spaceW, 0);
    // Room for two words a line.
    float width = 2 * wordW + spaceW + 1;
    auto lay = TextLayout::Layout("word word word word word", s, width, kInf);
    // Five words at two a line make 2 + 2 + 1, so three lines. The widths checked next leave out
    // the space at the break: the first line counts two words and the one space between them.
    ASSERT_EQ(lay.lines.size(), 3u);
    EXPECT_NEAR(lay.lines[0].width, 2 * wordW + spaceW, 0.5f);
    EXPECT_NEAR(lay.lines[2].width, wordW, 0.5f);
    for (auto& l : lay.lines) EXPECT_LE(l.width, width);
    // A word wider than the box is split.
    auto longWord = TextLayout::Layout("abcdefghijklmnopqrstuvwxyz", s, wordW, kInf);
    // The box is as wide as a word of four letters, so 26 letters without a space need well over
    // three lines.
    EXPECT_GT(longWord.lines.size(), 3u);
    for (auto& l : longWord.lines) EXPECT_LE(l.width, wordW + 0.5f);
    // Without wrapping everything stays on one line.
    s.wordWrap = false;
    EXPECT_EQ(TextLayout::Layout("word word word word word", s, width, kInf).lines.size(), 1u);
}

TEST(TextLayoutTest, AlignmentShiftsLines) {
    TextSettings s = Settings();
    float w = TextLayout::PreferredWidth("ab", s);
    // The fraction is the share of the free width that goes to the left of the text. If the text
    // were 100 wide in the box of 500, its first glyph would start at 0, 200 or 400.
    for (auto [a, frac] : {std::pair{TextAnchor::UpperLeft, 0.0f}, {TextAnchor::MiddleCenter, 0.5f}, {TextAnchor::LowerRight, 1.0f}}) {
        s.alignment = a;
        auto lay = TextLayout::Layout("ab", s, 500, kInf);
        ASSERT_FALSE(lay.glyphs.empty());
        EXPECT_NEAR(lay.glyphs[0].x, (500 - w) * frac, 0.5f);
    }
}

TEST(TextLayoutTest, TruncateAndEllipsisDropLinesThatDoNotFit) {
    TextSettings s = Settings();
    float line = TextLayout::PreferredHeight("x", s, kInf);
    std::string text = "one two three four five six seven eight nine ten";
    float width = TextLayout::PreferredWidth("three four", s) + 1;
    float all = TextLayout::PreferredHeight(text, s, width);
    // Makes sure that the text needs more than three lines, or the cuts below would have nothing
    // to drop.
    ASSERT_GT(all, 3 * line);
    s.overflow = TextOverflow::Truncate;
    // A height of 2.2 lines holds two whole lines. The extra 0.2 keeps rounding from deciding the
    // count, yet is too little for a third line.
    auto cut = TextLayout::Layout(text, s, width, 2.2f * line);
    EXPECT_EQ(cut.lines.size(), 2u);
    EXPECT_TRUE(cut.truncated);
    s.overflow = TextOverflow::Ellipsis;
    auto ell = TextLayout::Layout(text, s, width, 2.2f * line);
    ASSERT_EQ(ell.lines.size(), 2u);
    EXPECT_EQ(ell.glyphs.back().ch, U'\u2026');
    // The ellipsis counts towards the width too, so the last line has to make room for it inside
    // the box.
    EXPECT_LE(ell.lines[1].width, width + 0.5f);
    s.overflow = TextOverflow::Overflow;
    EXPECT_GT(TextLayout::Layout(text, s, width, 2.2f * line).lines.size(), 3u);
}

TEST(TextLayoutTest, SizeTagsMakeTallerLinesAndBoldIsWider) {
    TextSettings s = Settings();
    float normal = TextLayout::PreferredHeight("x", s, kInf);
    EXPECT_NEAR(TextLayout::PreferredHeight("<size=80>x</size>", s, kInf), 2 * normal, 2.0f);
    EXPECT_GT(TextLayout::PreferredWidth("<b>Heading</b>", s), TextLayout::PreferredWidth("Heading", s));
    EXPECT_NEAR(TextLayout::PreferredHeight("a<br>b<br>c", s, kInf), 3 * normal, 1.0f);
    s.lineSpacing = 1.5f;
    // Two lines at 1.5 make 3 line heights, so the spacing applies to the last line as well.
    // Counted only between lines it would give 2.5.
    EXPECT_NEAR(TextLayout::PreferredHeight("a<br>b", s, kInf), 3 * normal, 1.0f);
}

// Each pair's kerning moves its second letter: "Ta" tucks the 'a' under the T's arm.
TEST(TextLayoutTest, KerningMovesTheSecondLetterOfThePair) {
    TextSettings s = Settings(40);
    const Font& font = *s.font;
    struct Case {
        std::u32string text;
    };
    for (const Case& c : {Case{U"Tap"}, Case{U"AVA"}, Case{U"To"}}) {
        std::string text = Utf8(c.text);
        SCOPED_TRACE(text);
        TextLayoutResult r = TextLayout::Layout(text, s, kInf, kInf);
        ASSERT_EQ(r.glyphs.size(), c.text.size());
        // The variable x follows the pen: it gains the advance of each letter and the kerning
        // towards the next. In "Tap" the 'a' must start at the advance of 'T' plus the kerning of
        // that pair.
        float x = 0, anyKern = 0;
        for (size_t i = 0; i < c.text.size(); ++i) {
            EXPECT_NEAR(r.glyphs[i].x, x, 0.01f) << "letter " << i;
            // Size and style must match the settings above (40, neither bold nor italic), or the
            // sums would come from other glyph metrics.
            x += static_cast<float>(fontcache::Glyph(font, 40, false, false, c.text[i]).advance);
            if (i + 1 < c.text.size()) {
                float kern = static_cast<float>(fontcache::Kerning(font, 40, false, false, c.text[i], c.text[i + 1]));
                x += kern;
                // Absolute values keep a positive and a negative pair from cancelling out to zero.
                anyKern += std::abs(kern);
            }
        }
        // The font must kern these pairs, or the case shows nothing.
        EXPECT_GT(anyKern, 0.0f);
        EXPECT_NEAR(r.width, x, 0.01f);
    }
}

class TextGraphicTest : public testing_support::UiTest {};

TEST_F(TextGraphicTest, PreferredSizesFollowTheTextAndTheWidth) {
    Canvas* canvas = MakeCanvas();
    auto* label = MakeRect("Label", canvas->gameObject(), {0, 0}, {300, 100})->gameObject()->AddComponent<RichTextLabel>();
    label->SetFontSize(40);
    label->SetText("Hello");
    float w1 = label->preferredWidth(), h1 = label->preferredHeight();
    EXPECT_GT(w1, 50);
    label->SetText("Hello hello hello hello hello");
    EXPECT_GT(label->preferredWidth(), 4 * w1);
    EXPECT_GT(label->preferredHeight(), 2.5f * h1);  // wraps in 300
    label->rectTransform()->SetSizeDelta({2000, 100});
    // At 2000 units the same text fits on one line, so the height falls back to that of "Hello".
    EXPECT_NEAR(label->preferredHeight(), h1, 0.5f);
    // A plain text keeps tags as characters.
    auto* plain = MakeRect("Plain", canvas->gameObject(), {0, 0}, {300, 100})->gameObject()->AddComponent<Text>();
    plain->SetFontSize(40);
    plain->SetText("<b>x</b>");
    // Eight characters are shown here. Had the tags been parsed, only a single letter would be
    // left, far below four times its width.
    EXPECT_GT(plain->preferredWidth(), 4 * TextLayout::PreferredWidth("x", plain->settings()));
}

}  // namespace
