/*
 * Drives buttons, radio buttons, hold buttons and a radio menu with simulated pointer input, and
 * checks callbacks, looks and the order of both. MakeButton and MakeRadio build a widget under the
 * fixture's root and attach its looks. For a plain button the recording states write into the
 * shared journal: goN when a move to state N starts, atN when it is reached, snapN for a jump, so
 * a test can compare a whole sequence. Animations and repeats need stepped time, so each test
 * steps between an action and the check of its end result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"
#include "toolkit/ui/KUI_RadioButtonMenu.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;
using Journal = std::vector<std::string>;

namespace {

class ButtonTest : public widget_test::WidgetTest {
protected:
    // A plain button at the canvas centre with its four states.
    KUI_Button* MakeButton(const std::string& name = "Button") {
        // The image comes first because the button is added to the image's own object, and its 300
        // by 120 area is what a press at the centre hits.
        Image* img = MakeImage(name, root(), {0, 0}, {300, 120});
        auto* b = img->gameObject()->AddComponent<KUI_Button>();
        states = MakeButtonStates(img->gameObject());
        b->sPressStates.Reset(states);
        // Entries written while the button is set up are dropped, so a test's expected journal
        // starts with its own first action.
        journal.clear();
        return b;
    }
    // A radio button at x (canvas units) with its state and highlight toggles.
    template <class T = KUI_RadioButton> T* MakeRadio(const std::string& name, float x) {
        Image* img = MakeImage(name, root(), {x, 0}, {150, 150});
        auto* r = img->gameObject()->AddComponent<T>();
        // The object names derive from the button's name, so several radios in one test keep
        // distinct toggles.
        r->tButtonState.Reset(MakeToggle(name + "/State", img->gameObject(), 0.1f));
        r->tPressHighlight.Reset(MakeToggle(name + "/Highlight", img->gameObject(), 0.1f));
        // The looks must not catch the pointer instead of the button.
        r->tButtonState->template GetComponent<Image>()->raycastTarget = false;
        // The template keyword is required here: r has a type that depends on T, and without it
        // the angle bracket would be read as less-than.
        r->tPressHighlight->template GetComponent<Image>()->raycastTarget = false;
        return r;
    }
    // Set by MakeButton and null until then, so tests that build only radios must not read it. A
    // second MakeButton call in one test would replace it.
    widget_test::RecordingState* states = nullptr;
};

TEST_F(ButtonTest, ATapGoesPressedNormalClickedNormalWithOneClickBeforeTheClickedState) {
    KUI_Button* button = MakeButton();
    int clicks = 0;
    button->onClick.AddListener([&] {
        ++clicks;
        journal.push_back("click");
        // This runs inside the callback, so it pins the moment of the click and not just its
        // count.
        EXPECT_NE(states->currentState, 2) << "onClick comes before the clicked state is reached";
    });

    Press(ScreenAt({0, 0}));
    EXPECT_EQ(states->targetState, 1);
    StepSeconds(0.2f);
    EXPECT_EQ(states->currentState, 1);
    Release(ScreenAt({0, 0}));
    // The release asks for state 0 and then at once for state 2, so only the second target is
    // visible here. That is why the journal below has go0 with no at0 before go2.
    EXPECT_EQ(states->targetState, 2);
    StepSeconds(0.5f);

    EXPECT_EQ(clicks, 1);
    // The last go0 and at0 come without further input: after reaching the clicked state the button
    // goes back to normal by itself.
    EXPECT_EQ(journal, (Journal{"go1", "at1", "go0", "go2", "click", "at2", "go0", "at0"}));
    EXPECT_EQ(states->currentState, 0);
    EXPECT_EQ(states->targetState, 0);
}

TEST_F(ButtonTest, ANonInteractableButtonIgnoresTheTapButStillShowsItsInactiveState) {
    KUI_Button* button = MakeButton();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->SetActive(false);
    StepSeconds(0.2f);
    EXPECT_EQ(journal, (Journal{"go3", "at3"}));
    EXPECT_FALSE(button->interactable);

    journal.clear();
    // Both ways in are tried, the pointer and the direct call, since the interactable check has to
    // hold for either.
    Tap(ScreenAt({0, 0}));
    button->OnButtonCliked();
    StepSeconds(0.3f);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(states->currentState, 3);

    button->SetQuickActive(true);
    // A single snap entry shows that the quick form neither starts a move nor waits for one; the
    // test steps no time before checking.
    EXPECT_EQ(journal, (Journal{"snap0"}));
    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ANonInteractableToggleButtonIgnoresTheTapAndShowsItsDisabledLook) {
    Image* img = MakeImage("TButton", root(), {0, 0}, {300, 120});
    auto* b = img->gameObject()->AddComponent<KUI_TButton>();
    b->tOnPress.Reset(MakeToggle("Press", img->gameObject(), 0.1f));
    b->tOnInteractable.Reset(MakeToggle("Disabled", img->gameObject(), 0.1f));
    b->tOnPress->GetComponent<Image>()->raycastTarget = false;
    b->tOnInteractable->GetComponent<Image>()->raycastTarget = false;
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });

    b->SetInteractable(false);
    EXPECT_TRUE(b->tOnInteractable->isOpen) << "the disabled look shows";
    Press(ScreenAt({0, 0}));
    EXPECT_FALSE(b->tOnPress->isOpen);
    Release(ScreenAt({0, 0}));
    b->OnButtonCliked();
    EXPECT_EQ(clicks, 0);
    // The direct call must not start the press flash either, so the toggle is checked for movement
    // as well as for being closed.
    EXPECT_FALSE(b->tOnPress->isRunning());

    b->SetInteractable(true);
    EXPECT_FALSE(b->tOnInteractable->isOpen);
    Press(ScreenAt({0, 0}));
    EXPECT_TRUE(b->tOnPress->isOpen);
    Release(ScreenAt({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The click flashes the press look: shown, then hidden again.
    EXPECT_TRUE(b->tOnPress->isOpen);
    // The flash needs time to open and close again. Progress 0 below shows that the closing has
    // finished, while isOpen alone turns false when it starts.
    StepSeconds(0.4f);
    EXPECT_FALSE(b->tOnPress->isOpen);
    EXPECT_EQ(b->tOnPress->progress, 0);

    b->SetQuickActive(false);
    // No time is stepped after SetQuickActive, so full progress can only come from a jump.
    EXPECT_EQ(b->tOnInteractable->progress, 1) << "at once";
}

TEST_F(ButtonTest, SetTwiceLeavesOneCodeListenerAndKeepsTheSceneBoundOnes) {
    KUI_Button* button = MakeButton();
    Journal ran;
    // Persistent listeners stand for those bound in a scene. Set replaces runtime listeners only,
    // so this one has to survive both calls below.
    button->onClick.AddPersistentListener([&] { ran.push_back("scene"); });
    button->Set([&] { ran.push_back("first"); });
    button->Set([&] { ran.push_back("second"); });
    EXPECT_EQ(button->onClick.GetRuntimeListenerCount(), 1);
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 1);
    Tap(ScreenAt({0, 0}));
    // The persistent listener runs before the runtime one, and "first" is missing because the
    // second Set removed it.
    EXPECT_EQ(ran, (Journal{"scene", "second"}));

    Image* img = MakeImage("TButton", root(), {0, 400}, {100, 100});
    auto* t = img->gameObject()->AddComponent<KUI_TButton>();
    t->Set([&] { ran.push_back("t1"); });
    t->Set([&] { ran.push_back("t2"); });
    EXPECT_EQ(t->onClick.GetRuntimeListenerCount(), 1);
}

TEST_F(ButtonTest, LabelledButtonsWriteTheirTitleAndTakeTheAction) {
    Image* img = MakeImage("Labelled", root(), {0, 0}, {300, 120});
    auto* b = img->gameObject()->AddComponent<KUI_ButtonTextPro>();
    // The label has to be attached before Set, which writes the title into it.
    b->text.Reset(CreateUIObject("Label", img->gameObject())->gameObject()->AddComponent<RichTextLabel>());
    int clicks = 0;
    b->Set("Start the trail", [&] { ++clicks; });
    EXPECT_EQ(b->text->text(), "Start the trail");
    b->OnButtonCliked();
    EXPECT_EQ(clicks, 1);

    auto* plain = MakeImage("Plain", root(), {0, 300}, {300, 120})->gameObject()->AddComponent<KUI_ButtonText>();
    plain->text.Reset(CreateUIObject("Label", plain->gameObject())->gameObject()->AddComponent<Text>());
    plain->Set("Plain", [] {});
    EXPECT_EQ(plain->text->text(), "Plain");
}

TEST_F(ButtonTest, RadioButtonTapFlipsAndReportsTheNewStateWhileTheToggleStillMoves) {
    auto* radio = MakeRadio("Radio", 0);
    std::vector<bool> seen;
    radio->OnToggle.AddListener([&](bool s) {
        // The second tap unselects, so this listener runs with true and then false, and its two
        // checks apply to both directions.
        seen.push_back(s);
        EXPECT_EQ(radio->IsSelected(), s);
        EXPECT_TRUE(radio->tButtonState->isRunning()) << "the state is new before the animation ends";
    });
    Press(ScreenAt({0, 0}));
    EXPECT_TRUE(radio->tPressHighlight->isOpen);
    Release(ScreenAt({0, 0}));
    EXPECT_FALSE(radio->tPressHighlight->isOpen);
    EXPECT_TRUE(radio->IsSelected());
    // Lets the first flip finish, so the running toggle seen in the second callback belongs to the
    // second tap.
    StepSeconds(0.3f);
    Tap(ScreenAt({0, 0}));
    EXPECT_FALSE(radio->IsSelected()) << "a tap on a selected button unselects it";
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ButtonTest, ReleaseOverANonInteractableRadioHidesTheHighlightButDoesNotFlip) {
    auto* radio = MakeRadio("Radio", 0);
    int events = 0;
    radio->OnToggle.AddListener([&](bool) { ++events; });
    Press(ScreenAt({0, 0}));
    EXPECT_TRUE(radio->tPressHighlight->isOpen);
    // Interactivity is lost between press and release. The release still has to clear the
    // highlight, or it would stay lit on a disabled button.
    radio->SetInteractable(false);
    Release(ScreenAt({0, 0}));
    EXPECT_FALSE(radio->tPressHighlight->isOpen);
    EXPECT_FALSE(radio->IsSelected());
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(radio->GetIsInteractable());

    Press(ScreenAt({0, 0}));
    EXPECT_FALSE(radio->tPressHighlight->isOpen) << "no highlight while not interactable";
}

TEST_F(ButtonTest, RadioSelectionOperationsAndTheirEvents) {
    auto* radio = MakeRadio<KUI_RadioButtonText>("Radio", 0);
    radio->text.Reset(CreateUIObject("Label", radio->gameObject())->gameObject()->AddComponent<RichTextLabel>());
    std::vector<bool> seen;
    radio->OnToggle.AddPersistentListener([&](bool s) { seen.push_back(s); });
    // This listener records the opposite value on purpose: if the next Set failed to remove it,
    // wrong values would show up in seen.
    radio->Set("Yes", [&](bool s) { seen.push_back(!s); });
    radio->Set([&](bool s) { seen.push_back(s); });
    EXPECT_EQ(radio->OnToggle.GetRuntimeListenerCount(), 1);
    // Set with only an action leaves the title from the earlier call in place.
    EXPECT_EQ(radio->GetText(), "Yes");

    radio->Select();
    EXPECT_TRUE(radio->GetState());
    EXPECT_TRUE(seen.empty()) << "Select raises no event";
    radio->Unselect();
    EXPECT_FALSE(radio->IsSelected());
    // One event gives two entries, one from the persistent listener and one from the runtime
    // listener.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    radio->Unselect();
    EXPECT_EQ(seen.size(), 2u) << "unselecting an unselected button says nothing";
    radio->ToggleTButton();
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
    seen.clear();
    // The button is selected at this point, so this is a real change of state that must stay
    // silent. The calls down to the empty check are silent too.
    radio->ForceUnselect();
    radio->QuickSelect();
    EXPECT_EQ(radio->tButtonState->progress, 1);
    radio->UnselectNoCallback();
    radio->QuickUnselectNoCallbacks();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(radio->tButtonState->progress, 0);
    // Reports the present state to both listeners without changing it, hence two times false.
    radio->InvokeCurrentState();
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(ButtonTest, AHoldFiresAtOnceThenAfterTheInitialDelayThenEveryRepeatDelay) {
    auto* hold = MakeRadio<KUI_ButtonHold>("Hold", 0);
    std::vector<double> at;
    hold->onClick.AddListener([&] { at.push_back(Time::time()); });
    std::vector<bool> toggled;
    hold->OnToggle.AddListener([&](bool s) { toggled.push_back(s); });

    FingerDown(0, ScreenAt({0, 0}));
    rt.Step();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_TRUE(hold->IsSelected());
    // With the frame above this makes 66 frames, so clicks fall at 0, 0.5, 0.75 and 1.0 s and the
    // next, due at 1.25 s, is never reached.
    rt.StepFrames(65);  // 1.1 s held in all
    FingerUp(0, ScreenAt({0, 0}));
    rt.Step();
    // A further second without the finger would bring more clicks if the release had not ended the
    // repeat.
    StepSeconds(1);

    ASSERT_EQ(at.size(), 4u);
    // Relies on the component's default delays, 0.5 s before the first repeat and 0.25 s between
    // later ones.
    const float expected[] = {0, 0.5f, 0.75f, 1.0f};
    // Times are taken relative to the first click, with a tolerance of one and a half frames
    // because clicks can only fall on a frame.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(at[static_cast<size_t>(i)] - at[0], expected[i], 1.5 / 60) << i;
    EXPECT_FALSE(hold->IsSelected());
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
}

TEST_F(ButtonTest, ANewPressRestartsTheRepeatAndDeactivationEndsIt) {
    auto* hold = MakeRadio<KUI_ButtonHold>("Hold", 0);
    int clicks = 0;
    hold->onClick.AddListener([&] { ++clicks; });
    PointerEventData e;
    hold->OnPointerDown(e);
    // Stops short of the 0.5 s initial delay, so the first press has clicked just once.
    StepSeconds(0.4f);
    hold->OnPointerDown(e);  // no release in between: the first repeat must not go on
    StepSeconds(0.4f);
    // At 0.8 s only the two presses have clicked. A surviving first repeat would have added clicks
    // at 0.5 and 0.75 s.
    EXPECT_EQ(clicks, 2);
    StepSeconds(0.2f);
    // Now 0.6 s after the second press: its first repeat came at 0.5 s and the next is due at 0.75
    // s.
    EXPECT_EQ(clicks, 3);
    // Reactivating the object must not resume the repeat, although no release was ever sent.
    hold->gameObject()->SetActive(false);
    hold->gameObject()->SetActive(true);
    StepSeconds(1);
    EXPECT_EQ(clicks, 3);

    hold->interactable = false;
    hold->OnPointerDown(e);
    hold->OnPointerClick(e);
    EXPECT_EQ(clicks, 3);
    hold->interactable = true;
    hold->OnPointerClick(e);
    EXPECT_EQ(clicks, 4) << "a direct click fires once";
}

TEST_F(ButtonTest, MenuWithForceOneOpenKeepsTheOpenButtonShutToTaps) {
    GameObject* menuObject = GameObject::Create("Menu", root());
    auto* menu = menuObject->AddComponent<KUI_RadioButtonMenu>();
    std::vector<KUI_RadioButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(MakeRadio("Option" + std::to_string(i), -300.0f + 300.0f * static_cast<float>(i)));
        menu->toggles.emplace_back(buttons.back());
    }
    // Link has to follow the filling of toggles, as it connects the menu to the buttons in that
    // list.
    menu->Link();
    std::vector<int> selected;
    menu->onToggleSelected.AddListener([&](int i) { selected.push_back(i); });

    Tap(ScreenAt({0, 0}));
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_EQ(menu->current, 1);
    EXPECT_TRUE(buttons[1]->IsSelected());
    // The menu locks the open button by making it non-interactable, which is how the next tap is
    // ignored.
    EXPECT_FALSE(buttons[1]->GetIsInteractable());
    Tap(ScreenAt({0, 0}));
    EXPECT_TRUE(buttons[1]->IsSelected()) << "the open button cannot be closed by a tap";

    Tap(ScreenAt({-300, 0}));
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));
    EXPECT_FALSE(buttons[1]->IsSelected());
    // The button that closes is unlocked again, otherwise it could never be chosen a second time.
    EXPECT_TRUE(buttons[1]->GetIsInteractable());

    menu->Set(2);
    EXPECT_EQ(selected, (std::vector<int>{1, 0})) << "Set raises no selection event";
    EXPECT_EQ(menu->current, 2);
    EXPECT_FALSE(buttons[0]->IsSelected());
    EXPECT_TRUE(buttons[0]->GetIsInteractable());
    EXPECT_TRUE(buttons[2]->IsSelected());
    EXPECT_EQ(buttons[2]->tButtonState->progress, 1) << "shown at once";
    EXPECT_FALSE(buttons[2]->GetIsInteractable());

    menu->Link();
    Tap(ScreenAt({-300, 0}));
    EXPECT_EQ(selected, (std::vector<int>{1, 0, 0})) << "linking again does not double the listeners";
    // Valid indexes are 0 to 2, so this one is reported as an error in the log.
    menu->Set(7);
    EXPECT_TRUE(log.Contains(LogType::Error, "no button 7"));
}

TEST_F(ButtonTest, MenuLinkTakesTheLastSelectedButtonAsCurrent) {
    GameObject* menuObject = GameObject::Create("Menu", root());
    auto* menu = menuObject->AddComponent<KUI_RadioButtonMenu>();
    for (int i = 0; i < 3; ++i) menu->toggles.emplace_back(MakeRadio("Option" + std::to_string(i), 300.0f * static_cast<float>(i)));
    // Two buttons are selected before linking, so Link has to choose, and the higher index wins.
    menu->toggles[0]->QuickSelect();
    menu->toggles[2]->QuickSelect();
    menu->Link();
    EXPECT_EQ(menu->current, 2);
    menu->forceOneOpen = false;
    menu->toggles[0]->ToggleTButton();
    EXPECT_EQ(menu->current, 0);
    EXPECT_TRUE(menu->toggles[0]->GetIsInteractable()) << "without forceOneOpen the open button stays tappable";
    // Turning forceOneOpen off frees the open button but does not allow two: choosing one still
    // closes the other.
    EXPECT_FALSE(menu->toggles[2]->IsSelected());
}

}  // namespace
