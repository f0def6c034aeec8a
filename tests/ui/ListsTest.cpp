/*
 * Drives the toolkit's list widgets by calling their handlers directly and checks what reaches the
 * callbacks, which entries stay active and where the rects end up. Widgets are put together inside
 * a Runtime::ConstructionScope, and the runtime is stepped after the scope closes and before the
 * widget is used. ListsTest supplies the entry templates and a ready submit list; ReorderTest
 * extends it with a column of three draggable cards. Animations move only while frames are
 * stepped, so a check on something that slides or closes depends on the number of frames or
 * seconds stepped before it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KBUI_ItemList.h"
#include "toolkit/ui/KUI_List_KDownloadableButton.h"
#include "toolkit/ui/KUI_SelectionSubmitList.h"
#include "toolkit/ui/ReordableList.h"

using namespace platform;
using namespace Kest;

namespace {

class ListsTest : public widget_test::WidgetTest {
protected:
    // A text button entry: a label and the four button states.
    static Template ButtonTemplate() {
        return std::make_shared<ObjectTemplate>("Entry", [](GameObject& g) {
            g.AddComponent<RectTransform>()->SetSizeDelta({300, 80});
            auto* label = GameObject::Create("Label", &g)->AddComponent<Text>();
            auto* b = g.AddComponent<KUI_ButtonText>();
            b->text = label;
        });
    }
    // A radio entry with its state toggle and a label.
    static Template RadioTemplate() {
        return std::make_shared<ObjectTemplate>("Radio", [](GameObject& g) {
            g.AddComponent<RectTransform>()->SetSizeDelta({300, 80});
            auto* label = GameObject::Create("Label", &g)->AddComponent<RichTextLabel>();
            auto* state = GameObject::Create("State", &g)->AddComponent<KToggle>();
            // At 60 frames a second this is six frames, so the ten or more frames the tests step
            // are enough for the look to settle.
            state->time = 0.1f;
            auto* r = g.AddComponent<KUI_RadioButtonText>();
            r->text = label;
            r->tButtonState = state;
        });
    }
    static void Tap(KUI_RadioButton* r) {
        // One default event serves both calls, press before release, with no movement between
        // them. The handlers are called directly, so no event system or hit test takes part.
        PointerEventData e;
        r->OnPointerDown(e);
        r->OnPointerUp(e);
    }

    KUI_SelectionSubmitList* MakeSubmitList() {
        KUI_SelectionSubmitList* list = nullptr;
        {
            // The inner block closes the scope before the step, so the list wakes with listParent,
            // showAnim and radioPref already set. Stepping inside the scope would break that
            // order.
            Runtime::ConstructionScope scope;
            list = BuildSubmitList();
        }
        rt.Step();
        return list;
    }
    // Only builds and wires; it opens no scope of its own, so the caller has to hold one while it
    // runs.
    KUI_SelectionSubmitList* BuildSubmitList() {
        auto* g = MakeRect("SubmitList", root(), {0, 0}, {400, 600})->gameObject();
        auto* entries = MakeRect("Entries", g, {0, 0}, {400, 600});
        auto* anim = g->AddComponent<KToggle>();
        auto* list = g->AddComponent<KUI_SelectionSubmitList>();
        list->listParent = entries;
        list->showAnim = anim;
        list->radioPref = RadioTemplate();
        return list;
    }
    // Submitted entries stay in the pool as inactive objects, so the pool's size is not the number
    // shown. This filters on the active flag and keeps pool order, which lets the tests index the
    // result in the order of adding.
    std::vector<KUI_RadioButtonText*> Entries(KUI_SelectionSubmitList* list) {
        std::vector<KUI_RadioButtonText*> out;
        for (auto& r : list->entries().pool)
            if (r && r->gameObject()->activeSelf()) out.push_back(r.get());
        return out;
    }
};

TEST_F(ListsTest, ASelectionListReportsTheTappedTextAndStaysOpen) {
    KToggle* anim = nullptr;
    KUI_SelectionList* list = nullptr;
    {
        Runtime::ConstructionScope scope;
        auto* g = MakeRect("Selection", root(), {0, 0}, {400, 600})->gameObject();
        anim = g->AddComponent<KToggle>();
        list = g->AddComponent<KUI_SelectionList>();
        list->listParent = MakeRect("Entries", g, {0, 0}, {400, 600});
        list->showAnim = anim;
        list->seperatorPref =
            std::make_shared<ObjectTemplate>("Line", [](GameObject& l) { l.AddComponent<RectTransform>(); });
    }
    rt.Step();
    std::vector<std::string> chosen;
    // The lambda writes into a local vector by reference, so `chosen` has to be declared before
    // the list that may call it is shown.
    list->Show([&](const std::string& t) { chosen.push_back(t); }, "Files");
    list->Add(ButtonTemplate(), "A");
    // No template is given here, yet a second button must appear: the template of the first Add
    // serves again.
    list->Add("B");
    rt.StepFrames(30);
    // A separator between the two entries only.
    EXPECT_EQ(list->listParent->childCount(), 3);
    // An ASSERT, since the next line indexes the second button and would read past the end if one
    // were missing.
    ASSERT_EQ(list->buttons().size(), 2u);
    list->buttons()[1]->OnButtonCliked();
    EXPECT_EQ(chosen, std::vector<std::string>{"B"});
    EXPECT_TRUE(anim->isOpen);
    // The button list is empty at once, while the children are counted only after one more step,
    // which gives the objects time to be destroyed.
    list->Clear();
    EXPECT_TRUE(list->buttons().empty());
    rt.Step();
    EXPECT_EQ(list->listParent->childCount(), 0);
}

TEST_F(ListsTest, ASingleChoiceListKeepsOneSelectionAndSendsIt) {
    auto* list = MakeSubmitList();
    std::vector<std::string> sent;
    // The callback's parameter decides the mode: one taking a string gives a single choice, one
    // taking a vector of strings, as in the multiple-choice test, lets several entries stay
    // selected.
    list->Show([&](const std::string& t) { sent.push_back(t); });
    list->Add(std::vector<std::string>{"A", "B"});
    auto e = Entries(list);
    ASSERT_EQ(e.size(), 2u);
    Tap(e[0]);
    // The second tap must take the selection away from the first entry, so that exactly one text
    // is left to send.
    Tap(e[1]);
    rt.StepFrames(10);
    EXPECT_FALSE(e[0]->IsSelected());
    EXPECT_TRUE(e[1]->IsSelected());
    // Submit sends and hides the entries in the same call; no frame is stepped before the checks
    // below.
    list->Submit();
    EXPECT_EQ(sent, std::vector<std::string>{"B"});
    EXPECT_TRUE(Entries(list).empty());
    EXPECT_FALSE(list->showAnim->isOpen);
}

TEST_F(ListsTest, SendingNothingCallsNothingAndStillClosesTheList) {
    auto* list = MakeSubmitList();
    int calls = 0;
    list->Show([&](const std::string&) { ++calls; });
    list->Add("A");
    rt.StepFrames(20);
    // With no entry selected the callback is skipped altogether rather than called with an empty
    // text, but the closing and the hiding of entries still happen.
    list->Submit();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(list->showAnim->isOpen);
    EXPECT_TRUE(Entries(list).empty());
}

TEST_F(ListsTest, AMultipleChoiceListSendsItsSelectionInListOrderAndEntriesComeBackUnselected) {
    auto* list = MakeSubmitList();
    std::vector<std::vector<std::string>> sent;
    list->Show([&](const std::vector<std::string>& t) { sent.push_back(t); }, "Pick");
    list->Add(std::vector<std::string>{"A", "B", "C"});
    auto e = Entries(list);
    ASSERT_EQ(e.size(), 3u);
    // Tapped in the order C, A, yet the expected result is A, C: the selection is collected by
    // walking the entries, not by the time of the taps.
    Tap(e[2]);
    Tap(e[0]);
    list->Submit();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<std::string>{"A", "C"}));

    // The pool hands the same entries out again, unselected.
    list->Show([&](const std::vector<std::string>& t) { sent.push_back(t); });
    list->Add(std::vector<std::string>{"D", "E", "F"});
    auto again = Entries(list);
    ASSERT_EQ(again.size(), 3u);
    // Still three after six texts in two rounds, so the second round took entries from the pool
    // instead of making new ones.
    EXPECT_EQ(list->entries().pool.size(), 3u);
    for (auto* r : again) EXPECT_FALSE(r->IsSelected()) << r->GetText();
    EXPECT_EQ(again[0]->GetText(), "D");
}

TEST_F(ListsTest, ADownloadEntryConfirmsBeforeItsActionAndTakesNoTapWhileLoading) {
    // Held in an optional so the scope can be closed partway through the function while the
    // pointers made under it stay in reach.
    std::optional<Runtime::ConstructionScope> scope;
    scope.emplace();
    auto* g = MakeRect("Entry", root(), {0, 0}, {600, 100})->gameObject();
    auto* label = GameObject::Create("Label", g)->AddComponent<Text>();
    auto* confirmG = MakeRect("Confirm", g, {200, 0}, {150, 80})->gameObject();
    auto* confirmLabel = GameObject::Create("Label", confirmG)->AddComponent<Text>();
    auto* confirm = confirmG->AddComponent<KUI_ButtonText>();
    confirm->text = confirmLabel;
    auto* slide = confirmG->AddComponent<KToggle>();
    auto move = std::make_unique<TM_RcT_Move>();
    move->rtrSrc = confirmG->GetComponent<RectTransform>();
    // The confirm button rests at x = 200 when shown and at x = 400 when hidden, so closing it
    // takes time, and the entry's action waits for that.
    move->moveOn = {200, 0, 0};
    move->moveOff = {400, 0, 0};
    slide->AddModule(std::move(move));
    auto* icon = MakeImage("Icon", g, {-250, 0}, {60, 60});
    auto* entry = g->AddComponent<KUI_List_KDownloadableButton>();
    entry->text = label;
    entry->confirmButton = confirm;
    entry->confirmToggle = slide;
    entry->mainIcon = icon;
    scope.reset();
    rt.Step();
    int runs = 0;
    entry->Set("Panel_25.png", false, [&] { ++runs; });
    EXPECT_EQ(label->text(), "Panel_25.png");
    EXPECT_EQ(confirmLabel->text(), "Download");
    // Setting the entry again replaces the action instead of adding one: both lambdas raise the
    // same counter, and a single confirmation below must bring it to 1, not 2.
    entry->Set("Panel_25.png", true, [&] { ++runs; });
    EXPECT_EQ(confirmLabel->text(), "Select");

    entry->OnButtonCliked();
    EXPECT_TRUE(slide->isOpen);
    // The confirm button has had half a second to slide in; `runs` still at 0 shows that tapping
    // the entry alone never starts the action.
    StepSeconds(0.5f);
    EXPECT_EQ(runs, 0);
    confirm->OnButtonCliked();
    EXPECT_EQ(runs, 0);  // after the confirm button has slid away
    StepSeconds(0.3f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(slide->isOpen);

    // While loading, a tap must not bring out the confirm button; FinishLoading makes the same tap
    // work again.
    entry->StartLoading();
    entry->OnButtonCliked();
    EXPECT_FALSE(slide->isOpen);
    entry->FinishLoading();
    entry->OnButtonCliked();
    EXPECT_TRUE(slide->isOpen);
}

// Three cards of height 100 stacked downwards in a 300 high parent. The middles stand at y = -50,
// -150 and -250, and the tests state their expectations in these numbers.
class ReorderTest : public ListsTest {
protected:
    static constexpr float h = 50;  // half a card's height
    ReorderTest() {
        std::optional<Runtime::ConstructionScope> scope;
        scope.emplace();
        auto* g = MakeRect("Reorder", root(), {0, 0}, {400, 6 * h})->gameObject();
        auto* parent = MakeRect("Cards", g, {0, 0}, {400, 6 * h});
        list = g->AddComponent<ReordableList>();
        list->listParent = parent;
        list->cardHalfHeigh = h;
        for (int i = 0; i < 3; ++i) {
            // The middle of card i lies half a card plus i whole cards below the top: for i = 2
            // that is -50 - 100 * 2 = -250.
            auto* card = MakeRect("Card" + std::to_string(i), parent->gameObject(), {0, -h - 2 * h * i}, {400, 2 * h});
            auto* move = card->gameObject()->AddComponent<KToggle>();
            move->time = 0.1f;
            auto* c = card->gameObject()->AddComponent<ReordableListCard>();
            c->tReposition = move;
            c->currentDirection = KSwipe::Direction::Vertical;
            c->DragDistance = 1;
            // The list gets its cards in top to bottom order, and `cards` keeps the same order, so
            // index i means the same card in both even after a drag.
            list->reordableCards.emplace_back(c);
            cards.push_back(c);
        }
        scope.reset();
        rt.Step();
    }
    // One drag event of `pixels` of the card's own units (DragDistance = screen height).
    void DragBy(ReordableListCard* c, float pixels) {
        // With the drag distance equal to the screen height, a delta of -60 pixels moves the card
        // by exactly -60 units.
        c->DragDistance = static_cast<float>(Screen::height());
        PointerEventData e;
        e.delta = {0, pixels};
        c->OnDrag(e);
    }
    ReordableList* list = nullptr;
    std::vector<ReordableListCard*> cards;
};

TEST_F(ReorderTest, DraggingACardPastItsNeighboursMiddleSwapsThemAndReleaseReordersTheSiblings) {
    PointerEventData e;
    auto* first = cards[0];
    first->OnPointerDown(e);
    first->OnBeginDrag(e);
    DragBy(first, -60);  // from -50 to -110: past the second card's middle (-150 + 50)
    // Twenty frames outlast the 0.1 second slide of the neighbour. The dragged card stays at -110,
    // where the pointer left it, and does not snap to a slot while held.
    rt.StepFrames(20);
    EXPECT_NEAR(first->y(), -110, 1e-3);
    EXPECT_NEAR(cards[1]->y(), -50, 1e-3);  // one card height up
    EXPECT_NEAR(cards[2]->y(), -250, 1e-3);
    first->OnPointerUp(e);
    first->OnEndDrag(e);
    // The sibling order is read only after the released card has had half a second to come to
    // rest.
    rt.StepFrames(30);
    EXPECT_FALSE(first->isDragging());
    EXPECT_EQ(cards[1]->gameObject()->GetSiblingIndex(), 0);
    EXPECT_EQ(first->gameObject()->GetSiblingIndex(), 1);
    EXPECT_EQ(cards[2]->gameObject()->GetSiblingIndex(), 2);
}

TEST_F(ReorderTest, ACardStaysBetweenTheFirstAndTheLastSlot) {
    PointerEventData e;
    cards[0]->OnPointerDown(e);
    cards[0]->OnBeginDrag(e);
    // -50 + 20 would be -30, so the card is held at -50, the first slot's middle.
    DragBy(cards[0], 20);  // above the first slot
    EXPECT_NEAR(cards[0]->y(), -50, 1e-3);
    cards[0]->OnEndDrag(e);
    // Lets the first drag finish before another card is picked up, so that the two do not overlap.
    rt.StepFrames(30);
    cards[2]->OnPointerDown(e);
    cards[2]->OnBeginDrag(e);
    // -250 - 20 would be -270; the card is held at -250, and its neighbour at -150 must not have
    // given way.
    DragBy(cards[2], -20);  // below the last
    rt.StepFrames(20);
    EXPECT_NEAR(cards[2]->y(), -250, 1e-3);
    EXPECT_NEAR(cards[1]->y(), -150, 1e-3);
}

TEST_F(ListsTest, AnItemListGrowsOpenALittleLongerForEachEntry) {
    KToggle* anim = nullptr;
    KUI_ContentResize* resize = nullptr;
    KBUI_ItemList* list = nullptr;
    {
        Runtime::ConstructionScope scope;
        auto* g = MakeRect("Items", root(), {0, 0}, {400, 10})->gameObject();
        auto* entries = MakeRect("Entries", g, {0, 0}, {400, 10});
        anim = g->AddComponent<KToggle>();
        resize = g->AddComponent<KUI_ContentResize>();
        resize->runOnLaunch = false;
        list = g->AddComponent<KBUI_ItemList>();
        list->listParent = entries;
        list->showAnim = anim;
        list->resize = resize;
    }
    rt.Step();
    list->Add(ButtonTemplate());
    list->Add(ButtonTemplate());
    rt.StepFrames(3);
    // Two entries give 0.15 seconds: 0.05 for each entry and 0.05 on top.
    EXPECT_NEAR(anim->time, 0.05f * 3, 1e-5);
    // The test adds no size module itself, so finding one shows that it was supplied during set-up
    // or adding. Its open size must match the last size the resizer measured.
    auto* size = anim->GetModuleOfType<TM_RcT_Size>();
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->sizeOn.x, resize->lastSize.x);
    EXPECT_EQ(size->sizeOn.y, resize->lastSize.y);
}

}  // namespace
