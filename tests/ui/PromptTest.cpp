/*
 * Drives the prompt widgets through their public calls and a simulated tap: text with line breaks,
 * actions on the main button, progress that can close the prompt at its end, and a question whose
 * typed answer goes to a callback. Each test builds its prompt in code and wires the fields by
 * hand, since no prefab or scene is loaded. It then reads back text, toggle progress and open
 * state. Hiding runs on stepped time, so a test that wants to see it finished has to step past the
 * toggle's duration first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/scene/ui/InputField.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

// One character but three bytes in UTF-8, so the replacement has to match the whole sequence; the
// tests expect one newline for it, not three.
const std::string kNote = "\xE2\x99\xAA";  // the eighth-note sign

class PromptTest : public widget_test::WidgetTest {
protected:
    // Panel, title, body, and a main button below them with its label.
    template <class P> P* MakePrompt(const std::string& name) {
        // The components are added before their fields are filled, so the scope stays open until
        // the return. Start-up code that needs these fields, such as the hide to progress 0 that
        // the first test checks, has to find them set.
        Runtime::ConstructionScope scope;
        Image* panel = MakeImage(name, root(), {0, 0}, {800, 900}, {0.1f, 0.1f, 0.2f, 1});
        GameObject* g = panel->gameObject();
        auto* p = g->AddComponent<P>();
        auto* show = g->AddComponent<KToggle>();
        // A show or hide lasts 0.2 seconds, which is why the tests step 0.3 seconds to see one
        // finished.
        show->time = 0.2f;
        p->tMainShow.Reset(show);
        p->title.Reset(Label("Title", g, {0, 300}, {700, 200}));
        Image* button = MakeImage("MainButton", g, {0, -300}, {400, 140}, {0.3f, 0.6f, 0.3f, 1});
        p->mainButton.Reset(button->gameObject()->AddComponent<KUI_TButton>());
        p->mainButtonText.Reset(Label("Label", button->gameObject(), {0, 0}, {380, 120}));
        // Discarded at compile time for types not derived from KUI_PromptMedium, so those need no
        // content member.
        if constexpr (std::is_base_of_v<KUI_PromptMedium, P>) p->content.Reset(Label("Body", g, {0, 0}, {700, 300}));
        return p;
    }
    RichTextLabel* Label(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        auto* l = MakeRect(name, parent, pos, size)->gameObject()->AddComponent<RichTextLabel>();
        // The button's label covers 380 x 120 of its 400 x 140, so it is kept out of hit testing
        // and a tap in the middle reaches the button.
        l->raycastTarget = false;
        return l;
    }
};

TEST_F(PromptTest, APromptStartsClosedAndTheNoteSignBreaksItsLines) {
    auto* prompt = MakePrompt<KUI_PromptMedium>("Prompt");
    EXPECT_FALSE(prompt->isOpen());
    EXPECT_EQ(prompt->tMainShow->progress, 0) << "hidden at once when created";

    prompt->Show("Welcome" + kNote + "to the gallery", "Panels" + kNote + "and stitches" + kNote + "await");
    EXPECT_TRUE(prompt->isOpen());
    EXPECT_EQ(prompt->title->text(), "Welcome\nto the gallery");
    EXPECT_EQ(prompt->title->layout().lines.size(), 2u) << "shown on two lines";
    EXPECT_EQ(prompt->content->text(), "Panels\nand stitches\nawait");
    // Two signs in a row give two newlines; runs are not merged into one.
    EXPECT_EQ(ReplacePromptLineBreaks(kNote + kNote), "\n\n");
    EXPECT_EQ(ReplacePromptLineBreaks("no marker"), "no marker");

    prompt->Close();
    StepSeconds(0.3f);
    EXPECT_EQ(prompt->tMainShow->progress, 0);
}

TEST_F(PromptTest, EveryShowWithAnActionAddsOneAndThePromptStaysOpen) {
    auto* prompt = MakePrompt<KUI_PromptBase>("Prompt");
    std::vector<std::string> ran;
    // Show adds its action to the button and does not replace the one before it. The single tap
    // below therefore runs both, in the order they were added.
    prompt->Show("Download the trail?", [&] { ran.push_back("first"); });
    prompt->Show("Download the trail?", [&] { ran.push_back("second"); }, "Yes");
    EXPECT_EQ(prompt->mainButtonText->text(), "Yes");
    StepSeconds(0.3f);
    Tap(ScreenAt({0, -300}));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(prompt->isOpen()) << "closing is left to the action";

    // This overload changes no text and adds a third action. The next press runs all three, so the
    // count goes from 2 to 2 + 3 = 5.
    prompt->Show([&] { ran.push_back("third"); });
    prompt->mainButton->OnButtonCliked();
    EXPECT_EQ(ran.size(), 5u);
}

TEST_F(PromptTest, ProgressOpensAClosedPromptAndTheEndClosesItOrOffersTheButton) {
    // Each pass builds its own prompt and destroys it at the end, so the second pass also begins
    // with a closed prompt and a fresh event count.
    for (bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose);
        auto* prompt = MakePrompt<KUI_ProgressPrompBase>("Progress");
        Image* bar = MakeImage("Bar", prompt->gameObject(), {0, 0}, {600, 40});
        prompt->tProgressBar.Reset(bar->gameObject()->AddComponent<KToggle>());
        prompt->autoClose = autoClose;
        int barEvents = 0;
        prompt->tProgressBar->onShow.AddListener([&] { ++barEvents; });

        prompt->SetTitle("Downloading" + kNote);
        EXPECT_EQ(prompt->title->text(), "Downloading" + kNote) << "progress titles are shown as given";
        // The first progress on a closed prompt also opens it. The 0.4 has to survive that
        // opening, although Show by itself starts with an empty bar, as the next test expects.
        prompt->SetProgress(0.4f);
        EXPECT_TRUE(prompt->isOpen());
        EXPECT_NEAR(prompt->tProgressBar->progress, 0.4f, 1e-6f);
        EXPECT_FALSE(prompt->mainButton->gameObject()->activeSelf()) << "no cancel button unless canCancel";
        prompt->SetProgress(0.7f);
        EXPECT_NEAR(prompt->tProgressBar->progress, 0.7f, 1e-6f) << "open: the bar jumps, no reopening";

        prompt->SetProgress(1);
        EXPECT_EQ(barEvents, 0) << "the bar moves without its callbacks";
        EXPECT_EQ(prompt->isOpen(), !autoClose);
        EXPECT_EQ(prompt->mainButton->gameObject()->activeSelf(), !autoClose);
        Object::DestroyImmediate(prompt->gameObject());
    }
}

TEST_F(PromptTest, ACancellableProgressPromptShowsItsButtonFromTheStart) {
    auto* prompt = MakePrompt<KUI_ProgressPrompBase>("Progress");
    prompt->tProgressBar.Reset(MakeToggle("Bar", prompt->gameObject()));
    prompt->canCancel = true;
    // The bar is filled first, so the 0 at the end proves that Show emptied it.
    prompt->tProgressBar->QuickShow();
    prompt->Show();
    EXPECT_TRUE(prompt->mainButton->gameObject()->activeSelf());
    EXPECT_EQ(prompt->tProgressBar->progress, 0) << "the bar starts empty";
}

// This prompt has showAnim, titleText and inputField where the others have tMainShow and title, so
// MakePrompt does not fit it and the constructor does the wiring.
class TextInputPromptTest : public PromptTest {
protected:
    TextInputPromptTest() {
        Runtime::ConstructionScope scope;
        GameObject* g = MakeImage("Ask", root(), {0, 0}, {800, 600})->gameObject();
        prompt = g->AddComponent<KUI_TextInputPrompt>();
        prompt->showAnim.Reset(g->AddComponent<KToggle>());
        prompt->titleText.Reset(MakeRect("Title", g, {0, 200}, {700, 100})->gameObject()->AddComponent<Text>());
        GameObject* fieldObject = MakeImage("Field", g, {0, 0}, {700, 100})->gameObject();
        field = fieldObject->AddComponent<InputField>();
        field->textComponent.Reset(
            MakeRect("Text", fieldObject, {0, 0}, {680, 90})->gameObject()->AddComponent<RichTextLabel>());
        prompt->inputField.Reset(field);
    }
    KUI_TextInputPrompt* prompt = nullptr;
    InputField* field = nullptr;
};

TEST_F(TextInputPromptTest, SubmitHandsTheTextOverOnceAndCloses) {
    EXPECT_FALSE(prompt->showAnim->isOpen);
    int oldListenerCalls = 0;
    // Added before Show, which puts Ada in the field. The count of 0 shows that this change no
    // longer reached the listener.
    field->onValueChanged.AddListener([&](std::string) { ++oldListenerCalls; });
    std::vector<std::string> got;
    prompt->Show([&](const std::string& s) { got.push_back(s); }, "Your name", "Ada");
    EXPECT_EQ(prompt->titleText->text(), "Your name");
    EXPECT_EQ(field->text(), "Ada");
    EXPECT_TRUE(prompt->showAnim->isOpen);
    EXPECT_EQ(oldListenerCalls, 0) << "the code listeners of the field were replaced";

    field->SetText("Ada L");
    prompt->Submit();
    EXPECT_EQ(got, (std::vector<std::string>{"Ada L"}));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(prompt->showAnim->isOpen);
    EXPECT_FALSE(prompt->hasPendingCallback());

    // No callback is pending now. Submit still clears the field and leaves the prompt closed, but
    // got keeps its one entry.
    field->SetText("again");
    prompt->Submit();
    EXPECT_EQ(got.size(), 1u) << "the callback was dropped";
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(prompt->showAnim->isOpen);
}

TEST_F(TextInputPromptTest, ACallbackThatAsksAgainKeepsThePromptOpen) {
    std::vector<std::string> got;
    // The inner Show runs while Submit is still inside the first callback. Submit must neither
    // drop the callback set there nor close the prompt afterwards, or the second answer would be
    // lost.
    prompt->Show([&](const std::string& s) {
        got.push_back(s);
        prompt->Show([&](const std::string& t) { got.push_back("second " + t); }, "Again");
    });
    field->SetText("one");
    prompt->Submit();
    EXPECT_TRUE(prompt->showAnim->isOpen);
    EXPECT_TRUE(prompt->hasPendingCallback());
    field->SetText("two");
    prompt->Submit();
    EXPECT_EQ(got, (std::vector<std::string>{"one", "second two"}));
}

}  // namespace
