/*
 * Checks on which frame KCouroutine's waits, loops and number sweeps make their callbacks, and
 * which tasks fall silent when they are replaced, stopped or lose their active host. The fixture
 * fixes the clock at 0.1 s and supplies one Host and a Journal, whose entries read label@frame,
 * counted from Begin. Tests start tasks on that host, step the runtime by hand and compare what
 * was recorded, so results do not depend on real time. Starters that differ mainly in their
 * arguments share one table-driven test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "toolkit/animation/KCouroutine.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

using animation_test::Host;
using animation_test::Journal;

class KCouroutineTest : public RuntimeTest {
protected:
    KCouroutineTest() {
        rt.UseFixedClock(0.1);
        rt.Step();  // so the starting call sees a frame's delta
    }
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    Journal journal;
};

// A row of the table: start launches the task and returns its handle, expected lists the callbacks
// in order. At 0.1 s a frame, do@3 means 0.3 s after the call.
struct StarterCase {
    // GoogleTest builds the test's name from this, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::function<TaskHandle(Host*, Journal&)> start;
    std::vector<std::string> expected;  // whole journal after enough frames
};

class KCouroutineStarterTest : public KCouroutineTest, public ::testing::WithParamInterface<StarterCase> {};

TEST_P(KCouroutineStarterTest, RunsItsStepsOnTheExpectedFrames) {
    journal.Begin();
    TaskHandle h = GetParam().start(host, journal);
    EXPECT_TRUE(h);
    // The longest row ends on frame 3; the spare frames would reveal a callback that comes again
    // after the end.
    rt.StepFrames(12);
    EXPECT_EQ(journal.entries, GetParam().expected);
    EXPECT_FALSE(h.IsRunning());
}

// Lives at namespace scope because the condition is still evaluated on later frames, when a local
// of the start lambda would be gone. It keeps its value between runs, so the row resets it first.
int counter = 0;

INSTANTIATE_TEST_SUITE_P(
    Starters, KCouroutineStarterTest,
    ::testing::Values(
        // A wait never completes inside the call, also for 0 or less.
        StarterCase{"WaitZero", [](Host* h, Journal& j) { return KCouroutine::Start_WaitDo(0, j.Note("do"), h); },
                    {"do@1"}},
        StarterCase{"WaitNegative", [](Host* h, Journal& j) { return KCouroutine::Start_WaitDo(-1, j.Note("do"), h); },
                    {"do@1"}},
        StarterCase{"WaitQuarter",
                    [](Host* h, Journal& j) { return KCouroutine::Start_WaitDo(0.25f, j.Note("do"), h); }, {"do@3"}},
        StarterCase{"WaitWithoutAction", [](Host* h, Journal&) { return KCouroutine::Start_WaitDo(0.1f, nullptr, h); },
                    {}},
        // With time <= the frame's delta Do never runs and On_End runs inside the call.
        StarterCase{"WhileZero",
                    [](Host* h, Journal& j) { return KCouroutine::Start_WhileDo(0, j.Note("do"), j.Note("end"), h); },
                    {"end@0"}},
        StarterCase{"WhileTimed",
                    [](Host* h, Journal& j) {
                        // The loop adds the frame's delta before it compares: 0.1, 0.2 and 0.3 are
                        // below 0.35 and run Do, then 0.4 ends the loop on frame 3 with On_End
                        // alone.
                        return KCouroutine::Start_WhileDo(0.35f, j.Note("do"), j.Note("end"), h);
                    },
                    {"do@0", "do@1", "do@2", "end@3"}},
        StarterCase{"WhileTimedNoEnd",
                    [](Host* h, Journal& j) { return KCouroutine::Start_WhileDo(0.35f, j.Note("do"), h); },
                    {"do@0", "do@1", "do@2"}},
        StarterCase{"WhileConditionFalse",
                    [](Host* h, Journal& j) {
                        return KCouroutine::Start_WhileDo([] { return false; }, j.Note("do"), j.Note("end"), h);
                    },
                    {"end@0"}},
        StarterCase{"WhileConditionTwice",
                    [](Host* h, Journal& j) {
                        counter = 0;
                        // The condition is asked once a frame and sees 0, 1 and 2; the third
                        // answer is false, so On_End runs on frame 2.
                        return KCouroutine::Start_WhileDo([] { return counter++ < 2; }, j.Note("do"), j.Note("end"),
                                                          h);
                    },
                    {"do@0", "do@1", "end@2"}},
        StarterCase{"LerpUp",
                    [](Host* h, Journal& j) { return KCouroutine::StartLerp(0, 1, 0, 0.35f, j.Values(), h); },
                    {"0.286@0", "0.571@1", "0.857@2", "1@3"}},
        StarterCase{"LerpFromCurrent",
                    [](Host* h, Journal& j) {
                        // The first step brings elapsed from 0.175 to 0.275, and 0.275 / 0.35
                        // gives 0.786. The next reaches 0.375, past the end, so To itself is
                        // passed and On_End follows in the same frame.
                        return KCouroutine::StartLerp(0, 1, 0.5f, 0.35f, j.Values(), j.Note("end"), h);
                    },
                    // starts at elapsed 0.175, the midpoint of the sweep
                    {"0.786@0", "1@1", "end@1"}},
        // Current is 0, not From: 0 lies beyond To = 5, so the first step ends the sweep.
        StarterCase{"LerpCurrentZeroBeyondTo",
                    [](Host* h, Journal& j) {
                        return KCouroutine::StartLerp(10, 5, 0.5f, j.Values(), j.Note("end"), h);
                    },
                    {"5@0", "end@0"}},
        StarterCase{"LerpExistingFromFrom",
                    [](Host* h, Journal& j) {
                        return KCouroutine::StartLerp(TaskHandle{}, 2, 4, 0.25f, j.Values(), j.Note("end"), h);
                    },
                    {"2.8@0", "3.6@1", "4@2", "end@2"}},
        StarterCase{"LerpEqualEnds",
                    [](Host* h, Journal& j) {
                        // Equal ends leave no span in which to place the current value. The sweep
                        // still lasts its full 0.25 s, which the third step passes on frame 2.
                        return KCouroutine::StartLerp(TaskHandle{}, 3, 3, 3, 0.25f, j.Values(), h);
                    },
                    {"3@0", "3@1", "3@2"}}),
    [](const ::testing::TestParamInfo<StarterCase>& info) { return std::string(info.param.name); });

TEST_F(KCouroutineTest, LerpFromTheMidpointLastsHalfItsTimeAndEndsExactlyOnTo) {
    rt.UseFixedClock(1.0 / 60.0);
    // The fixture stepped with 0.1 s, so the new delta needs a Step of its own; with the old one
    // the first value would be 5.5, not about 5.08.
    rt.Step();
    std::vector<float> values;
    int ends = 0;
    TaskHandle none;
    TaskHandle h = KCouroutine::StartLerp(none, 0, 10, 5, 2, [&](float v) { values.push_back(v); },
                                          [&] {
                                              ++ends;
                                              EXPECT_EQ(values.back(), 10.0f) << "Execute(To) comes before On_End";
                                          },
                                          host);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_GT(values[0], 5.0f);
    EXPECT_LT(values[0], 5.1f) << "one frame after the midpoint";
    rt.StepSeconds(0.9);
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(ends, 0);
    rt.StepSeconds(0.2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(ends, 1);
    // The remaining second at 60 frames a second makes about 60 calls, the first inside StartLerp;
    // rounding in the summed deltas can shift the count by one.
    EXPECT_NEAR(static_cast<double>(values.size()), 61, 1.5);
    EXPECT_EQ(values.back(), 10.0f);
    EXPECT_EQ(std::count(values.begin(), values.end(), 10.0f), 1) << "the end value is passed exactly once";
}

TEST_F(KCouroutineTest, ReplacingASweepSilencesTheOldOne) {
    journal.Begin();
    TaskHandle first = KCouroutine::StartLerp(0, 1, 0, 1, journal.Values(), journal.Note("end1"), host);
    rt.Step();
    // The old sweep has already written 0.2 in this frame. Passing its handle stops it, then the
    // new one takes its first step at once, 5 + 0.1 / 0.25 = 5.4. A stopped sweep does not call
    // On_End, so end1 is absent.
    TaskHandle second = KCouroutine::StartLerp(first, 5, 6, 5, 0.25f, journal.Values(), journal.Note("end2"), host);
    EXPECT_FALSE(first.IsRunning());
    rt.StepFrames(12);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"0.1@0", "0.2@1", "5.4@1", "5.8@2", "6@3", "end2@3"}));
}

TEST_F(KCouroutineTest, WaitDoWithExistingStopsThePreviousWait) {
    journal.Begin();
    TaskHandle first = KCouroutine::Start_WaitDo(0.2f, journal.Note("first"), host);
    TaskHandle second = KCouroutine::Start_WaitDo(first, 0.2f, journal.Note("second"), host);
    // Each starter stops the task it is handed, so only this loop survives. Its elapsed time is
    // 0.1 on frame 0, below 0.15, then 0.2, which leaves a single call.
    TaskHandle third = KCouroutine::Start_WhileDo(second, 0.15f, journal.Note("while"), host);
    rt.StepFrames(5);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"while@0"}));
}

TEST_F(KCouroutineTest, StopIfNotNullValueAndReferenceForms) {
    TaskHandle empty;
    EXPECT_FALSE(KCouroutine::StopIfNotNull(empty, host));
    KCouroutine::StopIfNotNull(&empty, host);
    EXPECT_FALSE(empty);

    int runs = 0;
    TaskHandle h = KCouroutine::Start_WaitDo(0.1f, [&] { ++runs; }, host);
    TaskHandle returned = KCouroutine::StopIfNotNull(h, host);
    EXPECT_TRUE(h) << "the value form leaves the caller's handle set";
    EXPECT_TRUE(returned == h);
    EXPECT_FALSE(h.IsRunning());

    TaskHandle k = KCouroutine::Start_WaitDo(0.1f, [&] { ++runs; }, host);
    KCouroutine::StopIfNotNull(&k, host);
    EXPECT_FALSE(k) << "the reference form clears it";
    // Both waits were due on the next frame; stepping past it shows that their actions are
    // dropped, not delayed.
    rt.StepFrames(3);
    EXPECT_EQ(runs, 0);
}

TEST_F(KCouroutineTest, StopStartWithClenupReplacesTheStoredTask) {
    int a = 0, b = 0;
    TaskHandle slot;
    KCouroutine::StopStartWithClenup(&slot, KCouroutine::Wait_Do(0.1f, [&] { ++a; }), host);
    // A copy keeps hold of the first task, because the next call overwrites slot.
    TaskHandle firstSlot = slot;
    EXPECT_TRUE(firstSlot.IsRunning());
    KCouroutine::StopStartWithClenup(&slot, KCouroutine::Wait_Do(0.1f, [&] { ++b; }), host);
    EXPECT_FALSE(firstSlot.IsRunning());
    EXPECT_TRUE(slot.IsRunning());
    TaskHandle loose = KCouroutine::StopStartWithClenup(KCouroutine::Wait_Do(0.1f, [&] { ++b; }), host);
    EXPECT_TRUE(slot.IsRunning()) << "the form without a slot stops nothing";
    rt.StepFrames(2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
}

TEST_F(KCouroutineTest, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
    std::vector<std::string> order;
    bool started = false;
    host->onUpdate = [&] {
        if (started) return;
        started = true;
        order.push_back("update");
        KCouroutine::Start_WaitEndFrame([&] { order.push_back("end of frame " + std::to_string(Time::frameCount())); },
                                        host);
    };
    // Records only while "update" is the sole entry. If the end-of-frame action ran first, the
    // size would be 2 and this entry would be missing.
    host->onLateUpdate = [&] {
        if (order.size() == 1) order.push_back("late " + std::to_string(Time::frameCount()));
    };
    rt.Step();
    uint64_t f = Time::frameCount();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "late " + std::to_string(f), "end of frame " + std::to_string(f)}));
}

TEST_F(KCouroutineTest, TasksEndWithTheirHostAndNeverRunOnAnInactiveOne) {
    int runs = 0;
    TaskHandle h = KCouroutine::Start_WhileDo(5, [&] { ++runs; }, host);
    EXPECT_EQ(runs, 1);
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    TaskHandle never = KCouroutine::Start_WhileDo(5, [&] { ++runs; }, host);
    EXPECT_TRUE(never) << "the handle is set";
    EXPECT_FALSE(never.IsRunning());
    host->gameObject()->SetActive(true);
    // Activating the host again revives neither task, so runs stays at the one call made when the
    // first loop started.
    rt.StepFrames(3);
    EXPECT_EQ(runs, 1);
}

}  // namespace
