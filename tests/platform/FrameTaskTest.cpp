/*
 * Drives coroutine tasks owned by a component one frame at a time and checks after which frame
 * each step has run. Small coroutines append words to a vector or write a frame number through a
 * reference; the tests start them with StartCoroutine and then advance `rt` by hand. Because the
 * coroutines hold references to fixture members or test locals, those must outlive the steps that
 * use them. Together the tests pin when each kind of wait resumes and what ends a task early: a
 * stop, an inactive or destroyed host, or an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

class Host : public Component {};

class FrameTaskTest : public RuntimeTest {
protected:
    // Initialised after the RuntimeTest base is built and afresh for each test, so no task carries
    // over on a shared host.
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    std::vector<std::string> steps;
};

// Two one-frame waits split the body into three steps, so the size of `out` tells how far a task
// got.
FrameTask Steps(std::vector<std::string>& out) {
    out.push_back("first");
    co_await NextFrame{};
    out.push_back("second");
    co_await NextFrame{};
    out.push_back("third");
}

TEST_F(FrameTaskTest, FirstStepRunsInsideTheStartingCall) {
    TaskHandle h = host->StartCoroutine(Steps(steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(h.IsRunning());
    rt.Step();
    EXPECT_EQ(steps.back(), "second");
    // The last step runs off the end of the coroutine, which is why the handle stops running in
    // this same frame.
    rt.Step();
    EXPECT_EQ(steps.back(), "third");
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(h) << "a finished handle stays set";
}

// Stores the frame of the resume; callers seed `frameDone` with -1, which no frame number equals,
// to mean "still waiting".
FrameTask WaitThen(float seconds, int& frameDone) {
    co_await WaitForSeconds(seconds);
    frameDone = static_cast<int>(Time::frameCount());
}

struct WaitCase {
    float seconds;
    int expectedFrame;  // frames stepped after the start at frame 0
};

class WaitSecondsTest : public FrameTaskTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFrameTheTimeIsReachedButNeverTheSameFrame) {
    int done = -1;
    host->StartCoroutine(WaitThen(GetParam().seconds, done));
    EXPECT_EQ(done, -1) << "a wait never completes inside the starting call";
    // Stops one frame short to catch an early resume. Where expectedFrame is 1 this steps no frame
    // at all.
    rt.StepFrames(GetParam().expectedFrame - 1);
    EXPECT_EQ(done, -1);
    rt.Step();
    EXPECT_EQ(done, GetParam().expectedFrame);
}

// The expected frames follow from 60 frames a second: 0.25 s * 60 = 15 and 1 s * 60 = 60. Zero and
// negative waits still cost one frame.
INSTANTIATE_TEST_SUITE_P(Waits, WaitSecondsTest,
                         ::testing::Values(WaitCase{0.0f, 1}, WaitCase{-1.0f, 1}, WaitCase{1.0f / 60.0f, 1},
                                           WaitCase{0.25f, 15}, WaitCase{1.0f, 60}));

TEST_F(FrameTaskTest, WaitsFollowTheTimeScale) {
    int done = -1;
    Time::SetTimeScale(0.5f);
    host->StartCoroutine(WaitThen(0.25f, done));
    // At half scale each frame adds half as much game time, so the 0.25 s that took 15 frames now
    // take 30; frame 29 is the last one still waiting.
    rt.StepFrames(29);
    EXPECT_EQ(done, -1);
    rt.Step();
    EXPECT_EQ(done, 30);
}

FrameTask EndOfFrameProbe(std::vector<std::string>& out) {
    co_await WaitForEndOfFrame{};
    out.push_back(Runtime::Get().inEndOfFrame() ? "end-of-frame" : "elsewhere");
}

TEST_F(FrameTaskTest, EndOfFrameWaitResumesAfterDrawingOfTheSameFrame) {
    class Starter : public Component {
    public:
        std::vector<std::string>* out = nullptr;

    protected:
        void Update() override {
            // Starts the probe inside Update of frame 1, so a single Step must carry it from there
            // to the end-of-frame phase.
            if (Time::frameCount() == 1) StartCoroutine(EndOfFrameProbe(*out));
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Starter>();
    s->out = &steps;
    rt.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"end-of-frame"}));
}

FrameTask EveryEndOfFrame(std::vector<std::string>& out, int times) {
    for (int i = 0; i < times; ++i) {
        // From the second pass on, this wait begins while the end-of-frame phase is running.
        // Resuming within that same phase would record "1 end" more than once.
        co_await WaitForEndOfFrame{};
        out.push_back(std::to_string(Time::frameCount()) + (Runtime::Get().inEndOfFrame() ? " end" : " elsewhere"));
    }
}

TEST_F(FrameTaskTest, AnEndOfFrameWaitBegunAtTheEndOfAFrameResumesAtTheEndOfTheNext) {
    // Started between frames; each step waits for the end of the frame again from within that phase.
    host->StartCoroutine(EveryEndOfFrame(steps, 3));
    EXPECT_TRUE(steps.empty());
    // One frame more than the three waits, so an extra resume would show up as a fourth entry.
    rt.StepFrames(4);
    EXPECT_EQ(steps, (std::vector<std::string>{"1 end", "2 end", "3 end"}));
}

TEST_F(FrameTaskTest, StoppingByHandleRunsNoFurtherStep) {
    TaskHandle h = host->StartCoroutine(Steps(steps));
    host->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    rt.StepFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
    host->StopCoroutine(h);  // again: harmless
    // A default handle refers to no task, and stopping it must be accepted as well.
    host->StopCoroutine(TaskHandle{});
}

TEST_F(FrameTaskTest, StopAllStopsEveryTaskOfTheHostOnly) {
    std::vector<std::string> other;
    Host* second = GameObject::Create("Other")->AddComponent<Host>();
    host->StartCoroutine(Steps(steps));
    host->StartCoroutine(Steps(steps));
    second->StartCoroutine(Steps(other));
    host->StopAllCoroutines();
    rt.StepFrames(2);
    // Both tasks of `host` got through their first step before the stop, hence 2 entries, while
    // the task on the other object goes on to its third.
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(other.size(), 3u);
}

TEST_F(FrameTaskTest, DeactivatingOrDestroyingTheHostEndsItsTasks) {
    TaskHandle h = host->StartCoroutine(Steps(steps));
    // Ends the task at once; the handle is checked before any frame is stepped.
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    host->gameObject()->SetActive(true);
    rt.StepFrames(2);
    EXPECT_EQ(steps.size(), 1u) << "reactivation does not revive a task";

    TaskHandle h2 = host->StartCoroutine(Steps(steps));
    Object::Destroy(host->gameObject());
    rt.Step();  // destroyed at the end of this frame
    EXPECT_FALSE(h2.IsRunning());
}

TEST_F(FrameTaskTest, DisablingTheComponentKeepsItsTasks) {
    TaskHandle h = host->StartCoroutine(Steps(steps));
    // In contrast to deactivating the object, this lets the task run through its remaining two
    // steps.
    host->SetEnabled(false);
    rt.StepFrames(2);
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(FrameTaskTest, StartingOnAnInactiveHostRunsNothing) {
    host->gameObject()->SetActive(false);
    TaskHandle h = host->StartCoroutine(Steps(steps));
    // A set handle is no proof that anything ran; IsRunning has to be asked for that.
    EXPECT_TRUE(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(steps.empty());
}

// Stops its own task while a step is executing. That step cannot be cut short, so it runs on to
// the co_await and is not resumed from there.
FrameTask StopsItself(Host* host, std::vector<std::string>& out) {
    out.push_back("before");
    host->StopAllCoroutines();  // as a callback inside a step may do
    out.push_back("rest of the step");
    co_await NextFrame{};
    out.push_back("never");
}

TEST_F(FrameTaskTest, ATaskStoppedFromInsideItsOwnStepEndsAtItsNextWait) {
    TaskHandle h = host->StartCoroutine(StopsItself(host, steps));
    // The whole first step ran inside StartCoroutine, so the task is already over when the handle
    // is returned.
    EXPECT_FALSE(h.IsRunning());
    rt.StepFrames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "rest of the step"}));
}

FrameTask Throws() {
    // Moves the throw out of StartCoroutine and into a later Step, where the runtime is resuming
    // the task.
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

TEST_F(FrameTaskTest, AnExceptionEndsTheTaskAndIsLogged) {
    TaskHandle h = host->StartCoroutine(Throws());
    // Must return normally: the exception turns into an Error log entry and does not reach the
    // caller.
    rt.Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains(LogType::Error, "boom"));
}

FrameTask Until(bool& flag, std::vector<std::string>& out) {
    // Captures by reference so that the condition sees the change the test makes between frames.
    co_await WaitUntil([&flag] { return flag; });
    out.push_back("released");
}

TEST_F(FrameTaskTest, WaitUntilAndWaitForTask) {
    bool flag = false;
    host->StartCoroutine(Until(flag, steps));
    rt.StepFrames(3);
    EXPECT_TRUE(steps.empty());
    flag = true;
    rt.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"released"}));
}

FrameTask HoldUntil(std::shared_ptr<int> held, const bool& flag, std::vector<std::string>& out) {
    {
        // A named wait: the condition's copy of `held` is then released only by the runtime.
        WaitUntil wait([held, &flag] { return flag; });
        co_await wait;
    }
    // Gives up the routine's own share, so a count above 1 afterwards would have to come from the
    // condition.
    held.reset();
    out.push_back("released");
    // Keeps the coroutine suspended, so its ending cannot be what frees the captured pointer.
    co_await WaitForSeconds(100);
}

TEST_F(FrameTaskTest, AConditionIsReleasedOnceItsWaitEnds) {
    auto captured = std::make_shared<int>(0);
    bool flag = false;
    host->StartCoroutine(HoldUntil(captured, flag, steps));
    rt.Step();
    // One share each for the test's `captured`, the routine's parameter and the condition: 1 + 1 +
    // 1 = 3.
    EXPECT_EQ(captured.use_count(), 3) << "held by the routine and by its condition";
    flag = true;
    rt.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"released"}));
    EXPECT_EQ(captured.use_count(), 1) << "the ended condition no longer holds what it captured";
}

// An operation that is finished when the test says so, which lets it choose the frame in which the
// waiting task resumes.
class CountingOp : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    bool done = false;
};

FrameTask AwaitOp(std::shared_ptr<AsyncOperation> op, std::vector<std::string>& out) {
    co_await WaitForOperation(op);
    out.push_back("done");
}

TEST_F(FrameTaskTest, WaitsForAnOperation) {
    auto op = std::make_shared<CountingOp>();
    host->StartCoroutine(AwaitOp(op, steps));
    rt.StepFrames(2);
    EXPECT_TRUE(steps.empty());
    op->done = true;
    rt.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"done"}));
}

}  // namespace
