/*
 * Drives an InputField through pointer, text and key events and checks its text, focus, caret and
 * callbacks. The helpers push input and then step the runtime, because the field takes its input
 * while a frame runs. Two listeners record into values and ended, so a test can compare the whole
 * history of notifications and not just the final text.
 */
#include <gtest/gtest.h>

#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/Text.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::UiTest;

namespace {

class InputFieldTest : public UiTest {
protected:
    InputFieldTest() {
        es = MakeEventSystem();
        Canvas* canvas = MakeCanvas();
        Image* box = MakeImage("Field", canvas->gameObject(), {0, 0}, {600, 100});
        field = box->gameObject()->AddComponent<InputField>();
        label = CreateUIObject("Text", box->gameObject())->gameObject()->AddComponent<RichTextLabel>();
        label->rectTransform()->StretchToParent();
        field->textComponent = label;
        field->onValueChanged.AddListener([this](std::string s) { values.push_back(s); });
        field->onEndEdit.AddListener([this](std::string s) { ended.push_back(s); });
        rt.Step();
    }
    void Tap(Vector2 canvasPos) {
        FingerDown(0, ScreenAt(canvasPos));
        rt.Step();
        FingerUp(0, ScreenAt(canvasPos));
        rt.Step();
    }
    void Type(const std::string& s) {
        InputEvent e;
        e.kind = InputEvent::Kind::Text;
        e.text = s;
        input->Push(e);
        rt.Step();
    }
    // Down and up are both queued before the first step, so one frame sees the whole key press;
    // the second frame leaves time for what follows from it.
    void Key(KeyCode k) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = k;
        input->Push(e);
        e.kind = InputEvent::Kind::KeyUp;
        input->Push(e);
        rt.StepFrames(2);
    }
    EventSystem* es = nullptr;
    InputField* field = nullptr;
    RichTextLabel* label = nullptr;
    std::vector<std::string> values, ended;
};

TEST_F(InputFieldTest, TapFocusesTypingEditsReturnEnds) {
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Tap({0, 0});
    ASSERT_TRUE(field->isFocused());
    Type("Héllo");
    Type(" world");
    EXPECT_EQ(field->text(), "Héllo world");
    EXPECT_EQ(label->text(), "Héllo world");
    Key(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "Héllo worl");
    Key(KeyCode::Home);
    Key(KeyCode::Delete);
    EXPECT_EQ(field->text(), "éllo worl");
    // Text typed before the tap found no focus, and Home moves the caret without an edit, so
    // neither adds an entry.
    EXPECT_EQ(values, (std::vector<std::string>{"Héllo", "Héllo world", "Héllo worl", "éllo worl"}));
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"éllo worl"}));
    EXPECT_EQ(label->caretIndex, -1);
}

TEST_F(InputFieldTest, ATapElsewhereEndsEditingAndLimitsAndMarkupHold) {
    field->characterLimit = 5;
    Tap({0, 0});
    Type("<b>bold</b>");
    // The limit counts markup like any other characters: three for the opening tag, then b and o,
    // make 5.
    EXPECT_EQ(field->text(), "<b>bo");
    EXPECT_FALSE(label->richText());  // typed markup is shown as typed
    // The field reaches from -50 to 50 in y, so this tap lands outside it.
    Tap({0, 700});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 1u);
    field->SetText("new");
    EXPECT_EQ(values.back(), "new");
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(values.back(), "new");
    EXPECT_EQ(label->text(), "quiet");
}

TEST_F(InputFieldTest, TheCaretShowsWhileFocused) {
    Tap({0, 0});
    Type("abc");
    bool shown = false;
    // The caret need not show in the first frame looked at, so up to 60 are tried; index 3 is the
    // place after "abc".
    for (int i = 0; i < 60 && !shown; ++i) {
        rt.Step();
        shown = label->caretIndex == 3;
    }
    EXPECT_TRUE(shown);
}

}  // namespace
