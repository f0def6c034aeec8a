/*
 * Tests four menu widgets: a rail of panels driven by radio buttons, tabs ordered by canvas, a
 * panel that computes its places off screen, and a menu that outlives scene changes. The rail
 * tests record events in the fixture's journal, so they can check which callbacks ran and in what
 * order. Toggles animate, so most checks follow a StepSeconds longer than the animation. The
 * simple menu tests load scenes through the runtime, and each load runs the same builder again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/scene/ui/Canvas.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_MoveSidePanel.h"
#include "toolkit/ui/KUI_RadioButton.h"
#include "toolkit/ui/KUI_RailMenu.h"
#include "toolkit/ui/KUI_SimpleMenu.h"
#include "toolkit/ui/KUI_TabMenu.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

class MenuTest : public widget_test::WidgetTest {
protected:
    // A radio button whose selected look is a toggle of its own.
    KUI_RadioButton* MakeRadio(const std::string& name) {
        Image* img = MakeImage(name, root(), {0, 0}, {50, 50});
        auto* radio = img->gameObject()->AddComponent<KUI_RadioButton>();
        radio->tButtonState = MakeToggle(name + "State", img->gameObject(), 0.1f);
        return radio;
    }
};

// ---------------------------------------------------------------- rail menu

class RailMenuTest : public MenuTest {
protected:
    RailMenuTest() {
        // Built as a scene is: the rail wakes with its fields set.
        Runtime::ConstructionScope scope;
        rail = root()->AddComponent<KUI_RailMenu>();
        rail->railMenu = MakeToggle("Rail", nullptr);
        for (int i = 0; i < 2; ++i) {
            KToggle* panel = MakeToggle("Panel" + std::to_string(i), nullptr, 0.2f);
            // The number is captured by value, so each listener keeps its own. The journal then
            // reads "hid0" when panel 0 is hidden, and "radio0+" or "radio0-" when its button
            // changes.
            panel->onHide.AddPersistentListener([this, i] { journal.push_back("hid" + std::to_string(i)); });
            rail->menuPanels.emplace_back(panel);
            KUI_RadioButton* radio = MakeRadio("Radio" + std::to_string(i));
            radio->OnToggle.AddPersistentListener([this, i](bool on) { journal.push_back("radio" + std::to_string(i) + (on ? "+" : "-")); });
            radios.push_back(radio);
        }
        rail->SetRadioButtons(radios);
    }
    // Runs after the constructor has closed its scope, so the rail is awake by then. It is shown
    // without callbacks, so no show event of the rail fires before a test starts.
    void SetUp() override { rail->railMenu->QuickShowNoCallbacks(); }
    // No range check: i has to be 0 or 1, the two panels built above.
    KToggle* Panel(int i) { return rail->menuPanels[static_cast<size_t>(i)].get(); }

    KUI_RailMenu* rail = nullptr;
    std::vector<KUI_RadioButton*> radios;
};

TEST_F(RailMenuTest, OpeningBWhileAIsOpenClosesAQuietlyThenShowsB) {
    // Selecting the button and opening the panel are separate calls here, because the fixture
    // connects no button event to Open.
    radios[0]->Select();
    rail->Open(0);
    StepSeconds(0.3f);
    radios[1]->Select();
    // Drops what the set-up and the selections wrote, so that only the effects of Open(1) are left
    // to compare.
    journal.clear();
    rail->Open(1);
    StepSeconds(0.3f);
    EXPECT_EQ(rail->currentlyOpen(), 1);
    EXPECT_FALSE(radios[0]->IsSelected());
    EXPECT_FALSE(Panel(0)->isOpen);
    EXPECT_TRUE(Panel(1)->isOpen);
    EXPECT_FLOAT_EQ(Panel(1)->progress, 1);
    // Neither A's hide event nor its button's event ran.
    EXPECT_EQ(journal, std::vector<std::string>{});
    // A's close listener went with it: hiding A again later leaves B open.
    Panel(0)->Hide();
    StepSeconds(0.3f);
    EXPECT_EQ(rail->currentlyOpen(), 1);
    EXPECT_TRUE(Panel(1)->isOpen);
}

TEST_F(RailMenuTest, OpeningTheOpenPanelAgainClosesItAndUnselectsItsButtonWithItsEvent) {
    radios[0]->Select();
    rail->Open(0);
    StepSeconds(0.3f);
    journal.clear();
    rail->Open(0);
    StepSeconds(0.3f);
    EXPECT_EQ(rail->currentlyOpen(), -1);
    EXPECT_FALSE(Panel(0)->isOpen);
    EXPECT_FALSE(radios[0]->IsSelected());
    // The order matters: the button's event comes first and the panel's hide event after it.
    // Opening another panel, by contrast, raises neither.
    EXPECT_EQ(journal, (std::vector<std::string>{"radio0-", "hid0"}));
}

TEST_F(RailMenuTest, HidingTheRailClosesTheOpenPanelAndAPanelClosingItselfClearsTheRail) {
    radios[1]->Select();
    rail->Open(1);
    StepSeconds(0.3f);
    rail->CloseAll();
    StepSeconds(0.3f);
    EXPECT_EQ(rail->currentlyOpen(), -1);
    EXPECT_FALSE(Panel(1)->isOpen);
    EXPECT_FALSE(radios[1]->IsSelected());

    // Shows the rail again, the same state SetUp leaves, before a panel is opened for the second
    // half.
    rail->railMenu->QuickShowNoCallbacks();
    rail->Open(0);
    StepSeconds(0.3f);
    // The rail is not told directly; it has to notice through its own listener on the panel and go
    // back to -1.
    Panel(0)->Hide();  // its own close button
    StepSeconds(0.3f);
    EXPECT_EQ(rail->currentlyOpen(), -1);
}

TEST_F(RailMenuTest, APanelNumberOutsideTheRailIsRefusedAndSaid) {
    // Only indices 0 and 1 exist. The call must log an error and leave the rail as it was, with
    // nothing open.
    rail->Open(5);
    EXPECT_EQ(rail->currentlyOpen(), -1);
    EXPECT_TRUE(log.Contains(LogType::Error, "no panel 5"));
}

// ---------------------------------------------------------------- tab menu

TEST_F(MenuTest, TheTabWhoseShowStartsIsDrawnInFrontOfTheOthers) {
    auto* tabs = root()->AddComponent<KUI_TabMenu>();
    // The tab in front gets this order and the others one less, so with 10 the values to expect
    // are 10 and 9.
    tabs->largestCanvasOrder = 10;
    std::vector<KToggle*> toggles;
    std::vector<Canvas*> canvases;
    std::vector<int> tokens;
    for (int i = 0; i < 3; ++i) {
        KToggle* t = MakeToggle("Tab" + std::to_string(i), nullptr);
        auto* c = t->gameObject()->AddComponent<Canvas>();
        toggles.push_back(t);
        canvases.push_back(c);
        // Subscribe returns a token, and later calls name the tab by it. Tokens are consecutive
        // but need not start at 0, so the checks compare them with each other.
        tokens.push_back(tabs->Subscribe(t, c));
    }
    for (Canvas* c : canvases) EXPECT_EQ(c->sortingOrder, 9);
    EXPECT_EQ(tokens[1], tokens[0] + 1);
    EXPECT_EQ(tokens[2], tokens[1] + 1);

    // The order is checked without stepping a frame: it changes as the show starts, not when the
    // animation is done.
    toggles[1]->Show();
    EXPECT_EQ(canvases[0]->sortingOrder, 9);
    EXPECT_EQ(canvases[1]->sortingOrder, 10);
    EXPECT_EQ(canvases[2]->sortingOrder, 9);
    // Brings a tab to the front by token alone, without showing it, and the former front tab drops
    // back to 9.
    tabs->SetAsPriority(tokens[2]);
    EXPECT_EQ(canvases[1]->sortingOrder, 9);
    EXPECT_EQ(canvases[2]->sortingOrder, 10);

    EXPECT_TRUE(tabs->Unsubcribe(tokens[0]));
    // The token is used up by the first call, so a second one finds nothing and returns false.
    EXPECT_FALSE(tabs->Unsubcribe(tokens[0]));
    StepSeconds(0.3f);
    tabs->HideAll();
    StepSeconds(0.3f);
    EXPECT_FALSE(toggles[1]->isOpen);
    EXPECT_FALSE(toggles[2]->isOpen);
}

// ---------------------------------------------------------------- side panel places

TEST_F(MenuTest, SidePanelPlacesFollowTheAnchor) {
    using A = KUI_MoveSidePanel::Anchor;
    // Each case gives the places InitLayout must compute. On the right the panel hides at the
    // canvas width plus half its own, 1080 + 150 = 1230; LeftSide hides at its start minus its
    // full width, 40 - 300 = -260. Bottom and Top move only in y and keep x at 40.
    struct Case {
        A anchor;
        Vector3 on, off;
    };
    // A 300 x 200 panel with a centred pivot at (40, 60) on the 1080-wide canvas.
    const Case cases[] = {
        {A::RightSide, {150, 60, 0}, {1080 + 150, 60, 0}},  {A::LeftSide, {150, 60, 0}, {40 - 300, 60, 0}},
        {A::RightFullScreen, {0, 0, 0}, {1080 + 150, 60, 0}}, {A::LeftFullScreen, {0, 0, 0}, {-(1080 + 150), 60, 0}},
        {A::Bottom, {40, 0, 0}, {40, -200, 0}},             {A::Top, {40, 60, 0}, {40, 200, 0}},
    };
    for (const Case& c : cases) {
        KToggle* t = MakeToggle("Panel", nullptr);
        RectTransform* r = t->gameObject()->GetComponent<RectTransform>();
        r->SetSizeDelta({300, 200});
        r->SetAnchoredPosition({40, 60});
        auto* layout = t->gameObject()->AddComponent<KUI_MoveSidePanel>();
        layout->anchor = c.anchor;
        layout->setOnPosition = true;
        layout->targetToggle = t;
        layout->targetRect = r;
        // Link has to come before InitLayout, as it fills targetAnimation, which is used from here
        // on.
        layout->Link();
        ASSERT_NE(layout->targetAnimation, nullptr);
        TM_RcT_Move* move = layout->targetAnimation;
        // The starting place. Coordinates an anchor does not change must come through from here,
        // such as the 60 in the RightSide case.
        move->moveOn = {40, 60, 0};
        layout->InitLayout();
        // Converted to a number so that a failure message can print which case it was.
        const int anchor = static_cast<int>(c.anchor);
        EXPECT_NEAR(move->moveOff.x, c.off.x, 1e-3f) << anchor;
        EXPECT_NEAR(move->moveOff.y, c.off.y, 1e-3f) << anchor;
        EXPECT_NEAR(move->moveOn.x, c.on.x, 1e-3f) << anchor;
        EXPECT_NEAR(move->moveOn.y, c.on.y, 1e-3f) << anchor;
        // Hidden at once, where its off place is.
        EXPECT_FALSE(t->isOpen) << anchor;
        EXPECT_NEAR(r->anchoredPosition().y, c.off.y, 1e-3f) << anchor;
        // Linking and laying out must share a single move module; a second one would drive the
        // same rect.
        EXPECT_EQ(t->GetModulesOfType<TM_RcT_Move>(typeid(TM_RcT_Move)).size(), 1u) << anchor;
        // Destroyed at once, so that the next case starts without this panel, which has the same
        // name.
        Object::DestroyImmediate(t->gameObject());
    }
}

// ---------------------------------------------------------------- simple menu

class SimpleMenuTest : public MenuTest {
protected:
    SimpleMenuTest() {
        // The three scenes share one builder, so every load creates another menu. This is how the
        // tests get a second copy for the surviving one to compete with.
        rt.SetBuildList({{"Zero", [this](Scene&) { BuildMenuScene(); }},
                         {"One", [this](Scene&) { BuildMenuScene(); }},
                         {"Two", [this](Scene&) { BuildMenuScene(); }}});
        rt.LoadSceneNow(0);
        rt.Step();
    }
    void BuildMenuScene() {
        ++built;
        MakeEventSystem();
        Canvas* c = MakeCanvas("MenuCanvas");
        GameObject* g = c->gameObject();
        auto* menu = g->AddComponent<KUI_SimpleMenu>();
        menu->MenuToggle = MakeToggle("MenuPanel", g);
        for (int i = 0; i < 3; ++i) {
            Image* img = MakeImage("Scene" + std::to_string(i), g, {0, 0}, {10, 10});
            // Entries 0 to 2 hold scene numbers and entry 3, added below, holds a panel's toggle.
            // The tests address them by these positions.
            menu->AddEntry(MenuButton(img->gameObject()->AddComponent<KUI_TButton>(), i));
        }
        Image* panelButton = MakeImage("PanelEntry", g, {0, 0}, {10, 10});
        KToggle* panel = MakeToggle("Panel", g);
        menu->AddEntry(MenuButton(panelButton->gameObject()->AddComponent<KUI_TButton>(), panel));
        // Called after the last entry is added, so that it can hide the entry of the scene now
        // active.
        menu->EnableAllButtonsExceptForScene();
    }
    // Looked up anew on each call, because the menu belongs to no single scene.
    KUI_SimpleMenu* Menu() { return KUI_SimpleMenu::persistentMenu(); }
    bool EntryActive(int i) { return Menu()->entries()[static_cast<size_t>(i)].Button->gameObject()->activeSelf(); }
    int built = 0;
};

TEST_F(SimpleMenuTest, OneMenuForTheAppItsCopyInALaterSceneRemovesItselfAndTheShownScenesEntryIsHidden) {
    KUI_SimpleMenu* first = Menu();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(EntryActive(0));
    EXPECT_TRUE(EntryActive(1));
    first->LoadScene(2);
    StepSeconds(0.5f);
    // The second scene did run its builder and make its own menu, yet the checks below find the
    // first one and no other.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(Menu(), first);
    EXPECT_EQ(rt.FindObjectsOfType<KUI_SimpleMenu>(true).size(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 2);
    EXPECT_TRUE(EntryActive(0));
    EXPECT_TRUE(EntryActive(1));
    EXPECT_FALSE(EntryActive(2));
    // A scene loaded by someone else: its entry is the one hidden.
    SceneManager::LoadScene(1);
    // The menu was not asked for this load, so it has to follow the scene change by itself to hide
    // entry 1 and bring entry 2 back.
    StepSeconds(0.3f);
    EXPECT_TRUE(EntryActive(2));
    EXPECT_FALSE(EntryActive(1));
}

TEST_F(SimpleMenuTest, APanelOpenedFromTheMenuHidesItsOwnEntryUntilItCloses) {
    KUI_SimpleMenu* menu = Menu();
    // Puts the menu in its open state at once, so that the press below has something to close.
    menu->MenuToggle->QuickShowNoCallbacks();
    KToggle* panel = menu->entries()[3].toggle.get();
    // The entry is found by its button, and entry 3 leads to a panel instead of a scene.
    menu->ButtonPressed(menu->entries()[3].Button.get());
    StepSeconds(0.5f);
    EXPECT_EQ(menu->currentlyOpenToggle(), panel);
    EXPECT_TRUE(panel->isOpen);
    EXPECT_FALSE(menu->MenuToggle->isOpen);
    EXPECT_FALSE(EntryActive(3));
    // Nothing may stay attached to the menu's hide event; a leftover listener would run again the
    // next time the menu closed.
    EXPECT_EQ(menu->MenuToggle->onHide.GetRuntimeListenerCount(), 0);
    panel->Hide();
    StepSeconds(0.5f);
    EXPECT_TRUE(EntryActive(3));
}

}  // namespace
