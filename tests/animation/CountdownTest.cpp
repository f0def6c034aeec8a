/*
 * Checks the number a countdown label shows while a KToggle runs, on a clock of 0.1 s a frame. The
 * fixture links the parts by hand: showing the toggle raises onPreShow, which starts the countdown
 * through onPreSho, and the countdown then reads the toggle's progress and writes the label. The
 * run length has to be set before Show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/KToggleProgressToTimeRemaining.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

struct CountdownCase {
    float time;
    std::vector<std::string> labels;  // the distinct readings over one run, in order
};

class CountdownTest : public RuntimeTest, public ::testing::WithParamInterface<CountdownCase> {
protected:
    CountdownTest() {
        rt.UseFixedClock(0.1);
        rt.Step();
        GameObject* panel = GameObject::Create("Timer");
        toggle = panel->AddComponent<KToggle>();
        label = GameObject::Create("Count", panel)->AddComponent<RichTextLabel>();
        countdown = panel->AddComponent<KToggleProgressToTimeRemaining>();
        countdown->counttext = label;
        countdown->toggle = toggle;
        toggle->onPreShow.AddPersistentListener([this] { countdown->onPreSho(); }, countdown);
    }
    KToggle* toggle = nullptr;
    RichTextLabel* label = nullptr;
    KToggleProgressToTimeRemaining* countdown = nullptr;
};

TEST_P(CountdownTest, CountsDownTheWholeSecondsLeft) {
    toggle->time = GetParam().time;
    label->SetText("-");
    toggle->Show();
    EXPECT_EQ(label->text(), "-") << "the run is awaited first";
    std::vector<std::string> seen;
    for (int frame = 0; frame < 60; ++frame) {
        // Taken before the step, because the step advances progress. For 2.5 s at progress 0.4 the
        // label is 2 + 1 - 1 = 2.
        float before = toggle->progress;
        bool running = toggle->isRunning();
        rt.Step();
        if (running) {
            // The label shows the progress the countdown read at the start of the frame.
            int expected = static_cast<int>(std::trunc(GetParam().time)) + 1 -
                           static_cast<int>(std::trunc(GetParam().time * before));
            EXPECT_EQ(label->text(), std::to_string(expected)) << "frame " << frame;
        }
        if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
    }
    EXPECT_FALSE(toggle->isRunning());
    EXPECT_EQ(seen, GetParam().labels) << "no last update after the run";
}

// For 3 s the label would reach 1 at progress 1, which is not shown; for 2.5 s it turns to 1 at
// progress 0.8, still inside the run.
INSTANTIATE_TEST_SUITE_P(Times, CountdownTest,
                         ::testing::Values(CountdownCase{3, {"4", "3", "2"}}, CountdownCase{2.5f, {"3", "2", "1"}}));

// Reuses the wiring for tests without a parameter. That works because the fixture's constructor
// does not call GetParam, and these tests must not either.
class CountdownProgressTest : public CountdownTest {};

TEST_F(CountdownProgressTest, OnProgressCountsUp) {
    toggle->time = 2.5f;
    countdown->onProgress(0);
    EXPECT_EQ(label->text(), "1");
    // Whole seconds elapsed plus one: 2.5 x 0.4 is 1, so 2; at the end 2.5 truncates to 2, so 3.
    countdown->onProgress(0.4f);
    EXPECT_EQ(label->text(), "2");
    countdown->onProgress(1);
    EXPECT_EQ(label->text(), "3");
}

TEST_F(CountdownProgressTest, AMissingLabelIsReported) {
    countdown->counttext.Reset();
    toggle->Show();
    // However often the missing label is met, by Show, by this call or in later frames, one error
    // is expected in all.
    countdown->onProgress(0.5f);
    rt.StepFrames(5);
    EXPECT_TRUE(log.Contains(LogType::Error, "KToggleProgressToTimeRemaining on Timer has no label"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

}  // namespace
