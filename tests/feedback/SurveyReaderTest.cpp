/*
 * Takes the survey through the screen reader's tree alone: nodes are found by label, pressed or
 * focused by id, and the effect is read from the survey, the outbox and the list of announcements.
 * The ScreenReader is static and shared by the whole process, so the fixture switches it on and
 * empties its queues before a test and switches it off after it. Frames have to be stepped between
 * an action and its check, because that is when presses are taken up and the tree is renewed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FeedbackFixture.h"
#include "app/feedback/FeedbackBox.h"
#include "app/scenes/FocusKeys.h"
#include "platform/services/device/ScreenReader.h"
#include "platform/services/render/Screen.h"
#include "toolkit/animation/KToggle.h"

using namespace feedback_test;
using platform::ScreenReader;
using platform::ScreenReaderNode;

namespace {

// With a single question one answer completes the survey, so it can be sent straight after. The
// labels "Yes" and "No" that the tests look for come from the options given here.
const char* kOneQuestion = R"({
  "polarFeedback": {"feedbackOptions": ["Yes", "No"]},
  "data": [{"id": 9, "question": "Would you come back?", "feedbackType": 2}]})";

// The survey as a screen reader's visitor takes it: the tree the page would
// show, presses made through it alone, and the thank-you said when it appears.
class SurveyReaderTest : public FeedbackTest {
protected:
    void SetUp() override {
        FeedbackTest::SetUp();
        ScreenReader::Enable(true);
        // The results are thrown away on purpose: a press or focus still waiting from earlier
        // would otherwise be taken for this test's own.
        ScreenReader::TakePressed();
        ScreenReader::TakeFocused();
    }
    void TearDown() override {
        ScreenReader::Enable(false);
        FeedbackTest::TearDown();
    }
    // The first node with exactly this label is returned, or null. The pointer leads into the
    // reader's own list, so a node is looked up again to see its state after a press.
    static const ScreenReaderNode* Node(const std::string& label) {
        for (const auto& n : ScreenReader::Shown())
            if (n.label == label) return &n;
        return nullptr;
    }
    // Counts over all announcements so far, including any made before the test began, so a test
    // takes a count first and compares against it.
    static size_t Said(const std::string& text) {
        const auto& said = ScreenReader::Announced();
        return static_cast<size_t>(std::count(said.begin(), said.end(), text));
    }
    void PressThroughTheTree(const std::string& label) {
        const ScreenReaderNode* n = Node(label);
        ASSERT_NE(n, nullptr) << label;
        // The press goes in by the node's id, with no finger event and no screen position, so this
        // works without the input system.
        ScreenReader::Pressed(n->id);
        rt.StepFrames(3);
    }
};

// Said compares whole strings, so this must match the announced words to the letter.
const char* kThanks = "Thank you. Your answers help us care for the tapestry and welcome its visitors.";

TEST_F(SurveyReaderTest, TheSurveyIsAnsweredAndSentThroughTheTreeAndItsThanksAreSaidOnce) {
    SetQuestions(kOneQuestion);
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    rt.StepFrames(3);
    const size_t before = Said(kThanks);
    // Each control has its place on the screen, inside it and in reading order.
    const auto shown = ScreenReader::Shown();
    ASSERT_GE(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        const ScreenReaderNode& n = shown[i];
        SCOPED_TRACE(n.label);
        EXPECT_FALSE(n.label.empty());
        EXPECT_TRUE(n.role == "button" || n.role == "radio") << n.role;
        EXPECT_GT(n.width, 0);
        EXPECT_GT(n.height, 0);
        // The centre of each control is checked, not its edges, so one that is partly cut off
        // still passes.
        EXPECT_GE(n.x + n.width / 2, 0);
        EXPECT_LT(n.y + n.height / 2, static_cast<float>(platform::Screen::height()));
        if (i > 0) {
            // The slack of 24 lets controls of one row differ a little in height: after a centre
            // at 500, one at 480 passes because 504 is not less than 500, while one at 470 fails
            // with 494.
            EXPECT_GE(n.y + n.height / 2 + 24, shown[i - 1].y + shown[i - 1].height / 2) << "top to bottom";
        }
    }
    const ScreenReaderNode* yes = Node("Yes");
    const ScreenReaderNode* no = Node("No");
    ASSERT_TRUE(yes && no);
    EXPECT_LT(yes->x, no->x) << "left to right in a row";
    EXPECT_EQ(yes->role, "radio");
    EXPECT_EQ(no->checked, 0);
    EXPECT_EQ(Node("Back")->y < yes->y, true) << "the header comes first";

    PressThroughTheTree("No");
    // The press must reach the survey's own results, not just change the mark in the tree.
    EXPECT_EQ(survey->dataResults[0].answer, "No");
    EXPECT_EQ(Node("No")->checked, 1) << "its state follows";
    EXPECT_EQ(Said(kThanks), before) << "no thanks before sending";
    // The button is found by a part of its label, so the rest of its wording may change.
    const auto send = std::find_if(ScreenReader::Shown().begin(), ScreenReader::Shown().end(),
                                   [](const ScreenReaderNode& n) { return n.label.find("Send") != std::string::npos; });
    ASSERT_NE(send, ScreenReader::Shown().end());
    PressThroughTheTree(send->label);
    ASSERT_EQ(Outbox().Pending().size(), 1u) << "sent by the tree's press";
    KToggle* thanks = survey->submittedPromptToggle.get();
    // The waits from here on add up to twice the prompt's animation time plus 4.5 seconds, after
    // which it must have closed by itself and left the tree.
    rt.StepSeconds(thanks->time + 1);
    EXPECT_EQ(Said(kThanks), before + 1) << "said as it appears";
    rt.StepSeconds(1.5);
    EXPECT_EQ(Said(kThanks), before + 1) << "and only once while it stays";
    rt.StepSeconds(thanks->time + 2);
    EXPECT_FALSE(thanks->gameObject()->activeSelf());
    EXPECT_EQ(Node("Thank you"), nullptr);
}

TEST_F(SurveyReaderTest, TheReadersFocusBringsTheRingAndTheRingsFocusIsShown) {
    SetQuestions(kOneQuestion);
    UseGuide();
    ASSERT_NE(OpenSurvey(4), nullptr);
    rt.StepFrames(3);
    const ScreenReaderNode* yes = Node("Yes");
    ASSERT_NE(yes, nullptr);
    ScreenReader::Focused(yes->id);
    rt.StepFrames(2);
    auto* keys = platform::FindObjectOfType<app::FocusKeys>();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->focused(), nullptr);
    // A node's id is the instance id of its object, which is what lets the reader's focus and the
    // ring be compared directly.
    EXPECT_EQ(keys->focused()->GetInstanceID(), yes->id);
    // Tab moves on to the next control in the tree's order.
    keys->Move(1);
    rt.StepFrames(1);
    const auto& shown = ScreenReader::Shown();
    auto at = std::find_if(shown.begin(), shown.end(), [&](const ScreenReaderNode& n) { return n.label == "Yes"; });
    ASSERT_NE(at + 1, shown.end());
    // The ring's next stop is compared with the next node in the tree, so both must use the same
    // order.
    EXPECT_EQ(keys->focused()->GetInstanceID(), (at + 1)->id);
}

}  // namespace
