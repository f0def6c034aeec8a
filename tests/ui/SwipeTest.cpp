/*
 * Puts simulated drags through the swipe components, which turn finger movement into the progress
 * of a toggle, a step between states, a glide along a strip of cards, or the scrolling of a view.
 * The tests share one touch area, and the classes built on SwipeTest add a state machine or a card
 * list to it. Drag lengths are mostly fractions of the screen width, and with a DragDistance of 1
 * that fraction is also the size of the change in progress. Some effects are due as soon as the
 * finger lifts and are read at once; others need stepped time to finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/ui/ScrollRect.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/SSC_UI.h"
#include "toolkit/animation/ScrollSwipe.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

// A swipe area over the whole canvas; drags are given as fractions of the
// screen width, starting near the left edge (rightwards) or the right edge.
class SwipeTest : public widget_test::WidgetTest {
protected:
    // At two canvas units to a pixel this covers the full width and the middle 600 of the 960
    // pixels in height, so touches at y = 480 land on it.
    SwipeTest() { area = MakeImage("Area", root(), {0, 0}, {1080, 1200})->gameObject(); }

    template <class T> T* AddSwipe() {
        T* s = area->AddComponent<T>();
        return s;
    }
    // Begins 20 pixels inside the edge it moves away from, to leave room for the whole way: on a
    // 540 pixel wide screen, 0.5 goes from 20 to 290 and -0.5 from 520 to 250. With lift false the
    // finger stays down until Lift is called.
    void DragFraction(float fraction, bool lift = true, int moves = 6) {
        float px = fraction * ScreenWidth();
        Vector2 from{px >= 0 ? 20.0f : ScreenWidth() - 20.0f, 480};
        Drag(from, {px, 0}, moves, lift);
    }
    // Repeats the sum in DragFraction, so it needs the same fraction; another one would release
    // the finger away from where it stopped.
    void Lift(float fraction) {
        float px = fraction * ScreenWidth();
        Release({(px >= 0 ? 20.0f : ScreenWidth() - 20.0f) + px, 480});
    }

    GameObject* area = nullptr;
};

// ---------------------------------------------------------------- delta rule

TEST(SwipeDeltaRule, EachDirectionAndInversionReadsItsAxisAsAFractionOfTheScreen) {
    struct Case {
        KSwipe::Direction direction;
        bool inverse;
        float expected;
    };
    // A movement of (54, -96) pixels on the 540 x 960 test screen.
    const Case cases[] = {
        {KSwipe::Direction::Horizontal, false, 0.1f},
        {KSwipe::Direction::Horizontal, true, -0.1f},
        {KSwipe::Direction::Vertical, false, -0.1f},
        {KSwipe::Direction::Vertical, true, 0.1f},
    };
    // This test has no fixture, so it sets the screen size it divides by.
    platform::Screen::SetResolution(540, 960);
    PointerEventData e;
    // Each axis is measured against its own side of the screen: 54 / 540 = 0.1 and -96 / 960 =
    // -0.1. Inversion flips the sign.
    e.delta = {54, -96};
    for (const Case& c : cases)
        EXPECT_NEAR(KSwipe::ChooseDelta(c.direction, c.inverse)(e), c.expected, 1e-6f)
            << static_cast<int>(c.direction) << " inverse " << c.inverse;
}

TEST_F(SwipeTest, TheBaseReportsProgressAndPositionOnlyForAConfirmedDrag) {
    auto* swipe = AddSwipe<KSwipe>();
    std::vector<float> progress;
    std::vector<Vector2> positions;
    int ends = 0;
    swipe->DragProgress.AddListener([&](float p) { progress.push_back(p); });
    swipe->Drag.AddListener([&](Vector2 p) { positions.push_back(p); });
    swipe->OnDragEnd.AddListener([&] { ++ends; });
    swipe->DragDistance = 0.5f;

    DragFraction(0.3f, true, 3);
    ASSERT_EQ(progress.size(), 3u);
    // Each event's own movement (0.1 of the screen) over a full drag of 0.5.
    for (float p : progress) EXPECT_NEAR(p, 0.2f, 1e-4f);
    ASSERT_EQ(positions.size(), 3u);
    // Drag passes on where the finger is, not how far it moved, so the starting 20 pixels are part
    // of it.
    EXPECT_NEAR(positions.back().x, 20 + 0.3f * ScreenWidth(), 0.01f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(swipe->onConfirmedTouch);
    EXPECT_EQ(swipe->deltaDrag, 0);

    // Both counts must stay as the first drag left them: no progress and no end is reported.
    swipe->interactable = false;
    DragFraction(0.3f);
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(ends, 1);
}

TEST_F(SwipeTest, DeactivationEndsTheConfirmation) {
    auto* swipe = AddSwipe<KSwipe>();
    // The finger is still down, so no release can clear the confirmation; the deactivation has to
    // do it.
    DragFraction(0.2f, false);
    EXPECT_TRUE(swipe->onConfirmedTouch);
    area->SetActive(false);
    EXPECT_FALSE(swipe->onConfirmedTouch);
}

// ---------------------------------------------------------------- toggles

TEST_F(SwipeTest, ToggleSwipeThresholds) {
    struct Case {
        const char* name;
        bool startOpen;
        float drag;
        bool openAfter;
        // How often OnDragEnd fires. In these cases it does so once, when the release hides an
        // open toggle, and not when it opens or springs back.
        int dragEnds;
    };
    // The bar depends on where the drag began: a closed toggle opens from 0.5 but not from 0.25,
    // while an open one stays open at 0.75 and hides at 0.65.
    const Case cases[] = {
        {"closed, dragged to 0.5, opens", false, 0.5f, true, 0},
        {"closed, dragged to 0.25, springs back", false, 0.25f, false, 0},
        {"closed, dragged the wrong way, stays closed", false, -0.3f, false, 0},
        {"open, dragged back to 0.75, springs open", true, -0.25f, true, 0},
        {"open, dragged back to 0.65, hides", true, -0.35f, false, 1},
    };
    auto* swipe = AddSwipe<KSwipeToggle>();
    KToggle* toggle = MakeToggle("Panel", root(), 0.25f);
    // Keeps the panel from taking a touch that is meant for the area.
    toggle->GetComponent<Image>()->raycastTarget = false;
    swipe->targetToggles.emplace_back(toggle);
    int ends = 0, shows = 0, hides = 0;
    swipe->OnDragEnd.AddListener([&] { ++ends; });
    toggle->onShow.AddListener([&] { ++shows; });
    toggle->onHide.AddListener([&] { ++hides; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.startOpen) toggle->QuickShow();
        else toggle->QuickHide();
        // Cleared after the quick show or hide, so events raised by that set-up are not taken for
        // results of the drag.
        ends = shows = hides = 0;
        DragFraction(c.drag, false);
        // Start plus drag, held between 0 and 1: the wrong-way drag of -0.3 from a closed toggle
        // stays at 0.
        float expected = std::clamp((c.startOpen ? 1.0f : 0.0f) + c.drag, 0.0f, 1.0f);
        EXPECT_NEAR(toggle->progress, expected, 1e-4f) << "the drag moves the toggle by hand";
        Lift(c.drag);
        StepSeconds(0.5f);
        EXPECT_EQ(toggle->isOpen, c.openAfter);
        EXPECT_EQ(toggle->progress, c.openAfter ? 1.0f : 0.0f);
        EXPECT_EQ(ends, c.dragEnds);
        if (!c.startOpen && c.openAfter) {
            EXPECT_EQ(shows, 1) << "onShow at the end of the finishing show";
        }
    }
}

TEST_F(SwipeTest, ToggleSwipeWithoutAutoFinishLeavesTheToggleWhereTheFingerLeftIt) {
    auto* swipe = AddSwipe<KSwipeToggle>();
    // The release then starts nothing, so half a second later the progress is still the 0.4 of the
    // drag.
    swipe->autoFinish = false;
    KToggle* toggle = MakeToggle("Panel", root());
    swipe->targetToggles.emplace_back(toggle);
    DragFraction(0.4f);
    StepSeconds(0.5f);
    EXPECT_NEAR(toggle->progress, 0.4f, 1e-4f);
    EXPECT_FALSE(toggle->isOpen);
}

TEST_F(SwipeTest, ADragDistanceOfZeroOrLessIsTakenAsOneAndSaid) {
    // NAN is tried as well because every ordered comparison with it is false, so a plain test for
    // zero or less would let it through and spoil the progress.
    for (float bad : {0.0f, -2.0f, NAN}) {
        SCOPED_TRACE(bad);
        auto* swipe = AddSwipe<KSwipeToggle>();
        KToggle* toggle = MakeToggle("Panel", root());
        swipe->targetToggles.emplace_back(toggle);
        swipe->autoFinish = false;
        swipe->DragDistance = bad;
        // Cleared for each value, so a warning from an earlier pass cannot satisfy the check.
        log.messages.clear();
        DragFraction(0.4f);
        EXPECT_TRUE(std::isfinite(toggle->progress));
        EXPECT_NEAR(toggle->progress, 0.4f, 1e-4f);
        // The field itself is corrected, not just the value used for this drag.
        EXPECT_EQ(swipe->DragDistance, 1);
        EXPECT_TRUE(log.Contains(LogType::Warning, "DragDistance"));
        // The area is shared by all passes; a swipe left on it would take part in the next drag.
        Object::DestroyImmediate(swipe);
    }
}

TEST_F(SwipeTest, NoCallbackSwipeFiresNoToggleEventsAndHonoursTheMinimumDrag) {
    auto* swipe = AddSwipe<KSwipeToggleNoCallback>();
    KToggle* toggle = MakeToggle("Panel", root());
    swipe->TargetToggles.emplace_back(toggle);
    swipe->minDragTreshold = 0.1f;
    int ends = 0, toggleEvents = 0;
    swipe->OnDragEnd.AddListener([&] { ++ends; });
    // One counter for all four events, so a single 0 at the end covers both showing and hiding.
    for (auto* ev : {&toggle->onShow, &toggle->onHide, &toggle->onPreShow, &toggle->onPreHide})
        ev->AddListener([&] { ++toggleEvents; });

    DragFraction(0.05f);
    StepSeconds(0.5f);
    EXPECT_EQ(ends, 0) << "0.05 is below the minimum drag";
    EXPECT_FALSE(toggle->isOpen);

    DragFraction(0.5f);
    StepSeconds(0.5f);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(toggle->isOpen);
    EXPECT_EQ(toggle->progress, 1);
    EXPECT_EQ(toggleEvents, 0);

    // Dragging an open toggle back by 0.8 would leave it at 0.2 if the drag were heeded.
    swipe->interactable = false;
    DragFraction(-0.8f);
    StepSeconds(0.5f);
    EXPECT_TRUE(toggle->isOpen) << "not interactable: the drag is ignored";
    EXPECT_EQ(ends, 1);
}

// ---------------------------------------------------------------- states

class SwipeStateTest : public SwipeTest {
protected:
    SwipeStateTest() {
        page = MakeRect("Page", root(), {0, 0}, {100, 100});
        state = area->AddComponent<KState>();
        state->AddNewComponent(std::make_unique<SSC_Rct_Move>());
        // The state took ownership of the component through the unique_ptr, so it is reached again
        // through the list and cast back to its type to set the page.
        static_cast<SSC_Rct_Move*>(state->components[0].get())->rtrSrc.Reset(page);
        for (int i = 0; i < 3; ++i) {
            // Moved before each new state is created, because the tests expect the three states to
            // hold the page at x = 0, 100 and 200.
            page->SetAnchoredPosition({100.0f * static_cast<float>(i), 0});
            state->CreateNewState(std::make_shared<SubState>(), 0.2f);
        }
        state->canLoop = false;
        state->Link();
        // The loop leaves the page at 200, so it has to be brought back to the first state before
        // a test begins.
        state->SnapTo(0);
        swipe = area->AddComponent<KSwipeState>();
        swipe->targetState.Reset(state);
    }
    RectTransform* page = nullptr;
    KState* state = nullptr;
    KSwipeState* swipe = nullptr;
};

TEST_F(SwipeStateTest, ASwipeLeftDragsTowardsTheNextStateAndFinishesPastTheThreshold) {
    // The finger stays down so that the halfway point can be seen. The page is only required to
    // lie between 10 and 90, which does not tie the test to an even movement.
    DragFraction(-0.5f, false);
    EXPECT_TRUE(swipe->StartedLeft);
    EXPECT_EQ(state->targetState, 1);
    EXPECT_NEAR(state->progress, 0.5f, 1e-4f);
    EXPECT_GT(page->anchoredPosition().x, 10);
    EXPECT_LT(page->anchoredPosition().x, 90);
    Lift(-0.5f);
    StepSeconds(0.4f);
    EXPECT_EQ(state->currentState, 1);
    EXPECT_NEAR(page->anchoredPosition().x, 100, 1e-3f);
}

TEST_F(SwipeStateTest, AShortSwipeSnapsBack) {
    // A fifth of the way is too short to reach the next state, so the release returns to state 0
    // and no time has to be stepped.
    DragFraction(-0.2f);
    EXPECT_EQ(state->progress, 0) << "back within the call: a KState's state time is 0";
    EXPECT_EQ(state->currentState, 0);
    EXPECT_NEAR(page->anchoredPosition().x, 0, 1e-3f);
}

TEST_F(SwipeStateTest, AtTheEndsWithoutLoopingTheTargetStays) {
    state->SnapTo(2);
    DragFraction(-0.5f);
    EXPECT_EQ(state->targetState, 2) << "stepping up from the last state keeps it";
    // Also clears what the previous drag left behind, so the opposite end is tested from rest.
    state->SnapTo(0);
    DragFraction(0.5f);
    EXPECT_FALSE(swipe->StartedLeft);
    EXPECT_EQ(state->targetState, 0);
    state->canLoop = true;
    DragFraction(0.5f);
    StepSeconds(0.4f);
    EXPECT_EQ(state->currentState, 2) << "with looping, down from 0 is the last state";
}

TEST_F(SwipeStateTest, InverseSwipeStepsTheOtherWay) {
    swipe->InverseSwipe = true;
    // State 1 has a neighbour on both sides, so the result shows the direction: the left swipe
    // that normally steps up now leads to 0 and not to 2.
    state->SnapTo(1);
    DragFraction(-0.5f);
    StepSeconds(0.4f);
    EXPECT_EQ(state->currentState, 0);
}

// ---------------------------------------------------------------- carousel

class CarouselTest : public SwipeTest {
protected:
    KSwipeToggleList* MakeList(int cards, bool restricted) {
        GameObject* strip = area;
        std::vector<KToggle*> made;
        for (int i = 0; i < cards; ++i) {
            KToggle* t = MakeToggle("Card" + std::to_string(i), strip);
            // The cards are children of the area and could otherwise take the touches meant for
            // the list on it.
            t->GetComponent<Image>()->raycastTarget = false;
            made.push_back(t);
        }
        // Opened only once the cards exist, and closed by the return. The range flag and the cards
        // are thus in place before the list sets itself up, and callers find the cards already
        // positioned.
        Runtime::ConstructionScope scope;
        auto* list = strip->AddComponent<KSwipeToggleList>();
        list->restrictedRange = restricted;
        for (KToggle* t : made) list->currentCards.emplace_back(t);
        return list;
    }
    static std::vector<float> Progresses(const KSwipeToggleList* list) {
        std::vector<float> out;
        for (auto& c : list->currentCards) out.push_back(c->progress);
        return out;
    }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
        // On a mismatch this leaves the helper but not the test, and keeps the loop from reading
        // past the shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "card " << i;
    }
};

TEST_F(CarouselTest, RestrictedFourCardsSitInPlaceAndADragOfAGapCentresTheNext) {
    auto* list = MakeList(4, true);
    // The cards stand 0.25 apart, starting from the lock position 0.5: 0.5, 0.75, 1 and 1.25. The
    // last is shown as 1, where a toggle's progress ends.
    ExpectNear(Progresses(list), {0.5f, 0.75f, 1, 1});
    EXPECT_EQ(list->Progress, 0);
    // The low end is what brings the last card to the lock position: 0.5 - 1.25 = -0.75.
    EXPECT_NEAR(list->range().x, -0.75f, 1e-6f);
    EXPECT_NEAR(list->range().y, 1.0f, 1e-6f);
    std::vector<int> selected;
    int ends = 0;
    list->OnItemSelected.AddListener([&](int i) { selected.push_back(i); });
    list->OnDragEnd.AddListener([&] { ++ends; });

    // One gap to the left puts card 1 at 0.75 - 0.25 = 0.5. The release alone reports no
    // selection; that comes once time has been stepped.
    DragFraction(-0.25f);
    EXPECT_TRUE(selected.empty()) << "the selection follows the glide";
    StepSeconds(0.3f);
    EXPECT_EQ(list->currentID, 1);
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_EQ(ends, 1) << "one end notification per drag";
    EXPECT_NEAR(list->currentCards[1]->progress, 0.5f, 1e-5f);

    // Execute moves by the given amount from the present Progress, -0.25 here, and holds the
    // result within the range.
    list->Execute(-5);
    EXPECT_NEAR(list->Progress, -0.75f, 1e-6f) << "no further left than the last card centred";
    list->Execute(10);
    EXPECT_NEAR(list->Progress, 1.0f, 1e-6f);
}

TEST_F(CarouselTest, OnATieTheLowerIndexWins) {
    auto* list = MakeList(4, true);
    // One move of exactly an eighth of the screen: cards 0 and 1 at 0.375 and 0.625.
    Press({300, 480});
    // An eighth is 67.5 of 540 pixels. This and the positions after it are exact in binary
    // floating point, so both cards are exactly 0.125 from the lock position and the tie is real.
    FingerMove(0, {300 - ScreenWidth() / 8, 480});
    rt.Step();
    ExpectNear(Progresses(list), {0.375f, 0.625f, 0.875f, 1});
    Release({300 - ScreenWidth() / 8, 480});
    EXPECT_EQ(list->currentID, 0);
    StepSeconds(0.3f);
    EXPECT_NEAR(list->currentCards[0]->progress, 0.5f, 1e-5f);
}

TEST_F(CarouselTest, WrappingFiveCardsMovesTheLastTwoOneCycleLeft) {
    auto* list = MakeList(5, false);
    // In a plain row the cards would stand at 0.5, 0.75, 1, 1.25 and 1.5. The last two are moved
    // back by one cycle, 5 x 0.25 = 1.25, to 0 and 0.25, which fills the strip to the left of the
    // lock position.
    ExpectNear(list->offset, {0.5f, 0.75f, 1.0f, 0.0f, 0.25f});
    ExpectNear(Progresses(list), {0.5f, 0.75f, 1.0f, 0.0f, 0.25f});

    // Cards leaving on the left come back on the right.
    list->Execute(-0.25f);
    // Cards 3 and 4 have each gained the cycle of 1.25 again. Moving an offset by a whole cycle is
    // how a card passes from one end to the other.
    ExpectNear(list->offset, {0.5f, 0.75f, 1.0f, 1.25f, 1.5f});
    list->Execute(-0.25f);
    // A card's progress is its offset plus Progress, now -0.5: card 0 is at 0.5 - 0.5 = 0, card 2
    // at 1 - 0.5 = 0.5 and card 4 at 1.5 - 0.5 = 1.
    ExpectNear(Progresses(list), {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(list->NearestCard(), 2);
}

TEST_F(CarouselTest, GoToBringsEvenACardBeyondTheStripToTheLockPosition) {
    auto* list = MakeList(4, true);
    std::vector<int> selected;
    list->OnItemSelected.AddListener([&](int i) { selected.push_back(i); });
    // Card 3 shows a progress of 1 but its offset is 1.25. The way to go is therefore 0.75; judged
    // by the shown progress it would be 0.5 and stop short.
    list->GoTo(3);
    StepSeconds(0.3f);
    EXPECT_NEAR(list->currentCards[3]->progress, 0.5f, 1e-5f);
    EXPECT_NEAR(list->currentCards[2]->progress, 0.25f, 1e-5f);
    EXPECT_EQ(selected, (std::vector<int>{3}));
}

TEST_F(CarouselTest, SnapPlacesAtOnceWithoutSelectionAndStopsAGlide) {
    auto* list = MakeList(4, true);
    std::vector<int> selected;
    list->OnItemSelected.AddListener([&](int i) { selected.push_back(i); });
    list->GoTo(3);
    // Called before the glide to card 3 has had any time. Stepping afterwards shows that the glide
    // is gone: the cards keep their places and card 3 is not reported as selected.
    list->SnapToNoCallback(2);
    EXPECT_NEAR(list->Progress, -0.5f, 1e-6f);
    ExpectNear(Progresses(list), {0.0f, 0.25f, 0.5f, 0.75f});
    StepSeconds(0.3f);
    ExpectNear(Progresses(list), {0.0f, 0.25f, 0.5f, 0.75f});
    EXPECT_TRUE(selected.empty());
}

TEST_F(CarouselTest, ADragTakesOverFromTheGlide) {
    auto* list = MakeList(4, true);
    list->GoTo(2);
    EXPECT_TRUE(list->isSettling());
    Press({300, 480});
    // A move of 20 pixels while the glide is under way is enough to end it, before the finger
    // lifts.
    FingerMove(0, {280, 480});
    rt.Step();
    EXPECT_FALSE(list->isSettling());
    Release({280, 480});
}

TEST_F(CarouselTest, WithoutInitializeTheListRefusesToMoveAndSaysSo) {
    GameObject* strip = GameObject::Create("Strip", root());
    KToggle* card = MakeToggle("Card", strip);
    Runtime::ConstructionScope scope;
    auto* list = strip->AddComponent<KSwipeToggleList>();
    // The scope is still open, so the flag is set before the list's start-up code can read it.
    // That is why MakeList is not used here.
    list->InitializeOnAwake = false;
    list->currentCards.emplace_back(card);
    list->Execute(0.2f);
    list->GoTo(0);
    EXPECT_EQ(card->progress, 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "Initialize first"));
}

TEST_F(CarouselTest, TooManyEndCardsToReorderAreCappedAtTheCardCount) {
    GameObject* strip = GameObject::Create("Strip", root());
    std::vector<KToggle*> cards{MakeToggle("A", strip), MakeToggle("B", strip)};
    Runtime::ConstructionScope scope;
    auto* list = strip->AddComponent<KSwipeToggleList>();
    list->restrictedRange = false;
    // More end cards than the two there are. Capped at 2, both move back by a cycle of 2 x 0.25 =
    // 0.5, from 0.5 and 0.75 to 0 and 0.25.
    list->carouselfEndItemReorderCount = 5;
    for (auto* c : cards) list->currentCards.emplace_back(c);
    // Called directly because the scope lasts until the end of the test, and the offsets are read
    // before that.
    list->Initialize();
    ExpectNear(list->offset, {0.0f, 0.25f});
    EXPECT_TRUE(log.Contains(LogType::Error, "end cards"));
}

TEST_F(CarouselTest, ChildTogglesAreFoundInChildOrder) {
    GameObject* strip = GameObject::Create("Strip", root());
    KToggle* a = MakeToggle("A", strip);
    // A child without a toggle has to be passed over without leaving a gap or an empty entry in
    // the list.
    GameObject::Create("NoToggle", strip);
    KToggle* b = MakeToggle("B", strip);
    // Has a toggle but sits one level deeper, so it must not be found: the search covers direct
    // children only.
    MakeToggle("Grandchild", a->gameObject());
    auto* list = strip->AddComponent<KSwipeToggleList>();
    list->SearchForChildToggles();
    ASSERT_EQ(list->currentCards.size(), 2u);
    EXPECT_EQ(list->currentCards[0].get(), a);
    EXPECT_EQ(list->currentCards[1].get(), b);
}

// ---------------------------------------------------------------- scroll views

TEST_F(SwipeTest, ScrollSwipeHandsItsDragToTheScrollView) {
    Image* view = MakeImage("View", root(), {0, 0}, {600, 600});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // Without inertia the content stops with the finger, so its final place depends on the drag
    // alone.
    scroll->inertia = false;
    RectTransform* content = MakeRect("Content", view->gameObject(), {0, 0}, {600, 2000});
    content->SetPivot({0.5f, 1});
    content->SetAnchors({0.5f, 1}, {0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    scroll->content.Reset(content);
    Image* item = MakeImage("Item", content->gameObject(), {0, -150}, {500, 200});
    // The item lies on top of the content and takes the touch itself, so without handing the drag
    // on the view would not move.
    auto* forward = item->gameObject()->AddComponent<ScrollSwipe>();
    forward->scrollRect.Reset(scroll);
    rt.Step();

    // Six moves of a sixth each; the view counts from where the drag began
    // (after the first move). A screen pixel is two canvas units.
    Drag(ScreenAt({0, 150}), {0, 120});
    // The first 20 of the 120 pixels are used up in starting the drag; the other 100 make 200
    // canvas units.
    EXPECT_NEAR(content->anchoredPosition().y, 2 * (120 - 20), 1);
}

}  // namespace
