#pragma once

#include <memory>
#include <string>

#include "platform/services/render/Font.h"
#include "platform/services/render/TextLayout.h"
#include "platform/scene/ui/Graphic.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/services/render/TextAnchor.h"

namespace platform {

// Text drawn in the element's rectangle. Its preferred width is the widest line
// unwrapped and its preferred height the height wrapped at the rectangle's
// width; both are measured on demand, so they are right as soon as the text is set.
class TextGraphic : public Graphic, public ILayoutElement {
public:
    const std::string& text() const { return text_; }
    virtual void SetText(std::string t) { text_ = std::move(t); }

    // The default font when none is set.
    Font* font() const;
    void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float s) { fontSize_ = s > 1 ? s : 1; }
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1.0f;
    int maxVisibleCharacters = -1;
    // Where an input field's caret stands (a character index), -1 for none.
    int caretIndex = -1;
    float caretWidth = 3.0f;
    bool richText() const { return richText_; }
    void SetRichText(bool on) { richText_ = on; }

    // The text as laid out in the current rectangle.
    const TextLayoutResult& layout() const;
    // The box its lines take, in the rectangle's local units (empty without lines).
    Rect linesRect() const;
    // The size this text would want (width unwrapped, height wrapped at `width`).
    Vector2 GetPreferredValues(float width) const;
    TextSettings settings() const;

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

    void Draw(UIDrawContext& context) const override;

protected:
    explicit TextGraphic(bool richText) : richText_(richText) {}

private:
    struct Cache {
        std::string text;
        TextSettings settings;
        float width = -1, height = -1;
        bool valid = false;
        TextLayoutResult result;
    };
    struct PreferredCache {
        std::string text;
        TextSettings settings;
        float width = -1;
        float value = 0;
        bool valid = false;
    };

    std::string text_;
    std::shared_ptr<Font> font_;
    float fontSize_ = 36.0f;
    bool richText_;
    mutable Cache cache_;
    mutable PreferredCache prefWidth_, prefHeight_;
};

// Plain UI text: tags are shown as written.
class Text : public TextGraphic {
public:
    Text() : TextGraphic(false) {}
};

// A rich-text label: <b>, <i>, <color=#RRGGBB> / <color=#RRGGBBAA>, <size=N>, <br>.
class RichTextLabel : public TextGraphic {
public:
    RichTextLabel() : TextGraphic(true) {}
};

}  // namespace platform
