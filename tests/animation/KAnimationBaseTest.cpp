/*
 * Pins down frame by frame how KAnimation_Base runs transitions and loops, on a clock of 0.1 s a
 * frame. A factory builds a FrameTask and ExecuteTransition starts it; unless a delay comes first,
 * its first step is applied inside that call, and the rest follow in later frames. Probe overrides
 * Execute and writes the applied progress to the Journal, where callbacks also leave their names,
 * so one list shows both values and order. The tests then replace, refuse, stop and chain routines
 * and check what is left running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "toolkit/animation/KAnimation_Base.h"
#include "toolkit/animation/KCouroutine.h"

using namespace platform;
using animation_test::Journal;
using KestAnimationBase::KAnimation_Base;
using testing_support::RuntimeTest;

namespace {

// Journals every applied progress.
class Probe : public KAnimation_Base {
public:
    Journal* journal = nullptr;
    int executes = 0;
    // Keeps full precision; the journal rounds to three digits, too coarse for the 1e-5
    // comparisons.
    std::vector<float> applied;
    void Execute() override {
        ++executes;
        applied.push_back(progress);
        if (journal) journal->AddValue(progress);
    }
    TaskHandle transitionHandle() const { return mainTask; }
};

class KAnimationBaseTest : public RuntimeTest {
protected:
    KAnimationBaseTest() {
        // A routine's first step uses the current frame's delta, so one 0.1 s frame is run before
        // a test starts anything. Begin comes last so that this frame is not counted.
        rt.UseFixedClock(0.1);
        rt.Step();
        probe->journal = &journal;
        journal.Begin();
    }
    Probe* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    Journal journal;
};

// ---------------------------------------------------------------- transitions

struct TransitionCase {
    const char* name;
    float from, to, time, delay, startProgress;
    std::vector<std::string> expected;
};

class TransitionTest : public KAnimationBaseTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, StepsFromWhereProgressLies) {
    const TransitionCase& c = GetParam();
    probe->progress = c.startProgress;
    probe->ExecuteTransition(
        probe->Transition_IE(c.from, c.to, c.time, journal.Note("pre"), journal.Note("end"), c.delay));
    rt.StepFrames(12);
    EXPECT_EQ(journal.entries, c.expected);
    EXPECT_EQ(probe->progress, c.to) << "ends exactly on To";
    EXPECT_FALSE(probe->isRunning());
}

// A step adds 0.1 / time to the fraction, and the last one is clamped: for 0.35 s that is 0.286,
// 0.571, 0.857 and then 1, not 1.143. The start fraction is where progress lies between the ends:
// a hide at 0.25 starts at 0.75, and its first step gives 0.85, a progress of 0.15. Beyond the
// ends it is clamped, so 0.9 against 0.2 to 0.8 counts as arrived. A delay puts off the pre
// callback too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionTest,
    ::testing::Values(
        // time 0 completes inside the request, On_End included
        TransitionCase{"TimeZero", 0, 1, 0, 0, 0, {"pre@0", "1@0", "end@0"}},
        TransitionCase{"AlreadyAtTarget", 0, 1, 1, 0, 1, {"pre@0", "1@0", "end@0"}},
        // a hide from 0.25 takes a quarter of its time
        TransitionCase{"HideFromQuarter", 1, 0, 1, 0, 0.25f, {"pre@0", "0.15@0", "0.05@1", "0@2", "end@2"}},
        // equal ends: InverseLerp gives 0, so progress is held for the whole time
        TransitionCase{"EqualEnds", 0.5f, 0.5f, 0.25f, 0, 0.2f, {"pre@0", "0.5@0", "0.5@1", "0.5@2", "end@2"}},
        TransitionCase{"Show", 0, 1, 0.35f, 0, 0, {"pre@0", "0.286@0", "0.571@1", "0.857@2", "1@3", "end@3"}},
        TransitionCase{"NegativeDelayIsNone", 0, 1, 0.35f, -1, 0,
                       {"pre@0", "0.286@0", "0.571@1", "0.857@2", "1@3", "end@3"}},
        TransitionCase{"Delayed", 0, 1, 0.25f, 0.2f, 0, {"pre@2", "0.4@2", "0.8@3", "1@4", "end@4"}},
        TransitionCase{"BeyondTheEnds", 0.2f, 0.8f, 0.3f, 0, 0.9f, {"pre@0", "0.8@0", "end@0"}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST_F(KAnimationBaseTest, EveryTransitionFactoryFollowsTheSameArithmetic) {
    using Factory = std::function<FrameTask(Probe*, KAnimation_Base::Action)>;
    std::vector<Factory> factories = {
        [](Probe* p, KAnimation_Base::Action end) { return p->FromToEnd_IEanimation(0, 1, 0.35f, end); },
        [](Probe* p, KAnimation_Base::Action end) { return p->Transition_IE(0, 1, 0.35f, end); },
        [](Probe* p, KAnimation_Base::Action end) { return p->Transition_IE(0, 1, 0.35f, end, 0); },
        [](Probe* p, KAnimation_Base::Action end) { return p->Transition_IE(0, 1, 0.35f, nullptr, end, 0); },
        [](Probe* p, KAnimation_Base::Action end) { return p->Transition_Time_Callback_Delay(0, 1, 0.35f, end, 0); },
    };
    for (size_t i = 0; i < factories.size(); ++i) {
        // The previous factory left progress at 1, from where a run to 1 would finish in its first
        // step.
        probe->progress = 0;
        journal.Begin();
        probe->ExecuteTransition(factories[i](probe, journal.Note("end")));
        rt.StepFrames(5);
        EXPECT_EQ(journal.entries, (std::vector<std::string>{"0.286@0", "0.571@1", "0.857@2", "1@3", "end@3"}))
            << "factory " << i;
    }
}

TEST_F(KAnimationBaseTest, ACustomCurveShapesTheStepsButNotTheStartPoint) {
    // The curve squares the linear fraction; the start point stays linear.
    AnimationCurve square({{0, 0, 0, 0}, {1, 1, 2, 2}});
    probe->progress = 0.5f;
    probe->ExecuteTransition(probe->Transition_Time_Callback_Delay(0, 1, 1, journal.Note("end"), 0, square));
    ASSERT_EQ(probe->applied.size(), 1u);
    // Progress 0.5 is taken as fraction 0.5, not as the curve's inverse 0.707; one step makes 0.6,
    // and the curve turns that into 0.36.
    EXPECT_NEAR(probe->applied[0], square.Evaluate(0.6f), 1e-5f);
    EXPECT_LT(probe->applied[0], 0.6f);
    rt.StepFrames(6);
    EXPECT_EQ(probe->progress, 1.0f);
    EXPECT_EQ(journal.entries.back(), "end@4");
}

TEST_F(KAnimationBaseTest, TheDelayCountsAsRunningAndTheStartPointIsTakenAfterIt) {
    probe->ExecuteTransition(probe->Transition_IE(0, 1, 1, nullptr, journal.Note("end"), 0.5f));
    EXPECT_TRUE(probe->isRunning());
    EXPECT_EQ(probe->executes, 0);
    rt.StepFrames(2);
    probe->progress = 0.75f;  // moved by hand during the delay
    rt.StepFrames(3);
    ASSERT_FALSE(probe->applied.empty());
    // The five frames of delay end here; a start point read at the request would have given 0.1.
    EXPECT_NEAR(probe->applied[0], 0.85f, 1e-5f);
}

TEST_F(KAnimationBaseTest, TheHandleIsClearedBeforeOnEndSoOnEndCanChainTheNext) {
    // Starts true so that false later proves the callback ran and saw the routine as finished.
    bool runningInEnd = true;
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0.25f, [&] {
        runningInEnd = probe->isRunning();
        probe->ExecuteTransition(probe->FromToEnd_IEanimation(1, 0, 0.25f, journal.Note("second end")));
    }));
    EXPECT_TRUE(probe->isRunning());
    EXPECT_TRUE(probe->transitionHandle().IsRunning());
    rt.StepFrames(2);
    EXPECT_FALSE(runningInEnd);
    EXPECT_TRUE(probe->isRunning()) << "the chained transition runs";
    EXPECT_TRUE(probe->transitionHandle().IsRunning());
    rt.StepFrames(3);
    // The first run ends on frame 2 and the chained one takes its first step in that same frame:
    // 0.6 at 2, 0.2 at 3, 0 at 4.
    EXPECT_EQ(journal.entries.back(), "second end@4");
    EXPECT_EQ(probe->progress, 0.0f);
}

TEST_F(KAnimationBaseTest, AZeroTimeChainInsideTheRequestKeepsTheChainedHandle) {
    // The first routine ends inside ExecuteTransition and its On_End starts the
    // next: the outer call must not overwrite the newer handle with its own.
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0, [&] {
        probe->ExecuteTransition(probe->FromToEnd_IEanimation(1, 0, 1, journal.Note("end")));
    }));
    EXPECT_TRUE(probe->isRunning());
    EXPECT_TRUE(probe->transitionHandle().IsRunning());
    rt.StepFrames(12);
    EXPECT_FALSE(probe->isRunning());
    // The chained hide takes ten steps of 0.1, on frames 0 to 9.
    EXPECT_EQ(journal.entries.back(), "end@9");
}

// ---------------------------------------------------------------- replacing

TEST_F(KAnimationBaseTest, ACancellingRequestDropsTheRunningRoutinesEnd) {
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 1, journal.Note("first end")));
    rt.StepFrames(4);  // progress 0.5
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(1, 0, 1, journal.Note("second end")));
    EXPECT_NEAR(probe->progress, 0.4f, 1e-5f) << "reverses from where it was";
    rt.StepFrames(12);
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "first end@4"), 0);
    // The first routine would have ended on frame 9; had it survived, its entry would stand after
    // this one.
    EXPECT_EQ(journal.entries.back(), "second end@8");
}

TEST_F(KAnimationBaseTest, WithoutCanCancelASecondRequestIsDroppedUnrun) {
    probe->canCancel = false;
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0.25f, journal.Note("first end")));
    bool built = false;
    // The task object is made in either case, but a refused one is not started, so even its pre
    // callback stays silent.
    probe->ExecuteTransition(probe->Transition_IE(1, 0, 0.1f, [&] { built = true; }, journal.Note("second end"), 0));
    EXPECT_FALSE(probe->CheckAvailablitity(false));
    rt.StepFrames(5);
    EXPECT_FALSE(built) << "no callback of a refused routine fires";
    EXPECT_EQ(journal.entries.back(), "first end@2");
    EXPECT_EQ(probe->progress, 1.0f);
}

TEST_F(KAnimationBaseTest, ForceKillOverridesCanCancel) {
    probe->canCancel = false;
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 1, journal.Note("end")));
    // With true this is more than a query: it stops the running routine, then reports that a new
    // one may start. With false, a running routine that cannot be cancelled makes it return false.
    EXPECT_TRUE(probe->CheckAvailablitity(true));
    EXPECT_FALSE(probe->isRunning());
    rt.StepFrames(12);
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "end@9"), 0);
}

TEST_F(KAnimationBaseTest, RequestsOnAnInactiveObjectOrDisabledComponentAreIgnored) {
    int callbacks = 0;
    probe->gameObject()->SetActive(false);
    // A time of 0 would finish and call back inside the request, so a request that got through
    // would show at once.
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0, [&] { ++callbacks; }));
    EXPECT_FALSE(probe->isRunning());
    probe->gameObject()->SetActive(true);
    // The object is active again here, so the disabled component alone causes the refusal, and
    // even forcing does not lift it.
    probe->SetEnabled(false);
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0, [&] { ++callbacks; }));
    EXPECT_FALSE(probe->CheckAvailablitity(true));
    rt.StepFrames(2);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(probe->executes, 0);
    EXPECT_EQ(probe->progress, 0.0f);
}

TEST_F(KAnimationBaseTest, DeactivationStopsTheRoutineAndItsRunningState) {
    for (bool canCancel : {true, false}) {
        SCOPED_TRACE(canCancel ? "can cancel" : "cannot cancel");
        probe->canCancel = canCancel;
        probe->progress = 0;
        probe->executes = 0;
        probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 1, journal.Note("end")));
        ASSERT_TRUE(probe->isRunning());
        probe->gameObject()->SetActive(false);
        rt.StepFrames(12);
        EXPECT_FALSE(probe->isRunning());
        // The single call is the step made inside the request, which leaves progress at 0.1.
        EXPECT_EQ(probe->executes, 1);
        probe->gameObject()->SetActive(true);
        // A later request is granted and runs, also when nothing may cancel a running one.
        bool ended = false;
        // If the running state outlived deactivation, canCancel false would refuse this request.
        probe->ExecuteTransition(probe->FromToEnd_IEanimation(probe->progress, 0, 0.2f, [&] { ended = true; }));
        EXPECT_TRUE(probe->isRunning());
        rt.StepFrames(4);
        EXPECT_TRUE(ended);
        EXPECT_EQ(probe->progress, 0.0f);
    }
    // rfind at position 0 is a prefix test. The later request sets a flag instead of writing an
    // entry, so a match could come from the stopped routine alone.
    EXPECT_TRUE(std::none_of(journal.entries.begin(), journal.entries.end(),
                             [](const std::string& e) { return e.rfind("end@", 0) == 0; }));
}

TEST_F(KAnimationBaseTest, ForceKillAllStopsEveryTaskOfTheComponent) {
    int unrelated = 0;
    // A second task, tied to the component by the last argument; ForceKillAll must reach it
    // although mainTask does not refer to it.
    TaskHandle other = KCouroutine::Start_WhileDo(5, [&] { ++unrelated; }, probe);
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 1, journal.Note("end")));
    probe->ForceKillAll();
    EXPECT_FALSE(other.IsRunning());
    EXPECT_FALSE(probe->isRunning());
    EXPECT_FALSE(probe->transitionHandle());
    rt.StepFrames(12);
    // One round was done inside the starting call, before the kill.
    EXPECT_EQ(unrelated, 1);
    EXPECT_EQ(probe->executes, 1);
}

TEST_F(KAnimationBaseTest, QuickJumpsKillAndApplyWithoutCallbacks) {
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 1, journal.Note("end")));
    probe->QuickHide();
    EXPECT_EQ(probe->progress, 0.0f);
    EXPECT_FALSE(probe->isRunning());
    probe->QuickShow();
    EXPECT_EQ(probe->progress, 1.0f);
    rt.StepFrames(12);
    // 0.1 comes from the request's own first step; both jumps follow in the same frame, and no end
    // entry may appear.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"0.1@0", "0@0", "1@0"}));
}

TEST_F(KAnimationBaseTest, ACallbackThatCancelsItsRoutineStopsItOnTheSpot) {
    // On_PreEnd snaps the component: the routine must not step progress after it.
    probe->ExecuteTransition(probe->Transition_IE(0, 1, 1, [&] { probe->QuickShow(); }, journal.Note("end"), 0.1f));
    rt.StepFrames(3);
    EXPECT_EQ(probe->progress, 1.0f);
    // The delay puts the callback on frame 1, inside the routine's own run; a further step or the
    // end callback would add an entry after this one.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"1@1"}));
    EXPECT_FALSE(probe->isRunning());
}

TEST_F(KAnimationBaseTest, TheTimeScaleSlowsTransitions) {
    Time::SetTimeScale(0.5f);
    probe->ExecuteTransition(probe->FromToEnd_IEanimation(0, 1, 0.2f, journal.Note("end")));
    rt.StepFrames(5);
    // Half speed makes a frame worth 0.05 s, a quarter of 0.2 s. The first step already uses it,
    // so the new scale holds without waiting for a frame.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"0.25@0", "0.5@1", "0.75@2", "1@3", "end@3"}));
}

// ---------------------------------------------------------------- loops

struct LoopCase {
    const char* name;
    // Builds the routine when the test runs, since the probe and journal do not exist yet when the
    // cases are listed.
    std::function<FrameTask(Probe*, Journal&)> make;
    bool animating;
    std::vector<std::string> expected;
};

class LoopTest : public KAnimationBaseTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, CyclesIgnoreTheStartProgressAndNeverApplyTheEndValue) {
    // A transition would go on from here to 0.786; a forward cycle of 0.35 s begins with 0.286
    // regardless.
    probe->progress = 0.5f;
    probe->animating = GetParam().animating;
    probe->ExecuteTransition(GetParam().make(probe, journal));
    rt.StepFrames(12);
    EXPECT_EQ(journal.entries, GetParam().expected);
    EXPECT_FALSE(probe->isRunning());
}

// A 0.35 s cycle takes four frames: three steps, then one that calls loop end without applying a
// value. The next cycle starts a frame later, so CountTwo begins again at 4 and snaps to 1 at 8.
// With no cycles to run, the final value and end come inside the request, without start or loop
// end. Reverse loops mirror the values, 1 - 0.286 = 0.714, and finish on 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopTest,
    ::testing::Values(
        LoopCase{"CountTwo",
                 [](Probe* p, Journal& j) { return p->Loop_Count(0.35f, 2, j.Note("start"), j.Note("loop end"), j.Note("end")); },
                 false,
                 {"start@0", "0.286@0", "0.571@1", "0.857@2", "loop end@3", "start@4", "0.286@4", "0.571@5",
                  "0.857@6", "loop end@7", "1@8", "end@8"}},
        LoopCase{"CountZero",
                 [](Probe* p, Journal& j) { return p->Loop_Count(0.35f, 0, j.Note("start"), j.Note("loop end"), j.Note("end")); },
                 false, {"1@0", "end@0"}},
        LoopCase{"CountNegative", [](Probe* p, Journal&) { return p->Loop_Count(0.35f, -3); }, false, {"1@0"}},
        LoopCase{"CountDelayed", [](Probe* p, Journal&) { return p->Loop_Count(0.35f, 1, 0.2f); }, false,
                 {"0.286@2", "0.571@3", "0.857@4", "1@6"}},
        LoopCase{"ReverseCountOne",
                 [](Probe* p, Journal& j) {
                     return p->Loop_Reverse_Count(0.35f, 1, j.Note("start"), j.Note("loop end"), j.Note("end"));
                 },
                 false, {"start@0", "0.714@0", "0.429@1", "0.143@2", "loop end@3", "0@4", "end@4"}},
        LoopCase{"ReverseCountZero", [](Probe* p, Journal&) { return p->Loop_Reverse_Count(0.35f, 0); }, false,
                 {"0@0"}},
        LoopCase{"EndlessNotAnimating",
                 [](Probe* p, Journal& j) { return p->Loop_Infinite(0.35f, j.Note("start"), j.Note("loop end"), j.Note("end")); },
                 false, {"1@0", "end@0"}},
        LoopCase{"ReverseEndlessNotAnimating",
                 [](Probe* p, Journal& j) {
                     return p->Loop_Reverse_Loop(0.35f, j.Note("start"), j.Note("loop end"), j.Note("end"));
                 },
                 false, {"0@0", "end@0"}},
        // animating is not read by the counted loops
        LoopCase{"CountIgnoresAnimating", [](Probe* p, Journal&) { return p->Loop_Count(0.25f, 1); }, true,
                 {"0.4@0", "0.8@1", "1@3"}}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(KAnimationBaseTest, AnEndlessOneSecondCycleAtTenFramesPerSecond) {
    probe->animating = true;
    probe->ExecuteTransition(probe->Loop_Infinite(1));
    std::vector<int> silentFrames;
    for (int frame = 1; frame <= 30; ++frame) {
        int before = probe->executes;
        rt.Step();
        if (probe->executes == before) silentFrames.push_back(frame);
    }
    // Frames 0 to 8 apply nine values and frame 9 none, and so on; frame 30 adds the first value
    // of the fourth cycle, 28 in all.
    ASSERT_GE(probe->applied.size(), 27u);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(probe->applied[i], 0.1f * (i + 1), 1e-4f) << i;
    // 0.95 lies between the last step, 0.9, and 1, so a value just short of 1 is caught as well.
    EXPECT_LT(*std::max_element(probe->applied.begin(), probe->applied.end()), 0.95f) << "1 is never applied";
    EXPECT_EQ(silentFrames, (std::vector<int>{9, 19, 29})) << "one frame per cycle applies nothing";
    EXPECT_TRUE(probe->isRunning());

    // Clearing animating lets the present cycle finish, then snaps to 1.
    probe->animating = false;
    int before = probe->executes;
    rt.StepFrames(12);
    EXPECT_EQ(probe->progress, 1.0f);
    EXPECT_FALSE(probe->isRunning());
    // Frame 30 had applied 0.1, so 0.2 to 0.9 make eight more calls, frame 39 is silent, and the
    // snap on frame 40 is the ninth.
    EXPECT_EQ(probe->executes - before, 9 - 1 + 1) << "rest of the cycle, then the final snap";
}

TEST_F(KAnimationBaseTest, AReverseEndlessLoopEndsOnZero) {
    probe->animating = true;
    probe->ExecuteTransition(probe->Loop_Reverse_Loop(0.35f, journal.Note("start"), nullptr, journal.Note("end")));
    rt.StepFrames(5);
    // Cleared on frame 5, in the middle of the second cycle: 0.143 still follows at 6, frame 7 is
    // silent and the end comes at 8. The null loop-end callback is simply passed over.
    probe->animating = false;
    rt.StepFrames(8);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start@0", "0.714@0", "0.429@1", "0.143@2", "start@4",
                                                         "0.714@4", "0.429@5", "0.143@6", "0@8", "end@8"}));
}

TEST_F(KAnimationBaseTest, EndlessLoopWithDelay) {
    probe->animating = true;
    // The delay is the first argument and the cycle time the second: 0.286 is 0.1 / 0.35 and comes
    // at frame 2. Loop_Count takes its delay last.
    probe->ExecuteTransition(probe->Loop_Infinite(0.2f, 0.35f));
    EXPECT_EQ(probe->executes, 0);
    EXPECT_TRUE(probe->isRunning());
    rt.StepFrames(2);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"0.286@2"}));
}

}  // namespace
