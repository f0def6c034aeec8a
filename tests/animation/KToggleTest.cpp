/*
 * Drives a KToggle with a fixed clock of 0.1 s per frame and compares what it fires with exact
 * lists of "name@frame" entries. The base fixture builds one panel whose x mirrors progress, so a
 * test sets a start state, makes a call, steps the runtime, then reads the journal, progress,
 * isOpen and x. A transition takes its first step inside the call that starts it, and the expected
 * frame numbers depend on this. Families of similar calls run as parameter tables; ordering,
 * loops, module lookup and reduced motion have tests of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AnimationTestSupport.h"
#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Time.h"
#include "toolkit/animation/TM_Transform.h"

using namespace platform;
using animation_test::Journal;
using testing_support::RuntimeTest;
using Action = std::function<void()>;

namespace {

// Records every progress it is given.
class CountingModule : public T_Module {
public:
    // One entry per Execute call, in call order, so both the number of applications and their
    // values can be checked.
    std::vector<float> seen;
    void Execute(float progress) override { seen.push_back(progress); }
};

// A toggle that moves its own object from x = 0 (hidden) to x = 10 (shown)
// linearly, at 10 frames per second, with every editor event journaled.
class KToggleTest : public RuntimeTest {
protected:
    KToggleTest() {
        rt.UseFixedClock(0.1);
        // One frame passes before the toggle exists. Tests read progress right after a call and
        // expect a full 0.1 s step there, such as 0.1 / 0.25 = 0.4.
        rt.Step();
        object = GameObject::Create("Panel");
        {
            Runtime::ConstructionScope scope;
            toggle = object->AddComponent<KToggle>();
            auto move = std::make_unique<TM_TR_Move>();
            move->moveOn = {10, 0, 0};
            move->curve = AnimationCurve::Linear(0, 0, 1, 1);
            // The module goes into the list before Link, so that Link finds it. The move is given
            // no tRSrc here and relies on linking to get the panel's transform.
            toggle->modules.push_back(std::move(move));
            toggle->Link();
        }
        // The journal listens through persistent listeners, which run before those a test adds
        // with AddListener. OnHideMayShowTheToggleAgain depends on it: "hide" is journaled before
        // the "preShow" its own listener causes.
        toggle->onPreShow.AddPersistentListener(journal.Note("preShow"));
        toggle->onShow.AddPersistentListener(journal.Note("show"));
        toggle->onPreHide.AddPersistentListener(journal.Note("preHide"));
        toggle->onHide.AddPersistentListener(journal.Note("hide"));
        // Comes last, after the setup's own frame, so an event fired before a test steps the clock
        // is journaled as frame 0.
        journal.Begin();
    }
    // With the linear curve and moveOn at 10 this is 10 * progress once the modules have run, so
    // it tells whether a progress value was really applied.
    float x() const { return object->transform()->localPosition().x; }
    // Writes the two fields directly: no event fires and no module runs. After StartAt(1, true)
    // the panel still sits at x = 0 until something applies the modules.
    void StartAt(float progress, bool open) {
        toggle->progress = progress;
        toggle->isOpen = open;
    }

    // Plain pointers that the fixture never deletes.
    GameObject* object = nullptr;
    KToggle* toggle = nullptr;
    Journal journal;
};

// ---------------------------------------------------------------- show / hide forms

struct Form {
    // Becomes the first half of the generated test name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    bool show;  // false: the mirrored hide form
    // Takes an Action in all cases so that the table has one signature; forms without a one-shot
    // callback ignore it.
    std::function<void(KToggle*, Action)> call;
    bool delayed;  // 0.2 s
    bool events;   // pre-event on the call (or after the delay) and editor event at the end
    // True when the form passes its Action on. That callback is then expected in the same frame as
    // the editor event and after it.
    bool oneShot;
    // Counted from the frame of the first step, which itself counts as 0. At 0.25 s progress goes
    // 0.4, 0.8, 1, so the end is 2 frames later; 0.45 s needs five steps, so 4 frames.
    int frames;  // frames of the transition itself: 2 for `time` (0.25), 4 for 0.45
};

// What happens to the request: it runs to its end, meets a running transition that may not be
// cancelled, is made on an inactive object, or is replaced one frame after it began.
enum class Scenario { Granted, Refused, Inactive, Cancelled };

const char* ScenarioName(Scenario s) {
    switch (s) {
        case Scenario::Granted: return "Granted";
        case Scenario::Refused: return "Refused";
        case Scenario::Inactive: return "Inactive";
        case Scenario::Cancelled: return "Cancelled";
    }
    // Not reached for the four enumerators; it gives the function a value on the path after the
    // switch.
    return "";
}

std::vector<Form> Forms() {
    // Captured by value in the lambdas below, because the table outlives this function. Their
    // float type also selects the overload: Show(d) is a delay, Show(a) a callback.
    const float d = 0.2f, t = 0.45f;
    return {
        {"Show", true, [](KToggle* k, Action) { k->Show(); }, false, true, false, 2},
        {"ShowTemp", true, [](KToggle* k, Action a) { k->Show(a); }, false, true, true, 2},
        {"ShowDelay", true, [=](KToggle* k, Action) { k->Show(d); }, true, true, false, 2},
        {"ShowTempDelay", true, [=](KToggle* k, Action a) { k->Show(a, d); }, true, true, true, 2},
        {"ShowDelayTempTime", true, [=](KToggle* k, Action) { k->Show(d, t); }, true, true, false, 4},
        {"ShowTempDelayTempTime", true, [=](KToggle* k, Action a) { k->Show(a, d, t); }, true, true, true, 4},
        {"ShowCustomTime", true, [=](KToggle* k, Action) { k->ShowCustomTime(t); }, false, true, false, 4},
        {"ShowNoCallbacks", true, [](KToggle* k, Action) { k->ShowNoCallbacks(); }, false, false, false, 2},
        {"ShowNoCallbacksTemp", true, [](KToggle* k, Action a) { k->ShowNoCallbacks(a); }, false, false, true, 2},
        {"ShowNoCallbacksDelay", true, [=](KToggle* k, Action) { k->ShowNoCallbacks(d); }, true, false, false, 2},
        {"ShowNoCallbacksTempDelay", true, [=](KToggle* k, Action a) { k->ShowNoCallbacks(a, d); }, true, false, true, 2},
        {"ShowNoCallbacksDelayTempTime", true, [=](KToggle* k, Action) { k->ShowNoCallbacks(d, t); }, true, false, false, 4},
        {"ShowNoCallbacksTempDelayTempTime", true, [=](KToggle* k, Action a) { k->ShowNoCallbacks(a, d, t); }, true, false,
         true, 4},
        {"ShowNoCallbacksCustomTime", true, [=](KToggle* k, Action) { k->ShowNoCallbacksCustomTime(t); }, false, false,
         false, 4},
        {"Hide", false, [](KToggle* k, Action) { k->Hide(); }, false, true, false, 2},
        {"HideTemp", false, [](KToggle* k, Action a) { k->Hide(a); }, false, true, true, 2},
        {"HideDelay", false, [=](KToggle* k, Action) { k->Hide(d); }, true, true, false, 2},
        {"HideTempDelay", false, [=](KToggle* k, Action a) { k->Hide(a, d); }, true, true, true, 2},
        {"HideDelayTempTime", false, [=](KToggle* k, Action) { k->Hide(d, t); }, true, true, false, 4},
        {"HideTempDelayTempTime", false, [=](KToggle* k, Action a) { k->Hide(a, d, t); }, true, true, true, 4},
        {"HideCustomTime", false, [=](KToggle* k, Action) { k->HideCustomTime(t); }, false, true, false, 4},
        {"HideNoCallbacks", false, [](KToggle* k, Action) { k->HideNoCallbacks(); }, false, false, false, 2},
        {"HideNoCallbacksTemp", false, [](KToggle* k, Action a) { k->HideNoCallbacks(a); }, false, false, true, 2},
        {"HideNoCallbacksDelay", false, [=](KToggle* k, Action) { k->HideNoCallbacks(d); }, true, false, false, 2},
        {"HideNoCallbacksTempDelay", false, [=](KToggle* k, Action a) { k->HideNoCallbacks(a, d); }, true, false, true, 2},
        {"HideNoCallbacksDelayTempTime", false, [=](KToggle* k, Action) { k->HideNoCallbacks(d, t); }, true, false, false, 4},
        {"HideNoCallbacksTempDelayTempTime", false, [=](KToggle* k, Action a) { k->HideNoCallbacks(a, d, t); }, true, false,
         true, 4},
        {"HideNoCallbacksCustomTime", false, [=](KToggle* k, Action) { k->HideNoCallbacksCustomTime(t); }, false, false,
         false, 4},
    };
}

// Crosses the 28 forms with the 4 scenarios, giving 112 tests, each on a freshly built panel.
class KToggleFormTest : public KToggleTest, public ::testing::WithParamInterface<std::tuple<Form, Scenario>> {};

// Builds the expected journal from the flags of the form instead of listing it per case, so a new
// form needs only a row in Forms(). Show forms start at 0 and closed, hide forms at 1 and open.
TEST_P(KToggleFormTest, EventsAndIsOpen) {
    const Form& f = std::get<0>(GetParam());
    Scenario s = std::get<1>(GetParam());
    const float startProgress = f.show ? 0.0f : 1.0f;
    const bool startOpen = !f.show;
    StartAt(startProgress, startOpen);
    const std::string pre = f.show ? "preShow" : "preHide";
    const std::string end = f.show ? "show" : "hide";

    if (s == Scenario::Refused) {
        toggle->canCancel = false;
        // Occupies the toggle for 5 s, far beyond the 10 frames stepped below. Start and target
        // are equal, so progress stays put and can still be compared with startProgress at the
        // end.
        toggle->ExecuteTransition(toggle->FromToEnd_IEanimation(startProgress, startProgress, 5, nullptr));
    }
    // Has to precede the call: the object must already be inactive when the form asks for its
    // transition. An immediate form with events still fires its pre-event then.
    if (s == Scenario::Inactive) object->SetActive(false);

    f.call(toggle, journal.Note("temp"));
    if (f.delayed) EXPECT_EQ(toggle->isOpen, startOpen) << "a delayed form changes isOpen only after its delay";
    else EXPECT_EQ(toggle->isOpen, f.show) << "an immediate form sets isOpen on the call, granted or not";

    if (s == Scenario::Cancelled) {
        // Frame 1 lies before the end of a delay (frame 2) and before the end of the shortest
        // transition (frame 2), so the replacement interrupts every form midway.
        rt.Step();
        // A cancelling request that leaves isOpen alone.
        toggle->ExecuteTransition(toggle->FromToEnd_IEanimation(toggle->progress, toggle->progress, 0, nullptr));
    }
    // The slowest form ends at frame 2 + 4 = 6, so ten frames also leave room for an unwanted late
    // event to show up.
    rt.StepFrames(10);

    std::vector<std::string> expected;
    // A delay of 0.2 s is two frames of 0.1 s.
    int first = f.delayed ? 2 : 0;  // frame of the pre-event and the first step
    if (f.events) expected.push_back(pre + "@" + std::to_string(first));
    bool reachesEnd = s == Scenario::Granted;
    // Drops the pre-event added above, since a delayed form fires it only once its delay is over.
    // An immediate form keeps it even when the transition is refused or cut short.
    if (f.delayed && s != Scenario::Granted) expected.clear();  // the delay never ended
    if (reachesEnd) {
        // For ShowTempDelayTempTime this is 2 + 4 = 6, giving preShow@2, show@6, temp@6.
        int last = first + f.frames;
        if (f.events) expected.push_back(end + "@" + std::to_string(last));
        if (f.oneShot) expected.push_back("temp@" + std::to_string(last));
    }
    EXPECT_EQ(journal.entries, expected);
    // isOpen follows the same split as the pre-event: set on the call for immediate forms, set
    // after the delay for delayed ones, and therefore unchanged if the delay never ends.
    bool openAfter = (f.delayed && s != Scenario::Granted) ? startOpen : f.show;
    EXPECT_EQ(toggle->isOpen, openAfter);
    if (s == Scenario::Granted) {
        EXPECT_EQ(toggle->progress, f.show ? 1.0f : 0.0f);
        EXPECT_EQ(x(), f.show ? 10.0f : 0.0f) << "the modules show the end";
    } else if (s != Scenario::Cancelled) {
        EXPECT_EQ(toggle->progress, startProgress);
    }
}

// Test names come out as form and scenario, for example ShowTempDelay_Refused.
INSTANTIATE_TEST_SUITE_P(Forms, KToggleFormTest,
                         ::testing::Combine(::testing::ValuesIn(Forms()),
                                            ::testing::Values(Scenario::Granted, Scenario::Refused, Scenario::Inactive,
                                                              Scenario::Cancelled)),
                         [](const ::testing::TestParamInfo<std::tuple<Form, Scenario>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ScenarioName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------- order of events

TEST_F(KToggleTest, ShowOnAShownToggleEndsInsideTheCallBeforeIsOpenIsSet) {
    StartAt(1, false);
    auto* counter = toggle->AddModule(std::make_unique<CountingModule>());
    // Starts as true so that the EXPECT_FALSE below also proves the listener ran.
    bool openDuringShow = true;
    toggle->onShow.AddListener([&] { openDuringShow = toggle->isOpen; });
    toggle->Show();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preShow@0", "show@0"}));
    EXPECT_EQ(counter->seen, (std::vector<float>{1.0f})) << "the modules are applied once, with 1";
    EXPECT_FALSE(openDuringShow);
    EXPECT_TRUE(toggle->isOpen);
    EXPECT_FALSE(toggle->isRunning());
    // StartAt left the panel at x = 0, so 10 can only come from the single module application.
    EXPECT_EQ(x(), 10.0f);
}

// The pre-event fires before the transition needs an active object, so a listener that activates
// it there is early enough for the show to run normally.
TEST_F(KToggleTest, AnOnPreShowListenerMayActivateTheObjectInTime) {
    object->SetActive(false);
    toggle->onPreShow.AddListener([&] { object->SetActive(true); });
    toggle->Show();
    EXPECT_TRUE(toggle->isRunning());
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preShow@0", "show@2"}));
}

TEST_F(KToggleTest, HideHalfwayThroughAShowTakesHalfTheTime) {
    toggle->time = 1;
    toggle->Show(journal.Note("temp show"));
    rt.StepFrames(4);
    EXPECT_NEAR(toggle->progress, 0.5f, 1e-5f);
    toggle->Hide();
    EXPECT_FALSE(toggle->isOpen);
    rt.StepFrames(10);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preShow@0", "preHide@4", "hide@8"}));
    EXPECT_EQ(toggle->progress, 0.0f);
    EXPECT_EQ(x(), 0.0f);
}

// The pending show has not moved progress from 0, so the hide has no distance to cover and both
// its events fall in frame 5. The 30 further frames run past the 2 s delay and show that the
// dropped request never comes back.
TEST_F(KToggleTest, HideDuringTheDelayOfAShow) {
    toggle->Show(2.0f);
    rt.StepFrames(5);
    toggle->Hide();
    EXPECT_FALSE(toggle->isOpen);
    rt.StepFrames(30);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preHide@5", "hide@5"}));
    EXPECT_FALSE(toggle->isOpen);
}

// The new show is requested from inside the end event of the hide and must not be undone by the
// rest of that hide: it fires preShow in the same frame and ends two frames later.
TEST_F(KToggleTest, OnHideMayShowTheToggleAgain) {
    StartAt(1, true);
    toggle->onHide.AddListener([&] { toggle->Show(); });
    toggle->Hide();
    rt.StepFrames(6);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preHide@0", "hide@2", "preShow@2", "show@4"}));
    EXPECT_TRUE(toggle->isOpen);
}

// The first show steps to 0.4 in its call. Hiding from there needs 0.4 * 0.25 = 0.1 s, one step,
// so that hide also ends within its call; the delayed one does the same at frame 2.
TEST_F(KToggleTest, ToggleFollowsIsOpen) {
    toggle->Toggle();
    EXPECT_TRUE(toggle->isOpen);
    toggle->Toggle();
    EXPECT_FALSE(toggle->isOpen);
    toggle->Toggle(true);
    EXPECT_TRUE(toggle->isOpen);
    toggle->Toggle(false, 0.2f);
    EXPECT_TRUE(toggle->isOpen) << "delayed";
    rt.StepFrames(5);
    EXPECT_FALSE(toggle->isOpen);
    // Each hide starts from 0.4, where the cancelled show left progress: 60 % of the way is already behind it.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"preShow@0", "preHide@0", "hide@0", "preShow@0", "preHide@2", "hide@2"}));
}

// ---------------------------------------------------------------- quick jumps

TEST_F(KToggleTest, QuickShowFiresOnShowOnlyAndStopsAnEndlessLoopAtOnce) {
    int loopCallbacks = 0;
    toggle->time = 0.35f;
    toggle->StartLoop();
    rt.StepFrames(2);
    toggle->QuickShow();
    EXPECT_FALSE(toggle->animating);
    EXPECT_FALSE(toggle->isRunning());
    EXPECT_EQ(toggle->progress, 1.0f);
    EXPECT_TRUE(toggle->isOpen);
    rt.StepFrames(10);
    EXPECT_EQ(toggle->progress, 1.0f) << "no further cycle";
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@2"}));
    EXPECT_EQ(loopCallbacks, 0);
}

// One snapping call with the state it must leave. Expected entries carry frame 0 because these
// calls finish without a step.
struct QuickCase {
    const char* name;
    std::function<void(KToggle*)> call;
    float progress;
    bool isOpen;
    std::vector<std::string> expected;
};

class KToggleQuickTest : public KToggleTest, public ::testing::WithParamInterface<QuickCase> {};

// Starts halfway with both a running transition and the animating flag set, so that each has to be
// cleared by the call.
TEST_P(KToggleQuickTest, SnapsWithoutAnimation) {
    StartAt(0.5f, true);
    toggle->ExecuteTransition(toggle->FromToEnd_IEanimation(0.5f, 0.5f, 5, journal.Note("cancelled end")));
    toggle->animating = true;
    GetParam().call(toggle);
    EXPECT_FALSE(toggle->animating);
    EXPECT_FALSE(toggle->isRunning());
    EXPECT_EQ(toggle->progress, GetParam().progress);
    EXPECT_EQ(x(), 10 * GetParam().progress);
    EXPECT_EQ(toggle->isOpen, GetParam().isOpen);
    // Sixty frames are 6 s, more than the 5 s of the replaced transition, whose end callback would
    // have been journaled by now had it survived.
    rt.StepFrames(60);
    EXPECT_EQ(journal.entries, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KToggleQuickTest,
    ::testing::Values(QuickCase{"QuickShow", [](KToggle* k) { k->QuickShow(); }, 1, true, {"show@0"}},
                      QuickCase{"QuickHide", [](KToggle* k) { k->QuickHide(); }, 0, false, {"hide@0"}},
                      QuickCase{"QuickShowNoCallbacks", [](KToggle* k) { k->QuickShowNoCallbacks(); }, 1, true, {}},
                      QuickCase{"QuickHideNoCallbacks", [](KToggle* k) { k->QuickHideNoCallbacks(); }, 0, false, {}},
                      QuickCase{"QuickToggleTrue", [](KToggle* k) { k->QuickToggle(true); }, 1, true, {"show@0"}},
                      QuickCase{"QuickToggleFalse", [](KToggle* k) { k->QuickToggle(false); }, 0, false, {"hide@0"}},
                      QuickCase{"QuickToggleNoCallbacksTrue", [](KToggle* k) { k->QuickToggleNoCallbacks(true); }, 1,
                                true, {}},
                      QuickCase{"QuickToggleNoCallbacksFalse", [](KToggle* k) { k->QuickToggleNoCallbacks(false); }, 0,
                                false, {}}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return std::string(info.param.name); });

// The given time is spent on the remaining distance, unlike a hide that is shortened by it.
// Progress is 0.5 + 0.5 * 0.1 / 0.45, about 0.61, after the call, and the fifth step reaches 1 in
// frame 4.
TEST_F(KToggleTest, QuickSmoothShowAnimatesFromHereOverItsTime) {
    StartAt(0.5f, false);
    toggle->animating = true;
    toggle->QuickSmoothShow(0.45f);
    EXPECT_FALSE(toggle->animating);
    EXPECT_TRUE(toggle->isOpen);
    EXPECT_NEAR(toggle->progress, 0.5f + 0.5f * (0.1f / 0.45f), 1e-5f);
    rt.StepFrames(6);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@4"})) << "no pre-event: progress was above 0";
}

// ---------------------------------------------------------------- go to

struct GoToCase {
    const char* name;
    // Also decides the initial isOpen: only a start at 1 counts as open.
    float start;
    // The Action journals "go"; rows whose overload takes no callback ignore it.
    std::function<void(KToggle*, Action)> call;
    std::vector<std::string> expected;
    // Expected to be true for a target above 0, even a partial one such as 0.25, and false for a
    // target of 0.
    bool isOpen;
    // The clamped target: GoTo(1.5f) ends at 1 and GoTo(-2) at 0.
    float end;
};

class KToggleGoToTest : public KToggleTest, public ::testing::WithParamInterface<GoToCase> {};

// Ten frames cover the slowest row, 2 frames of delay plus 4 of transition, so the end value can
// be compared exactly.
TEST_P(KToggleGoToTest, RunsFromHereOverTheWholeTime) {
    const GoToCase& c = GetParam();
    StartAt(c.start, c.start >= 1);
    c.call(toggle, journal.Note("go"));
    rt.StepFrames(10);
    EXPECT_EQ(journal.entries, c.expected);
    EXPECT_EQ(toggle->isOpen, c.isOpen);
    EXPECT_EQ(toggle->progress, c.end);
}

// A pre-event needs a start at 0 or 1 that is being left, so the rows from 0.5 have none. Here a
// delay does not hold it back: GoTo(1, 0.2f) gives preShow@0 and show@4, whereas Show(0.2f) fires
// preShow only at frame 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, KToggleGoToTest,
    ::testing::Values(
        // A target between the ends: pre-event, isOpen, whole time, no end event.
        GoToCase{"HalfFromZero", 0, [](KToggle* k, Action) { k->GoTo(0.5f); }, {"preShow@0"}, true, 0.5f},
        // Beyond 1 is 1, from here over the whole time (0.25 s even from 0.5).
        GoToCase{"BeyondOneFromHalf", 0.5f, [](KToggle* k, Action) { k->GoTo(1.5f); }, {"show@2"}, true, 1},
        GoToCase{"OneFromZero", 0, [](KToggle* k, Action) { k->GoTo(1); }, {"preShow@0", "show@2"}, true, 1},
        GoToCase{"ZeroFromOne", 1, [](KToggle* k, Action) { k->GoTo(0); }, {"preHide@0", "hide@2"}, false, 0},
        GoToCase{"BelowZeroFromHalf", 0.5f, [](KToggle* k, Action) { k->GoTo(-2); }, {"hide@2"}, false, 0},
        GoToCase{"HalfFromOne", 1, [](KToggle* k, Action) { k->GoTo(0.5f); }, {"preHide@0"}, true, 0.5f},
        // At the target already: still the whole time.
        GoToCase{"OneFromOne", 1, [](KToggle* k, Action) { k->GoTo(1); }, {"show@2"}, true, 1},
        GoToCase{"Delayed", 0, [](KToggle* k, Action) { k->GoTo(1, 0.2f); }, {"preShow@0", "show@4"}, true, 1},
        GoToCase{"DelayedTempTime", 0, [](KToggle* k, Action) { k->GoTo(1, 0.2f, 0.45f); }, {"preShow@0", "show@6"},
                 true, 1},
        // The callback forms: only the callback, whatever the target.
        GoToCase{"OnGo", 0, [](KToggle* k, Action a) { k->GoTo(1, a); }, {"go@2"}, true, 1},
        GoToCase{"OnGoHalf", 0, [](KToggle* k, Action a) { k->GoTo(0.5f, a); }, {"go@2"}, true, 0.5f},
        GoToCase{"OnGoDelay", 1, [](KToggle* k, Action a) { k->GoTo(0, a, 0.2f); }, {"go@4"}, false, 0},
        GoToCase{"OnGoDelayTempTime", 1, [](KToggle* k, Action a) { k->GoTo(0, a, 0.2f, 0.45f); }, {"go@6"}, false, 0},
        GoToCase{"NoCallbacks", 0, [](KToggle* k, Action) { k->GoToNoCallbacks(1); }, {}, true, 1},
        GoToCase{"NoCallbacksOnEnd", 0, [](KToggle* k, Action a) { k->GoToNoCallbacks(1, a); }, {"go@2"}, true, 1},
        GoToCase{"NoCallbacksDelay", 1, [](KToggle* k, Action) { k->GoToNoCallbacks(0, 0.2f); }, {}, false, 0},
        GoToCase{"NoCallbacksOnGoDelay", 1, [](KToggle* k, Action a) { k->GoToNoCallbacks(0, a, 0.2f); }, {"go@4"},
                 false, 0},
        GoToCase{"NoCallbacksDelayTempTime", 0, [](KToggle* k, Action) { k->GoToNoCallbacks(0.25f, 0.2f, 0.45f); }, {},
                 true, 0.25f},
        GoToCase{"NoCallbacksOnGoDelayTempTime", 0,
                 [](KToggle* k, Action a) { k->GoToNoCallbacks(1, a, 0.2f, 0.45f); }, {"go@6"}, true, 1}),
    [](const ::testing::TestParamInfo<GoToCase>& info) { return std::string(info.param.name); });

// The duration does not shrink with the distance: half the way still takes 0.25 s, so each step
// covers 0.4 of 0.5, giving 0.2, 0.4 and then the target.
TEST_F(KToggleTest, GoToHalfTakesTheWholeTime) {
    toggle->GoTo(0.5f);
    EXPECT_NEAR(toggle->progress, 0.5f * 0.4f, 1e-6f);
    rt.Step();
    EXPECT_NEAR(toggle->progress, 0.5f * 0.8f, 1e-6f);
    rt.Step();
    // The last step lands on the target itself, so this comparison is exact while the ones on the
    // way need a tolerance.
    EXPECT_EQ(toggle->progress, 0.5f);
}

// ---------------------------------------------------------------- direct progress

struct DirectCase {
    const char* name;
    float start;
    // A direct change completes within the call, so the test steps no frames and the expected
    // entries are all at frame 0.
    std::function<void(KToggle*)> call;
    std::vector<std::string> expected;
    float progress;
};

class KToggleDirectTest : public KToggleTest, public ::testing::WithParamInterface<DirectCase> {};

// isOpen starts false in each row, including those starting at 1, so any write of true by a direct
// call would be noticed.
TEST_P(KToggleDirectTest, FiresTheCrossedEvents) {
    StartAt(GetParam().start, false);
    GetParam().call(toggle);
    EXPECT_EQ(journal.entries, GetParam().expected);
    EXPECT_EQ(toggle->progress, GetParam().progress);
    EXPECT_FALSE(toggle->isOpen) << "direct changes leave isOpen alone";
}

// Events depend on the clamped progress before and after. Adding -0.2 at 0 stays at 0 and fires
// nothing; adding 1.5 at 0 leaves one end and reaches the other, so both preShow and show fire.
INSTANTIATE_TEST_SUITE_P(
    Cases, KToggleDirectTest,
    ::testing::Values(
        DirectCase{"ExecuteToOneFromHalf", 0.5f, [](KToggle* k) { k->Execute(1.0f); }, {"show@0"}, 1},
        DirectCase{"ExecuteToOneAtOne", 1, [](KToggle* k) { k->Execute(1.0f); }, {}, 1},
        DirectCase{"ExecuteFromZero", 0, [](KToggle* k) { k->Execute(0.3f); }, {"preShow@0"}, 0.3f},
        DirectCase{"ExecuteZeroToOne", 0, [](KToggle* k) { k->Execute(1.0f); }, {"preShow@0", "show@0"}, 1},
        DirectCase{"ExecuteOneToZero", 1, [](KToggle* k) { k->Execute(-1.0f); }, {"preHide@0", "hide@0"}, 0},
        DirectCase{"ExecuteNoCallbacks", 0, [](KToggle* k) { k->ExecuteNoCallbacks(2.0f); }, {}, 1},
        DirectCase{"AddProgressPastOne", 0.9f, [](KToggle* k) { k->AddProgress(0.3f); }, {"show@0"}, 1},
        DirectCase{"AddProgressBelowZeroAtZero", 0, [](KToggle* k) { k->AddProgress(-0.2f); }, {}, 0},
        DirectCase{"AddProgressFromOne", 1, [](KToggle* k) { k->AddProgress(-0.25f); }, {"preHide@0"}, 0.75f},
        DirectCase{"AddProgressAcross", 0, [](KToggle* k) { k->AddProgress(1.5f); }, {"preShow@0", "show@0"}, 1}),
    [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

TEST_F(KToggleTest, ExecuteFiresTheEndEventBeforeTheModulesShowIt) {
    StartAt(0.5f, false);
    // Puts the panel at x = 5 through the modules, which StartAt alone would not do.
    toggle->Execute(0.5f);
    // A value the panel never takes here, so a listener that did not run cannot pass for one that
    // saw x = 5.
    float xAtShow = -1;
    toggle->onShow.AddListener([&] { xAtShow = x(); });
    toggle->Execute(1.0f);
    EXPECT_EQ(xAtShow, 5.0f);
    EXPECT_EQ(x(), 10.0f);
}

// The transition computes progress from its own elapsed time, not from the current value. Show
// gives 0.1 and the addition 0.6, yet the next step writes 0.2.
TEST_F(KToggleTest, AddProgressDoesNotStopARunningTransition) {
    toggle->time = 1;
    toggle->Show();
    toggle->AddProgress(0.5f);
    EXPECT_NEAR(toggle->progress, 0.6f, 1e-6f);
    rt.Step();
    EXPECT_NEAR(toggle->progress, 0.2f, 1e-6f) << "the transition overrides it on its next step";
}

// Without a callback, a change that stays between the ends is silent, and one that reaches an end
// fires just that end's event. The third call starts at frame 6 from 1 and ends with hide@8 but no
// preHide.
TEST_F(KToggleTest, AddProgressSmoothRunsToTheEndOrMovesQuietly) {
    toggle->AddProgressSmooth(0.5f);
    EXPECT_TRUE(toggle->isOpen);
    rt.StepFrames(3);
    EXPECT_EQ(toggle->progress, 0.5f);
    EXPECT_TRUE(journal.entries.empty());
    toggle->AddProgressSmooth(0.7f);  // past 1: whole time to 1, onShow
    rt.StepFrames(3);
    EXPECT_EQ(toggle->progress, 1.0f);
    toggle->AddProgressSmooth(-2);
    EXPECT_FALSE(toggle->isOpen);
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@5", "hide@8"}));
}

// With a callback the editor events are fired in the call for the target to be reached, ahead of
// the movement; only the callback waits for the end. The second call, at frame 3, thus gives
// preHide@3 and hide@3 but end@5.
TEST_F(KToggleTest, AddProgressSmoothWithCallbackFiresTheEventsAtOnce) {
    StartAt(0.8f, false);
    toggle->AddProgressSmooth(0.5f, journal.Note("end"));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@0"}));
    EXPECT_TRUE(toggle->isOpen);
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@0", "end@2"}));
    toggle->AddProgressSmooth(-1.5f, journal.Note("end"));
    rt.StepFrames(3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"show@0", "end@2", "preHide@3", "hide@3", "end@5"}));
    EXPECT_EQ(toggle->progress, 0.0f);
}

// ---------------------------------------------------------------- loops

TEST_F(KToggleTest, StopLoopDoesNotShortenACountedLoop) {
    toggle->time = 0.35f;
    int starts = 0, loopEnds = 0, ends = 0;
    toggle->StartLoop(3, [&] { ++starts; }, [&] { ++loopEnds; }, [&] { ++ends; });
    rt.Step();
    toggle->StopLoop();
    rt.StepFrames(20);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(loopEnds, 3);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(toggle->progress, 1.0f);
    EXPECT_TRUE(journal.entries.empty()) << "loops fire no editor events";
    EXPECT_FALSE(toggle->isOpen);
}

// A cycle lasts 0.35 s, so frame 5 is past the first one and inside the next. That cycle is played
// out: still running at frame 7, stopped at 1 by frame 9.
TEST_F(KToggleTest, StopLoopEndsAnEndlessLoopAfterItsCycle) {
    toggle->time = 0.35f;
    toggle->StartLoop();
    EXPECT_TRUE(toggle->animating);
    rt.StepFrames(5);
    toggle->StopLoop();
    rt.StepFrames(2);
    EXPECT_TRUE(toggle->isRunning());
    rt.StepFrames(2);
    EXPECT_FALSE(toggle->isRunning());
    EXPECT_EQ(toggle->progress, 1.0f);
}

// A reverse loop runs from 1 to 0, so its first step gives 1 - 0.4 = 0.6.
TEST_F(KToggleTest, ReverseAndDelayedLoops) {
    toggle->time = 0.25f;
    toggle->StartLoopReverse(1);
    EXPECT_NEAR(toggle->progress, 0.6f, 1e-6f);
    rt.StepFrames(4);
    EXPECT_EQ(toggle->progress, 0.0f);
    EXPECT_FALSE(toggle->isRunning());

    // An int argument is a cycle count, a float a delay. During the delay progress keeps its
    // value, and the first step comes in the second frame.
    toggle->StartLoop(1, 0.2f);
    EXPECT_EQ(toggle->progress, 0.0f);
    rt.StepFrames(2);
    EXPECT_NEAR(toggle->progress, 0.4f, 1e-6f);

    // A lone float is the delay of an endless loop. Reading 0.4 again after two frames shows that
    // it replaced the loop before it, which would have moved on past 0.4.
    toggle->StartLoop(0.2f);
    EXPECT_TRUE(toggle->animating);
    rt.StepFrames(2);
    EXPECT_NEAR(toggle->progress, 0.4f, 1e-6f);
}

// Uses the plain runtime fixture because the start flags must be set before the toggle starts, on
// objects of its own.
class StartFlagsTest : public RuntimeTest {};

// When both flags are set the endless loop wins. The second toggle is the control: its single loop
// has ended at 1 well within the 20 frames, while the first is still running.
TEST_F(StartFlagsTest, BothStartFlagsRunTheEndlessLoopOnly) {
    rt.UseFixedClock(0.1);
    KToggle* both = nullptr;
    KToggle* single = nullptr;
    {
        Runtime::ConstructionScope scope;
        both = GameObject::Create("Both")->AddComponent<KToggle>();
        both->showInfiniteLoopingOnStart = true;
        both->showSingleLoopOnStart = true;
        single = GameObject::Create("Single")->AddComponent<KToggle>();
        single->showSingleLoopOnStart = true;
    }
    EXPECT_FALSE(both->isRunning()) << "nothing before the scene starts";
    rt.StepFrames(20);
    EXPECT_TRUE(both->isRunning());
    EXPECT_TRUE(both->animating);
    EXPECT_FALSE(single->isRunning());
    EXPECT_EQ(single->progress, 1.0f);
}

// ---------------------------------------------------------------- modules

class OtherMove : public TM_TR_Move {};

// Lookup compares the exact dynamic type, so the derived move is not returned for its base. With
// an explicit typeid, that argument picks the module and the template argument only sets the
// returned pointer type. Matches keep list order, and no match gives nullptr or an empty vector.
TEST_F(KToggleTest, GetModuleOfTypeMatchesTheExactKindOnly) {
    auto* derived = toggle->AddModule(std::make_unique<OtherMove>());
    auto* time = toggle->AddModule(std::make_unique<TM_Time_Scale>());
    auto* second = toggle->AddModule(std::make_unique<TM_TR_Move>());
    EXPECT_EQ(toggle->GetModuleOfType<TM_TR_Move>(), toggle->modules[0].get());
    EXPECT_EQ(toggle->GetModuleOfType<OtherMove>(), derived);
    EXPECT_EQ(toggle->GetModuleOfType<TM_TR_Scale>(), nullptr);
    EXPECT_EQ(toggle->GetModuleOfType<T_Module>(typeid(TM_Time_Scale)), time);
    EXPECT_EQ(toggle->GetModuleOfType<TM_TR_Move>(typeid(OtherMove)), derived);
    auto all = toggle->GetModulesOfType<TM_TR_Move>(typeid(TM_TR_Move));
    EXPECT_EQ(all, (std::vector<TM_TR_Move*>{static_cast<TM_TR_Move*>(toggle->modules[0].get()), second}));
    EXPECT_TRUE(toggle->GetModulesOfType<TM_TR_Move>(typeid(TM_TR_Scale)).empty());
}

// The module reads moveOn when it runs, so a change made after linking takes effect on the next
// application.
TEST_F(KToggleTest, ScreensChangeModuleValuesAtRunTime) {
    toggle->GetModuleOfType<TM_TR_Move>()->moveOn = {4, 0, 0};
    toggle->QuickShow();
    EXPECT_EQ(x(), 4.0f);
}

// Distinct vectors for the two ends make a swapped or shared record fail.
TEST_F(KToggleTest, SetOffAndSetOnRecordThePresentValues) {
    auto* move = toggle->GetModuleOfType<TM_TR_Move>();
    object->transform()->SetLocalPosition({1, 2, 3});
    toggle->SetOff();
    object->transform()->SetLocalPosition({4, 5, 6});
    toggle->SetOn();
    EXPECT_EQ(move->moveOff, (Vector3{1, 2, 3}));
    EXPECT_EQ(move->moveOn, (Vector3{4, 5, 6}));
}

// The scale module is added after the fixture's Link call and has no tRSrc, and the null entry is
// no module at all. Show applies the list three times (0.4, 0.8, 1), which is why two errors in
// total mean once each.
TEST_F(KToggleTest, AModuleWithoutTargetIsReportedOnceAndSkipped) {
    auto* orphan = toggle->AddModule(std::make_unique<TM_TR_Scale>());
    toggle->modules.push_back(nullptr);
    toggle->Show();
    rt.StepFrames(3);
    EXPECT_EQ(x(), 10.0f) << "the other modules still run";
    EXPECT_TRUE(log.Contains(LogType::Error, "TM_TR_Scale on Panel has no target"));
    EXPECT_TRUE(log.Contains(LogType::Error, "KToggle on Panel has an empty module entry"));
    EXPECT_EQ(log.Count(LogType::Error), 2) << "once each, not every frame";
    // Linking a single module by hand gives it the transform of the toggle's own object.
    orphan->Link(toggle);
    EXPECT_EQ(orphan->tRSrc.get(), object->transform());
}

// tRSrc does not keep its target alive: once the child is destroyed, get() returns nullptr, and
// the module is treated like one that never had a target.
TEST_F(KToggleTest, ADestroyedTargetReadsAsNone) {
    GameObject* child = GameObject::Create("Child", object);
    auto move = std::make_unique<TM_TR_Move>();
    move->tRSrc = child->transform();
    auto* m = toggle->AddModule(std::move(move));
    Object::DestroyImmediate(child);
    EXPECT_EQ(m->tRSrc.get(), nullptr);
    toggle->QuickShow();
    EXPECT_TRUE(log.Contains(LogType::Error, "has no target"));
}

}  // namespace

namespace {

// Reduce motion: a transition ends in the call that asks for it, with its
// callbacks in order, and a loop holds the object still for the time it
// would have moved before it ends as it would have.
class ReducedMotionTest : public KToggleTest {
protected:
    ReducedMotionTest() { KestAnimationBase::KAnimation_Base::reduceMotion = true; }
    // The flag is static and outlives the fixture, so it has to be reset here or the tests that
    // run afterwards would snap too.
    ~ReducedMotionTest() override { KestAnimationBase::KAnimation_Base::reduceMotion = false; }
};

// With time = 1 both transitions would normally take many frames; here all six entries are at
// frame 0, each editor event ahead of the one-shot callback. The two extra frames show that
// nothing is fired a second time.
TEST_F(ReducedMotionTest, ShowAndHideSnapButStillCallBackInOrder) {
    toggle->time = 1;
    toggle->Show(journal.Note("temp show"));
    EXPECT_EQ(toggle->progress, 1.0f);
    EXPECT_EQ(x(), 10.0f);
    EXPECT_TRUE(toggle->isOpen);
    toggle->Hide(journal.Note("temp hide"));
    EXPECT_EQ(x(), 0.0f);
    rt.StepFrames(2);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"preShow@0", "show@0", "temp show@0", "preHide@0", "hide@0",
                                                         "temp hide@0"}));
}

// Two cycles of 0.5 s last 1 s. Nine steps are 0.9 s, so the loop must still be holding x at 0;
// three more pass the full second and the end callback has fired.
TEST_F(ReducedMotionTest, ALoopHoldsStillForItsTimeAndThenEnds) {
    toggle->time = 0.5f;
    bool ended = false;
    toggle->StartLoop(2, nullptr, nullptr, [&] { ended = true; });
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i) {
        rt.Step();
        xs.push_back(x());
    }
    EXPECT_EQ(xs, std::vector<float>(9, 0.0f));
    EXPECT_FALSE(ended);
    rt.StepFrames(3);
    EXPECT_TRUE(ended);
}

}  // namespace
