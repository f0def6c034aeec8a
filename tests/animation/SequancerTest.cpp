/*
 * Runs a sequencer of toggles on a fixed clock of 0.1 s per frame and checks which toggles are
 * hidden or shown, and on which frame. The tests create the toggles, fill in the sequencer inside
 * a construction scope, start the journal and then step the runtime, so "@1" in an entry is the
 * first step after that. The toggles' callbacks write to the one journal, which therefore holds
 * the order across toggles as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "toolkit/animation/Animation_Sequancer.h"
#include "toolkit/animation/KToggle.h"

using namespace platform;
using animation_test::Journal;
using Kest::Animation_Options;
using testing_support::RuntimeTest;

namespace {

class SequancerTest : public RuntimeTest {
protected:
    SequancerTest() { rt.UseFixedClock(0.1); }
    KToggle* MakeToggle(const std::string& name) {
        KToggle* t = GameObject::Create(name)->AddComponent<KToggle>();
        t->time = 0.1f;
        // Starts half way, so the progress of 0 seen after the first step comes from the
        // sequencer's hide.
        t->progress = 0.5f;
        t->onHide.AddPersistentListener(journal.Note(name + " hidden"));
        t->onShow.AddPersistentListener(journal.Note(name + " shown"));
        return t;
    }
    Journal journal;
};

TEST_F(SequancerTest, HidesEverythingAtTheStartThenRunsEachEntryAfterItsOwnDelay) {
    KToggle* a = MakeToggle("A");
    KToggle* b = MakeToggle("B");
    KToggle* c = MakeToggle("C");
    Animation_Sequancer* seq = nullptr;
    {
        Runtime::ConstructionScope scope;
        seq = GameObject::Create("Sequence")->AddComponent<Animation_Sequancer>();
        seq->Transition = {a, b, c};
        seq->Actions = {Animation_Options::Show, Animation_Options::Show, Animation_Options::Hide};
        // Delays count from the scene start, not from the previous entry.
        seq->Delays = {0.3f, 0.2f, 0.5f};
    }
    journal.Begin();
    rt.Step();  // the scene starts
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"A hidden@1", "B hidden@1", "C hidden@1"}));
    EXPECT_EQ(a->progress, 0.0f);
    // Counted from frame 1, 0.2 s falls on frame 3, 0.3 s on frame 4 and 0.5 s on frame 6. B is
    // shown before A although it stands later in the list.
    rt.StepFrames(6);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"A hidden@1", "B hidden@1", "C hidden@1", "B shown@3",
                                                         "A shown@4", "C hidden@6"}));
    EXPECT_TRUE(a->isOpen);
    EXPECT_FALSE(c->isOpen);
}

TEST_F(SequancerTest, ShortListsAndMissingTogglesAreReportedAndSkipped) {
    KToggle* a = MakeToggle("A");
    KToggle* b = MakeToggle("B");
    {
        Runtime::ConstructionScope scope;
        auto* seq = GameObject::Create("Sequence")->AddComponent<Animation_Sequancer>();
        seq->Transition = {a, nullptr, b};
        seq->Actions = {Animation_Options::Show, Animation_Options::Show};
        seq->Delays = {0.1f, 0.1f, 0.1f};
    }
    journal.Begin();
    rt.StepFrames(4);
    // B is hidden at the start but never shown, as its index 2 has no action.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"A hidden@1", "B hidden@1", "A shown@2"}));
    EXPECT_TRUE(log.Contains(LogType::Error, "Animation_Sequancer on Sequence has no toggle at entry 1"));
    EXPECT_TRUE(log.Contains(LogType::Error, "has 3 toggles but 2 actions and 3 delays"));
}

}  // namespace
