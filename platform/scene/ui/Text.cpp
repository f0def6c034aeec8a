/*
 * Lays out text in its element's rectangle, measures the size it would like and draws it with an
 * optional caret. Settings are gathered afresh on each query and compared with those stored beside
 * the cached results, so a change to text, style or rectangle is noticed without any dirty flag.
 * Drawing and the line box both start from the same cached layout and place it by the same
 * alignment fraction, which keeps them in agreement.
 */
#include "platform/scene/ui/Text.h"

#include <cmath>
#include <limits>

#include "platform/scene/draw/DrawContext.h"
#include "platform/services/render/FontCache.h"
#include "platform/scene/ui/RectTransform.h"

namespace platform {

// The pointer is borrowed: the font stays owned by font_ or by the default font's holder.
Font* TextGraphic::font() const {
    if (font_) return font_.get();
    return Font::Default().get();
}

TextSettings TextGraphic::settings() const {
    TextSettings s;
    s.font = font();
    s.fontSize = fontSize_;
    s.fontStyle = fontStyle;
    s.alignment = alignment;
    s.wordWrap = wordWrap;
    s.overflow = overflow;
    s.lineSpacing = lineSpacing;
    s.richText = richText_;
    s.maxVisibleCharacters = maxVisibleCharacters;
    return s;
}

// Public fields such as alignment can change without a setter, hence the comparison of every
// input. The reference points into cache_, so a later call may overwrite what it refers to.
const TextLayoutResult& TextGraphic::layout() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    TextSettings s = settings();
    if (!cache_.valid || cache_.text != text_ || !(cache_.settings == s) || cache_.width != r.width ||
        cache_.height != r.height) {
        cache_.text = text_;
        cache_.settings = s;
        cache_.width = r.width;
        cache_.height = r.height;
        cache_.result = TextLayout::Layout(text_, s, r.width, r.height);
        cache_.valid = true;
    }
    return cache_.result;
}

float TextGraphic::preferredWidth() const {
    TextSettings s = settings();
    // The rectangle's width is no part of this key, because the text is measured unwrapped.
    if (!prefWidth_.valid || prefWidth_.text != text_ || !(prefWidth_.settings == s)) {
        prefWidth_.text = text_;
        prefWidth_.settings = s;
        prefWidth_.value = TextLayout::PreferredWidth(text_, s);
        prefWidth_.valid = true;
    }
    return prefWidth_.value;
}

float TextGraphic::preferredHeight() const {
    RectTransform* rt = rectTransform();
    // Without a rectangle nothing limits the width, so no line wraps for lack of room. Infinity
    // equals itself, so the cache check still works.
    float width = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
    TextSettings s = settings();
    if (!prefHeight_.valid || prefHeight_.text != text_ || !(prefHeight_.settings == s) || prefHeight_.width != width) {
        prefHeight_.text = text_;
        prefHeight_.settings = s;
        prefHeight_.width = width;
        prefHeight_.value = TextLayout::PreferredHeight(text_, s, width);
        prefHeight_.valid = true;
    }
    return prefHeight_.value;
}

// Not cached, since the caller's width need not match the rectangle's.
Vector2 TextGraphic::GetPreferredValues(float width) const {
    TextSettings s = settings();
    return {TextLayout::PreferredWidth(text_, s), TextLayout::PreferredHeight(text_, s, width)};
}

Rect TextGraphic::linesRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    const Rect r = rt->rect();
    const TextLayoutResult& lay = layout();
    // Starting with the bounds inverted leaves x1 below x0 when no line has any width, which is
    // the empty case below.
    float x0 = 1e30f, x1 = -1e30f;
    for (const TextLine& l : lay.lines)
        if (l.width > 0) {
            x0 = std::min(x0, l.offsetX);
            x1 = std::max(x1, l.offsetX + l.width);
        }
    if (x1 < x0) return {};
    // The fraction shares out the spare height: text 40 high in a rectangle of 100 with a fraction
    // of 0.5 starts 30 below the top. Text taller than the rectangle makes the spare height
    // negative and so can start above it.
    const float top = r.yMax() - (r.height - lay.height) * VerticalFraction(alignment);
    return Rect::MinMaxRect(r.xMin() + x0, top - lay.height, r.xMin() + x1, top);
}

void TextGraphic::Draw(UIDrawContext& context) const {
    RectTransform* rt = rectTransform();
    Font* f = font();
    if (!rt || !f) return;
    Rect r = rt->rect();
    const TextLayoutResult& lay = layout();
    float offsetY = (r.height - lay.height) * VerticalFraction(alignment);
    Vector2 origin{r.xMin(), r.yMax() - offsetY};
    context.SubmitText(*f, lay, origin, color_);

    if (caretIndex < 0) return;
    // The caret stands before character caretIndex, or after the last one.
    float x = r.width * HorizontalFraction(alignment), top = 0, height = 0;
    // Metrics are taken at a whole pixel size of at least 1 and scaled back: 36.4 reads them at 36
    // and multiplies by 36.4 / 36.
    int px = std::max(1, static_cast<int>(std::lround(fontSize_)));
    FaceMetrics fm = fontcache::Metrics(*f, px, false, false);
    float lineHeight = fm.lineSkip * (fontSize_ / px) * lineSpacing;
    height = lineHeight;
    const auto& glyphs = lay.glyphs;
    auto lineOf = [&](int gi) -> const TextLine* {
        for (const auto& l : lay.lines)
            if (gi >= l.firstGlyph && gi < l.firstGlyph + l.glyphCount) return &l;
        return nullptr;
    };
    // With no glyphs neither branch runs, and the caret keeps the defaults: the aligned x, the top
    // of the text and one line's height.
    if (caretIndex < static_cast<int>(glyphs.size())) {
        const PlacedGlyph& g = glyphs[static_cast<size_t>(caretIndex)];
        x = g.x;
        if (const TextLine* l = lineOf(caretIndex)) {
            top = l->top;
            height = l->height;
        }
    } else if (!glyphs.empty()) {
        const PlacedGlyph& g = glyphs.back();
        const TextLine* l = lineOf(static_cast<int>(glyphs.size()) - 1);
        // After a final newline the caret belongs on the line below, which has no glyph yet, so x
        // stays at the aligned start.
        if (g.ch == U'\n' && l) {
            top = l->top + l->height;
        } else {
            x = g.x + g.advance;
            if (l) {
                top = l->top;
                height = l->height;
            }
        }
    }
    UIMesh mesh;
    float left = r.xMin() + x - caretWidth * 0.5f;
    // Line tops count downwards from the origin while the rectangle's y grows upwards, hence the
    // subtraction.
    float yTop = origin.y - top;
    mesh.AddQuad({left, yTop - height}, {left + caretWidth, yTop}, {0, 0}, {1, 1}, Color32::FromColor(color_));
    context.SubmitMesh(mesh, nullptr);
}

}  // namespace platform
