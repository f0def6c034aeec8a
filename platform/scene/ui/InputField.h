#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/EventSystem.h"

namespace platform {

class TextGraphic;

// A text box: a tap focuses it (and starts the platform's text input), typed
// characters, backspace and delete edit it at the caret, Return ends editing
// (or breaks the line in a multi-line field). Value-changed fires on every
// edit, end-edit when editing ends (Return, a tap elsewhere, Escape, or
// DeactivateInputField). The caret is drawn by the text component, as a thin
// bar in the text's colour.
class InputField : public Component, public IPointerClickHandler, public IDeselectHandler {
public:
    enum class LineType { SingleLine = 0, MultiLineNewline = 1 };

    Ref<TextGraphic> textComponent;
    // Shown while the text is empty (and the field not focused).
    Ref<TextGraphic> placeholder;
    LineType lineType = LineType::SingleLine;
    // 0 means no limit (in characters).
    int characterLimit = 0;
    bool interactable = true;
    float caretBlinkRate = 0.85f;
    float caretWidth = 3.0f;

    const std::string& text() const { return text_; }
    // Sets the text and raises onValueChanged when it differs.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Character index of the caret (0..length).
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int p);

    KestStringEvent onValueChanged;
    KestStringEvent onEndEdit;

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Refresh();
    void Insert(const std::string& utf8);
    void Backspace();
    void DeleteForward();
    void EndEdit();
    int CharCount() const;

    std::string text_;
    bool focused_ = false;
    int caret_ = 0;
    double caretStart_ = 0;
};

}  // namespace platform
