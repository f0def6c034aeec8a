/*
 * Edits UTF-8 text while the field has focus, and shows it through a text component and a
 * placeholder. Update turns typed text and keys into edits, which go through SetText so that the
 * length limit, caret clamp, display and change callback are handled in one place. caret_ counts
 * code points and is converted to a byte offset at each edit. Focus is tied to the event system's
 * selection and to the input system's text mode, so the paths that end it must switch that mode
 * off.
 */
#include "platform/scene/ui/InputField.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/input/Input.h"
#include "platform/services/input/InputSystem.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Text.h"

namespace platform {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of code point index i (clamped to the end).
size_t ByteOffset(const std::string& s, int index) {
    // Steps over whole characters, so a cut here cannot split one. In "aé", which is three bytes,
    // index 1 gives 1 and index 2 gives 3.
    size_t b = 0;
    for (int i = 0; i < index && b < s.size(); ++i) {
        ++b;
        while (b < s.size() && IsContinuation(static_cast<unsigned char>(s[b]))) ++b;
    }
    return b;
}

int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

}  // namespace

int InputField::CharCount() const { return CodePoints(text_); }

void InputField::SetCaretPosition(int p) { caret_ = std::clamp(p, 0, CharCount()); }

void InputField::SetTextWithoutNotify(std::string t) {
    // The limit counts characters, not bytes.
    if (characterLimit > 0 && CodePoints(t) > characterLimit) t.resize(ByteOffset(t, characterLimit));
    text_ = std::move(t);
    caret_ = std::clamp(caret_, 0, CharCount());
    Refresh();
}

void InputField::SetText(std::string t) {
    std::string before = text_;
    SetTextWithoutNotify(std::move(t));
    // Compared after the limit is applied, so text that is cut back to what was there before
    // raises no callback.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Start() {
    // What a visitor types is shown as typed, never read as markup.
    if (TextGraphic* tc = textComponent.get()) tc->SetRichText(false);
    Refresh();
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!interactable || !CanvasGroup::InteractableAt(gameObject())) return;
    ActivateInputField();
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled()) return;
    focused_ = true;
    caret_ = CharCount();
    caretStart_ = Time::unscaledTime();
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
    InputSystem::SetTextInputActive(true);
    Refresh();
}

void InputField::DeactivateInputField() {
    if (focused_) EndEdit();
}

void InputField::OnDeselect() {
    if (focused_) EndEdit();
}

void InputField::EndEdit() {
    // Cleared first, because dropping the selection can call OnDeselect, which would otherwise end
    // the edit a second time.
    focused_ = false;
    InputSystem::SetTextInputActive(false);
    if (EventSystem* es = EventSystem::current())
        if (es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
    Refresh();
    // Last, so a listener sees the field already out of focus and may activate it again.
    onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
    // Drops focus without calling onEndEdit; text_ keeps what was typed.
    if (focused_) {
        focused_ = false;
        InputSystem::SetTextInputActive(false);
    }
    if (TextGraphic* tc = textComponent.get()) tc->caretIndex = -1;
}

void InputField::Insert(const std::string& utf8) {
    std::string add;
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n' && lineType == LineType::SingleLine) continue;
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // and be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') continue;
        add.push_back(c);
    }
    if (add.empty()) return;
    if (characterLimit > 0) {
        // Only what fits is kept: with a limit of 5 and 4 characters present, inserting "abc" adds
        // "a".
        int room = characterLimit - CharCount();
        if (room <= 0) return;
        if (CodePoints(add) > room) add.resize(ByteOffset(add, room));
    }
    size_t at = ByteOffset(text_, caret_);
    std::string next = text_;
    next.insert(at, add);
    // Moved before SetText, so the refresh and the callback see the new position; the clamp there
    // uses the longer text.
    caret_ += CodePoints(add);
    SetText(std::move(next));
}

void InputField::Backspace() {
    if (caret_ <= 0) return;
    size_t from = ByteOffset(text_, caret_ - 1), to = ByteOffset(text_, caret_);
    std::string next = text_;
    next.erase(from, to - from);
    // Must precede SetText, whose clamp may move the caret too. With "ab" and the caret at 2, the
    // clamp would give 1 and a later decrement 0.
    --caret_;
    SetText(std::move(next));
}

void InputField::DeleteForward() {
    if (caret_ >= CharCount()) return;
    size_t from = ByteOffset(text_, caret_), to = ByteOffset(text_, caret_ + 1);
    std::string next = text_;
    next.erase(from, to - from);
    SetText(std::move(next));
}

void InputField::Update() {
    if (!focused_) return;
    if (!interactable) {
        EndEdit();
        return;
    }
    const std::string& typed = Input::inputString();
    if (!typed.empty()) {
        Insert(typed);
        // Restarts the blink, so the caret shows while typing.
        caretStart_ = Time::unscaledTime();
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Delete)) DeleteForward();
    if (Input::GetKeyDown(KeyCode::LeftArrow)) SetCaretPosition(caret_ - 1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) SetCaretPosition(caret_ + 1);
    if (Input::GetKeyDown(KeyCode::Home)) SetCaretPosition(0);
    if (Input::GetKeyDown(KeyCode::End)) SetCaretPosition(CharCount());
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (lineType == LineType::SingleLine) {
            EndEdit();
            return;
        }
        Insert("\n");
    }
    if (Input::GetKeyDown(KeyCode::Escape)) EndEdit();
}

// Blinking depends on time alone, so the caret is updated even in frames without input.
void InputField::LateUpdate() { Refresh(); }

void InputField::Refresh() {
    TextGraphic* tc = textComponent.get();
    if (tc && tc->text() != text_) tc->SetText(text_);
    if (TextGraphic* ph = placeholder.get()) ph->SetEnabled(text_.empty() && !focused_);
    if (!tc) return;
    bool visible = false;
    if (focused_) {
        double period = caretBlinkRate > 0 ? 1.0 / caretBlinkRate : 0;
        double t = Time::unscaledTime() - caretStart_;
        // Shown for the first half of each period: a rate of 2 gives 0.25 seconds on and 0.25 off.
        // A rate of zero or less keeps it steady.
        visible = period <= 0 || std::fmod(t, period) < period * 0.5;
    }
    tc->caretIndex = visible ? caret_ : -1;
    tc->caretWidth = caretWidth;
}

}  // namespace platform
