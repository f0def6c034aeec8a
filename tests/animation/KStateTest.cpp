/*
 * Moves an object between stored states through KState and checks its values, events and indices
 * frame by frame. A state is built by posing the object and calling CreateNewState, which records
 * one value per component; a move then blends from a source to the target's record. The clock is
 * fixed at 0.1 s and the first step falls inside the call, so n frames later a move has used (n +
 * 1) * 0.1 s. GoTo with just an index raises onPreLeave when it leaves rest and onShow on arrival;
 * the callback forms and GoToNoCallback raise neither. A second fixture drives UI components the
 * same way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/SSC_Transform.h"
#include "toolkit/animation/SSC_UI.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/RectTransform.h"

using namespace platform;
using animation_test::Journal;
using testing_support::RuntimeTest;

namespace {

// A button-like state machine on its own object: four states that place the
// object at x = 0, 10, 20, 30 (scale 1, 2, 3, 4), moving linearly, at 10 fps.
class KStateTest : public RuntimeTest {
protected:
    // The order matters. Components come first so that the states get a record for each, and the
    // object is posed before CreateNewState because that call records its present values.
    // Listeners follow, since onPreLeave and onShow hold an entry per state. A straight curve
    // replaces the default one to keep expected positions simple. The loop leaves the object at x
    // = 30, hence SnapTo(0), and Begin comes last so that frame 0 is where the test body starts.
    KStateTest() {
        rt.UseFixedClock(0.1);
        rt.Step();
        object = GameObject::Create("Button");
        state = object->AddComponent<KState>();
        state->AddNewComponent(std::make_unique<SSC_TR_Move>());
        state->AddNewComponent(std::make_unique<SSC_TR_Scale>());
        const float times[] = {0.2f, 0.25f, 0.45f, 0.2f};
        for (int i = 0; i < 4; ++i) {
            object->transform()->SetLocalPosition({10.0f * i, 0, 0});
            object->transform()->SetLocalScale(Vector3::one() * (i + 1.0f));
            state->CreateNewState(std::make_shared<SubState>(), times[i]);
            state->states.back()->stateCurve = AnimationCurve::Linear(0, 0, 1, 1);
        }
        state->Link();
        for (int i = 0; i < 4; ++i) {
            state->onPreLeave[i].AddPersistentListener(journal.Note("leave " + std::to_string(i)));
            state->onShow[i].AddPersistentListener(journal.Note("show " + std::to_string(i)));
        }
        state->SnapTo(0);
        journal.Begin();
    }
    float x() const { return object->transform()->localPosition().x; }
    float scale() const { return object->transform()->localScale().x; }

    GameObject* object = nullptr;
    KState* state = nullptr;
    Journal journal;
};

TEST_F(KStateTest, BuildingKeepsStatesEventsAndRecordsInStep) {
    EXPECT_EQ(state->stateCount, 4);
    ASSERT_EQ(state->states.size(), 4u);
    EXPECT_EQ(state->onShow.size(), 4u);
    EXPECT_EQ(state->onPreLeave.size(), 4u);
    for (auto& s : state->states) {
        ASSERT_EQ(s->variables.size(), 2u);
        EXPECT_EQ(s->variables[0]->name, "3D Move");
        EXPECT_EQ(s->variables[1]->name, "Scale");
    }
    EXPECT_EQ(state->states[2]->variables[0]->GetValueVector3(), (Vector3{20, 0, 0}));
    EXPECT_EQ(state->states[3]->variables[1]->GetValueVector3(), (Vector3{4, 4, 4}));
    EXPECT_EQ(state->states[2]->time, 0.45f);
    EXPECT_EQ(x(), 0.0f) << "snapped to state 0";
}

TEST_F(KStateTest, GoToFromRestLeavesMovesArrivesThenShows) {
    int currentAtShow = -1;
    // Reads currentState from inside the event, which shows that it is updated before onShow is
    // raised.
    state->onShow[1].AddListener([&] { currentAtShow = state->currentState; });
    state->GoTo(1);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 0@0"}));
    EXPECT_EQ(state->targetState, 1);
    EXPECT_EQ(state->currentState, 0) << "changes only when the move completes";
    EXPECT_NEAR(x(), 4.0f, 1e-4f) << "first step inside the call, over state 1's 0.25 s";
    EXPECT_NEAR(scale(), 1.4f, 1e-4f);
    // Elapsed time is 0.1, 0.2 and 0.3 s on frames 0, 1 and 2, so the 0.25 s move ends on frame 2;
    // the third step is a spare that must add nothing.
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 0@0", "show 1@2"}));
    EXPECT_EQ(currentAtShow, 1);
    EXPECT_EQ(x(), 10.0f);
    EXPECT_EQ(state->progress, 1.0f);
    EXPECT_FALSE(state->isRunning());
}

TEST_F(KStateTest, TheTargetStatesCurveShapesTheMove) {
    state->states[1]->stateCurve = AnimationCurve();  // 3t^2 - 2t^3
    state->GoTo(1);
    // At 0.4 of the time the curve gives 0.48 - 0.128 = 0.352, so x is 3.52 where a straight one
    // would give 4.
    EXPECT_NEAR(x(), 10 * (3 * 0.16f - 2 * 0.064f), 1e-4f);
}

TEST_F(KStateTest, RedirectingHalfwayBlendsOnFromThePresentValues) {
    state->GoTo(1);
    rt.Step();  // x = 8
    journal.Begin();
    state->GoTo(2);
    EXPECT_TRUE(journal.entries.empty()) << "no onPreLeave mid-move";
    // From the snapshot x = 8 towards 20 over the whole 0.45 s of state 2.
    EXPECT_NEAR(x(), 8 + 12 * (0.1f / 0.45f), 1e-4f);
    rt.StepFrames(5);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show 2@4"}));
    EXPECT_EQ(x(), 20.0f);
    EXPECT_EQ(state->currentState, 2);
}

TEST_F(KStateTest, AtRestAfterAMoveTheTargetIsTheSource) {
    state->GoTo(1);
    rt.StepFrames(3);
    journal.Begin();
    // The finished move made state 1 current, so this one starts at x = 10 and raises
    // onPreLeave[1]. Half of state 3's 0.2 s passes inside the call, which gives 20.
    state->GoTo(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 1@0"}));
    EXPECT_NEAR(x(), 10 + 20 * 0.5f, 1e-4f);
}

TEST_F(KStateTest, NextAndPreviousWithAndWithoutLooping) {
    state->SnapTo(3);
    state->canLoop = false;
    // At the last index without looping, Next must do nothing: no move and no event. With looping,
    // 3 wraps to 0, and Previous wraps 0 to 3.
    state->Next();
    EXPECT_FALSE(state->isRunning());
    EXPECT_TRUE(journal.entries.empty());
    state->canLoop = true;
    state->Next();
    EXPECT_EQ(state->targetState, 0);
    rt.StepFrames(3);
    EXPECT_EQ(state->currentState, 0);

    state->canLoop = false;
    state->Previous();
    EXPECT_FALSE(state->isRunning());
    state->canLoop = true;
    state->Previous();
    EXPECT_EQ(state->targetState, 3);
    rt.StepFrames(3);
    state->Previous();
    EXPECT_EQ(state->targetState, 2);
}

TEST_F(KStateTest, ADelayedNextIsCancelledBySnapTo) {
    state->Next(1.0f);
    EXPECT_TRUE(state->isRunning()) << "the pending step counts as running";
    rt.StepFrames(5);
    state->SnapTo(0);
    EXPECT_FALSE(state->isRunning());
    // 20 frames are 2 s, well past the 1 s delay, so a pending step that was not really cancelled
    // would show here.
    rt.StepFrames(20);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(state->targetState, 0);
    EXPECT_EQ(x(), 0.0f);
}

TEST_F(KStateTest, ADelayedNextRunsAfterItsDelay) {
    state->Next(0.3f);
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 0@3"}));
    EXPECT_TRUE(state->isRunning());
    // The delay ended on frame 3 and the move took its first step there, so its 0.25 s are over on
    // frame 5, within these three frames.
    rt.StepFrames(3);
    EXPECT_EQ(state->currentState, 1);

    state->Previous(0.2f);
    rt.StepFrames(2);
    EXPECT_EQ(state->targetState, 0);
}

TEST_F(KStateTest, ADelayedNextThatDoesNothingLeavesTheStateIdle) {
    state->SnapTo(3);
    state->canLoop = false;
    state->Next(0.2f);
    // The delayed step comes due but finds no next state; the finished wait must not go on
    // counting as running.
    rt.StepFrames(3);
    EXPECT_FALSE(state->isRunning());
}

TEST_F(KStateTest, SnapToFiresNothingAndShowsTheStatesValues) {
    state->SnapTo(3);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(state->progress, 0.0f);
    EXPECT_EQ(state->currentState, 3);
    EXPECT_EQ(state->targetState, 3);
    EXPECT_EQ(x(), 30.0f);
    EXPECT_EQ(scale(), 4.0f);
}

TEST_F(KStateTest, GoToWithTimeOrCallbackKeepsThePreviousSource) {
    state->GoTo(1, 0.5f, journal.Note("end"));
    EXPECT_TRUE(journal.entries.empty()) << "no editor events";
    rt.StepFrames(2);  // x = 6, source still state 0
    // The first move stood at 0.3 / 0.5 = 0.6. This form keeps state 0 as the source, so x drops
    // from 6 to about 4.44. The replaced move's callback is not called, and the new 0.45 s move
    // takes five steps, frames 2 to 6.
    state->GoTo(2, journal.Note("end2"));
    EXPECT_NEAR(x(), 20 * (0.1f / 0.45f), 1e-4f) << "restarts from state 0, not from the present x";
    rt.StepFrames(5);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"end2@6"}));
    EXPECT_EQ(state->currentState, 2);
    state->GoTo(0, 0.2f);
    rt.StepFrames(2);
    EXPECT_EQ(state->currentState, 0);
    EXPECT_EQ(x(), 0.0f) << "from state 0 (the old source) to state 0";
}

TEST_F(KStateTest, GoToNoCallbackTakesTheCurrentStateAtRest) {
    state->GoToNoCallback(2);
    EXPECT_TRUE(journal.entries.empty());
    rt.StepFrames(5);
    EXPECT_EQ(state->currentState, 2);
    EXPECT_TRUE(journal.entries.empty());
    // Unlike GoTo with a callback, this takes state 2, where the object rests, as its source: 20 -
    // 10 * 0.4 = 16. One more step brings x to 12, from which the next call blends on to 21.
    state->GoToNoCallback(1);
    EXPECT_NEAR(x(), 20 - 10 * 0.4f, 1e-4f);
    rt.Step();
    state->GoToNoCallback(3);  // mid-move: from the present values
    EXPECT_NEAR(x(), 12 + 18 * 0.5f, 1e-4f);
}

TEST_F(KStateTest, HandDraggedMovesFinishOrReturn) {
    // Imitates a drag: source and target are set directly and Execute applies a progress, with no
    // task running.
    state->targetState = 1;
    state->currentSourceState = state->states[0];
    state->Execute(0.5f);
    EXPECT_EQ(x(), 5.0f);
    state->MoveToTarget();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 0@0"}));
    // The move takes state 1's full 0.25 s although half the way was already covered, so it
    // arrives on frame 2, not 1.
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"leave 0@0", "show 1@2"}));
    EXPECT_EQ(state->currentState, 1);
    EXPECT_EQ(state->currentSourceState, state->states[1]);

    state->targetState = 2;
    state->Execute(0.5f);
    EXPECT_EQ(x(), 15.0f);
    state->ReturnToCurrent(0.2f);
    rt.StepFrames(2);
    EXPECT_EQ(state->progress, 0.0f);
    EXPECT_EQ(x(), 10.0f);
}

TEST_F(KStateTest, InvalidStateIndicesAreReportedAndIgnored) {
    state->GoTo(7);
    state->SnapTo(-1);
    state->GoToNoCallback(4);
    EXPECT_FALSE(state->isRunning());
    EXPECT_EQ(x(), 0.0f);
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_TRUE(log.Contains(LogType::Error, "KState on Button: GoTo asked for state 7 of 4"));
}

TEST_F(KStateTest, MissingEventEntriesAreReportedAndTheMoveStillRuns) {
    // Leaves three onShow entries for four states. Arrival at state 3 must notice the gap, log it
    // and still complete the move.
    state->onShow.pop_back();
    state->GoTo(3);
    rt.StepFrames(3);
    EXPECT_EQ(state->currentState, 3);
    EXPECT_EQ(x(), 30.0f);
    EXPECT_TRUE(log.Contains(LogType::Error, "has no onShow entry for state 3"));
}

TEST_F(KStateTest, QuickJumpsUseTheBaseBehaviour) {
    state->targetState = 2;
    // Shows the target's values without making it the current state, so QuickHide below goes back
    // to state 0.
    state->QuickShow();
    EXPECT_EQ(x(), 20.0f);
    EXPECT_EQ(state->currentState, 0);
    EXPECT_TRUE(journal.entries.empty());
    state->QuickHide();
    EXPECT_EQ(x(), 0.0f);
}

TEST_F(KStateTest, EditingStatesKeepsTheirEventsInStep) {
    state->MoveDown(0);
    EXPECT_EQ(state->states[0]->variables[0]->GetValueVector3().x, 10.0f);
    // The labels name the original index, so "show 1" at position 0 proves that the events were
    // swapped along with the states.
    state->onShow[0].Invoke();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show 1@0"}));
    state->MoveUp(1);
    state->RemoveState(2);
    EXPECT_EQ(state->states.size(), 3u);
    EXPECT_EQ(state->onShow.size(), 3u);
    EXPECT_EQ(state->onPreLeave.size(), 3u);
    state->onShow[2].Invoke();
    EXPECT_EQ(journal.entries.back(), "show 3@0");
    state->MoveUp(0);   // nothing above the first
    state->MoveDown(2);  // nothing below the last
    state->RemoveState(9);
    EXPECT_EQ(state->states.size(), 3u);

    object->transform()->SetLocalPosition({-5, 0, 0});
    state->SetCurrentAsState(1);
    EXPECT_EQ(state->states[1]->variables[0]->GetValueVector3().x, -5.0f);
    state->SetCurrentAsState(12);
}

TEST_F(KStateTest, AddingAndRemovingComponentsKeepsOneRecordPerState) {
    // Created before the component is added, because AddNewComponent links to the children it
    // finds at that moment.
    GameObject* child = GameObject::Create("Child", object);
    std::vector<std::unique_ptr<S_VarModule>> values;
    for (int i = 0; i < 4; ++i) {
        auto v = std::make_unique<SVR_Vector3_R>();
        v->value = {{0, 0, 0}, {0, static_cast<float>(i), 0}};
        values.push_back(std::move(v));
    }
    auto* multi = state->AddNewComponent(std::make_unique<SSC_TR_Move_R>(), std::move(values));
    EXPECT_EQ(static_cast<SSC_TR_Move_R*>(multi)->tRSrc.size(), 2u) << "linked to the object and its child";
    for (auto& s : state->states) EXPECT_EQ(s->variables.size(), 3u);
    // Components apply in list order: the single move writes x = 20, then the added one overwrites
    // it with its element 0, where x is 0. Element 1 goes to the child.
    state->SnapTo(2);
    EXPECT_EQ(child->transform()->localPosition().y, 2.0f);
    EXPECT_EQ(x(), 0.0f) << "the multi-target component wrote element 0 after the single move";

    int index = -1;
    EXPECT_EQ(state->GetModuleOfType<SSC_TR_Move_R>(index), multi);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(state->GetModuleOfType<SSC_TR_Scale>(), state->components[1].get());
    EXPECT_EQ(state->GetModuleOfType<SSC_TR_RotateE>(), nullptr);
    EXPECT_EQ(state->GetModuleOfType<S_SourceComponent>(typeid(SSC_TR_Move)), state->components[0].get());

    state->RemoveComponent(0);
    EXPECT_EQ(state->components.size(), 2u);
    for (auto& s : state->states) EXPECT_EQ(s->variables.size(), 2u);
    EXPECT_EQ(state->GetModuleOfType<SSC_TR_Move>(), nullptr);
}

TEST_F(KStateTest, SourceNamesForTheEditor) {
    GameObject* child = GameObject::Create("Child", object);
    (void)child;
    SSC_TR single;
    EXPECT_EQ(single.GetSourceName(), "Empty");
    single.Link(state);
    EXPECT_EQ(single.GetSourceName(), "Button");
    SSC_TR_R multi;
    multi.HardLink(state);
    multi.tRSrc.emplace_back();
    EXPECT_EQ(multi.GetSourceArrayNames(), (std::vector<std::string>{"Button", "Child", "Null"}));
    SSC_TR_RotateQ_R rotate;
    rotate.name.clear();
    rotate.OnCreated();
    EXPECT_EQ(rotate.name, "Rotate Q");
}

TEST_F(KStateTest, ValueRecordArraysGrowAndShrink) {
    SVR_Float_R r;
    // A negative index appends an element, an index in range removes that element, and one past
    // the end changes nothing.
    r.ArrayElementChange(-1);
    r.ArrayElementChange(-1);
    r.value[1] = 5;
    r.ArrayElementChange(0);
    EXPECT_EQ(r.value, (std::vector<float>{5}));
    r.ArrayElementChange(3);  // no such element
    EXPECT_EQ(r.value.size(), 1u);
    S_VarModule base;
    EXPECT_EQ(base.GetValueFloat(), 0.0f);
    EXPECT_TRUE(base.GetValueColorArray().empty());
    EXPECT_EQ(base.GetValueT<int>(), 0);
}

TEST_F(KStateTest, ASourceWithoutTargetIsReportedOnce) {
    auto orphan = std::make_unique<SSC_TR_RotateE>();
    auto* o = state->AddNewComponent(std::move(orphan));
    // Adding the component linked it to the object, so the target has to be cleared afterwards.
    // The move applies it on several steps yet logs one error, and the other components still
    // reach state 1.
    static_cast<SSC_TR_RotateE*>(o)->tRSrc.Reset();
    state->GoTo(1);
    rt.StepFrames(3);
    EXPECT_EQ(x(), 10.0f);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "SSC_TR_RotateE on Button has no target"));
}

// ---------------------------------------------------------------- UI sources

class KStateUITest : public RuntimeTest {
protected:
    KStateUITest() {
        rt.UseFixedClock(0.1);
        rt.Step();
        image = object->AddComponent<Image>();
        image->SetColor({1, 1, 1, 1});
    }
    // Members are initialised in the order declared, so object must stay above state, whose
    // initialiser uses it.
    GameObject* object = GameObject::Create("Chip");
    Image* image = nullptr;
    KState* state = object->AddComponent<KState>();
};

TEST_F(KStateUITest, ColourRGBAndFadeOnOneImageEachKeepTheOthersChannels) {
    state->AddNewComponent(std::make_unique<SSC_Img_ColorChangeRGB>());
    state->AddNewComponent(std::make_unique<SSC_Img_Fade>());
    state->CreateNewState(std::make_shared<SubState>(), 0.2f);
    state->CreateNewState(std::make_shared<SubState>(), 0.2f);
    EXPECT_EQ(state->states[0]->variables[1]->name, " Fade");
    state->states[1]->variables[0]->SetValueColor({1, 0, 0, 0.1f});  // alpha here is not applied
    state->states[1]->variables[1]->SetValueFloat(0.25f);
    state->SnapTo(1);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.25f}));

    // RGB alone moving, fade staying: the alpha never changes.
    state->states[0]->variables[1]->SetValueFloat(0.25f);
    // Both states now hold a fade of 0.25, so alpha can be compared exactly during the move;
    // writing the RGB record's own alpha would disturb it.
    state->GoTo(0);
    rt.Step();
    EXPECT_EQ(image->color().a, 0.25f);
    EXPECT_GT(image->color().g, 0.0f);
    rt.StepFrames(3);
    EXPECT_EQ(image->color(), (Color{1, 1, 1, 0.25f}));
}

TEST_F(KStateUITest, RectangleAndCanvasGroupSources) {
    GameObject* top = GameObject::Create("Top");
    auto* group = top->AddComponent<CanvasGroup>();
    // The parent must be set before the CanvasGroup source is added, since adding it looks upwards
    // for the group.
    object->SetParent(top);
    auto* rect = static_cast<RectTransform*>(object->transform());
    state->AddNewComponent(std::make_unique<SSC_Rct_Move>());
    auto* alpha = state->AddNewComponent(std::make_unique<SSC_Cgr_CanvasGroup>());
    EXPECT_EQ(static_cast<SSC_Cgr_CanvasGroup*>(alpha)->cgrSrc.get(), group) << "the nearest above";
    state->CreateNewState(std::make_shared<SubState>(), 0.2f);
    // State 0 has recorded position zero and alpha 1; these changes give state 1 different values.
    // The first 0.1 s of its 0.2 s then lands exactly half way.
    rect->SetAnchoredPosition({50, 20});
    group->SetAlpha(0);
    state->CreateNewState(std::make_shared<SubState>(), 0.2f);
    state->states[1]->stateCurve = AnimationCurve::Linear(0, 0, 1, 1);
    state->SnapTo(0);
    EXPECT_EQ(rect->anchoredPosition(), Vector2::zero());
    EXPECT_EQ(group->alpha(), 1.0f);
    state->GoTo(1);
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{25, 10}));
    EXPECT_EQ(group->alpha(), 0.5f);
}

}  // namespace
