/*
 * Plays the feedback survey through its scene with simulated taps and drags, then compares the
 * controller, the scene objects, the log, the progress file and the outbox with what a visitor's
 * actions should leave there. A test sets its questions if it needs special ones, chooses guide or
 * station, and only then opens the survey by its index in the build list. Answers are tapped by
 * question id and text, whereas dataResults is indexed by the position of the question among those
 * shown: with kTwoQuestions, id 4 is at index 0 and id 9 at index 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedbackFixture.h"
#include "app/feedback/FeedbackBox.h"
#include "app/feedback/TickBox.h"
#include "app/state/AppData.h"
#include "platform/services/render/TextLayout.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

using namespace feedback_test;
using platform::LogType;

namespace {

// Two questions of one scale each; the scales differ in length.
const char* kTwoQuestions = R"({
  "rateFeedback": {"feedbackOptions": ["Poor", "Fair", "Good", "Very good", "Excellent"]},
  "expectationFeedback": {"feedbackOptions": ["Below", "Met", "Above"]},
  "polarFeedback": {"feedbackOptions": ["Yes", "No"]},
  "data": [
    {"id": 4, "question": "How was it?", "feedbackType": 0},
    {"id": 9, "question": "Would you come back?", "feedbackType": 2}
  ]})";

// Adds up one yes or no per direct child, so a spacer that is switched off counts as zero and one
// nested deeper is not seen.
int CountSpacers(platform::GameObject* row) {
    int n = 0;
    for (auto& c : row->children()) n += c->activeSelf() && c->GetComponent<app::DummyBox>() != nullptr;
    return n;
}

// Keeps the order of the children, so a comparison with the expected list also checks the order of
// the answers. Boxes that are switched off are left out.
std::vector<std::string> AnswersOf(platform::GameObject* row) {
    std::vector<std::string> out;
    for (auto& c : row->children())
        if (auto* t = c->GetComponent<app::TickBox>(); t && c->activeSelf()) out.push_back(t->answerText);
    return out;
}

// The scales have five, three and two answers. Both short ones expect two spacers, so the count is
// not the number of missing answers: 5 - 3 gives 2, but 5 - 2 would give 3.
TEST_F(FeedbackTest, EachQuestionGetsItsScalesBoxesAndShortScalesStandInTheMiddle) {
    SetQuestions(R"({
      "rateFeedback": {"feedbackOptions": ["1", "2", "3", "4", "5"]},
      "expectationFeedback": {"feedbackOptions": ["Below", "Met", "Above"]},
      "polarFeedback": {"feedbackOptions": ["Yes", "No"]},
      "data": [
        {"id": 0, "question": "Rate", "feedbackType": 0},
        {"id": 1, "question": "Expect", "feedbackType": 1},
        {"id": 2, "question": "Yes or no", "feedbackType": 2}
      ]})");
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    struct Case {
        int id;
        std::vector<std::string> answers;
        int spacers;
    };
    // The positions on screen are measured below, so a few frames run first for the layout to take
    // hold.
    rt.StepFrames(3);
    for (const Case& c : {Case{0, {"1", "2", "3", "4", "5"}, 0}, Case{1, {"Below", "Met", "Above"}, 2},
                          Case{2, {"Yes", "No"}, 2}}) {
        SCOPED_TRACE("question " + std::to_string(c.id));
        platform::GameObject* row = Find("FeedbackCanvas/Scroll/Viewport/Questions/Question " +
                                         std::to_string(c.id) + "/Answers");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(AnswersOf(row), c.answers);
        EXPECT_EQ(CountSpacers(row), c.spacers);
        // The answers stand in the middle of their card: the row's centre is
        // halfway between the first answer and the last.
        std::string why;
        auto rowAt = platform::ScriptPlayer::ScreenCentreOf(row, &why);
        auto first = platform::ScriptPlayer::ScreenCentreOf(Find(Answer(c.id, c.answers.front())), &why);
        auto last = platform::ScriptPlayer::ScreenCentreOf(Find(Answer(c.id, c.answers.back())), &why);
        ASSERT_TRUE(rowAt && first && last) << why;
        // Only the two outer answers are measured. If they stand at x = 300 and x = 700, their
        // middle is 500 and the row's centre may lie between 498 and 502.
        EXPECT_NEAR((first->x + last->x) / 2, rowAt->x, 2.0f);
    }
    ASSERT_EQ(survey->dataResults.size(), 3u);
    // The send row follows the questions.
    platform::GameObject* list = Find("FeedbackCanvas/Scroll/Viewport/Questions");
    EXPECT_EQ(list->GetChild(list->childCount() - 1)->name(), "SubmitRow");
    EXPECT_TRUE(list->GetChild(list->childCount() - 1)->activeSelf());
}

TEST_F(FeedbackTest, AQuestionOfAnUnknownScaleIsLeftOutAndTheRestCanBeSent) {
    SetQuestions(R"({
      "rateFeedback": {"feedbackOptions": ["Poor", "Good"]},
      "polarFeedback": {"feedbackOptions": ["Yes", "No"]},
      "data": [
        {"id": 0, "question": "Rate", "feedbackType": 0},
        {"id": 1, "question": "Broken", "feedbackType": 7},
        {"id": 2, "question": "Yes or no", "feedbackType": 2}
      ]})");
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "question 1 has the unknown type 7"));
    EXPECT_EQ(Find("FeedbackCanvas/Scroll/Viewport/Questions/Question 1"), nullptr);
    // The question left out takes no slot, so index 1 now belongs to question id 2. A slot without
    // boxes to tap could never be filled, and the survey could never be complete.
    ASSERT_EQ(survey->dataResults.size(), 2u);

    Tap(Answer(0, "Good"));
    Tap(Answer(2, "No"));
    Tap(SubmitPath());
    EXPECT_TRUE(survey->allAnswered);
    ASSERT_EQ(Outbox().Pending().size(), 1u);
    // The whole text is compared, so the order of the keys and the absence of spaces count too.
    // Question 1 leaves no trace in it, not even an empty answer.
    EXPECT_EQ(Outbox().Pending()[0].entry.payload,
              R"({"data":[{"id":0,"question":"Rate","answer":"Good"},{"id":2,"question":"Yes or no","answer":"No"}],)"
              R"("data_source":"guide"})");
}

TEST_F(FeedbackTest, OneAnswerPerQuestionAndUntickingTheAnswerEmptiesIt) {
    SetQuestions(kTwoQuestions);
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    // Looks the box up again at each call and reads the button's own state, which has to agree
    // with the answer held in dataResults. It is tied to question 4.
    auto selected = [&](const std::string& answer) {
        return Find(Answer(4, answer))->GetComponent<Kest::KUI_RadioButton>()->IsSelected();
    };
    Tap(Answer(4, "Fair"));
    EXPECT_EQ(survey->dataResults[0].answer, "Fair");
    Tap(Answer(4, "Excellent"));
    EXPECT_EQ(survey->dataResults[0].answer, "Excellent");
    EXPECT_FALSE(selected("Fair")) << "the first answer lets go";
    EXPECT_TRUE(selected("Excellent"));
    EXPECT_EQ(survey->dataResults[1].answer, "") << "the other question is untouched";
    Tap(Answer(4, "Excellent"));
    EXPECT_FALSE(selected("Excellent"));
    EXPECT_EQ(survey->dataResults[0].answer, "");
}

// No questions are set here, so the test depends on the fixture's own content having an answer
// "Good" to question 1 and a list long enough to scroll.
TEST_F(FeedbackTest, ADragThatScrollsTheListTicksNothing) {
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    platform::GameObject* box = Find(Answer(1, "Good"));
    std::string why;
    auto at = platform::ScriptPlayer::ScreenCentreOf(box, &why);
    ASSERT_TRUE(at.has_value()) << why;
    // The finger lands on an answer box, so lifting it would tick that box if the movement were
    // not taken as a scroll.
    Finger(platform::InputEvent::Kind::FingerDown, *at);
    rt.StepFrames(1);
    // Twelve moves of 40, one frame each, make a gradual drag. The last one reaches 40 * 12 = 480,
    // which is where the finger is then lifted.
    for (int i = 1; i <= 12; ++i) {
        Finger(platform::InputEvent::Kind::FingerMove, *at + platform::Vector2{0, 40.0f * i});
        rt.StepFrames(1);
    }
    Finger(platform::InputEvent::Kind::FingerUp, *at + platform::Vector2{0, 480});
    rt.StepFrames(3);
    EXPECT_FALSE(box->GetComponent<Kest::KUI_RadioButton>()->IsSelected());
    EXPECT_EQ(survey->dataResults[1].answer, "");
    // Without this check the test would also pass if the finger had missed the list altogether.
    // The finger travels 480, but 100 is enough to show that the list followed.
    EXPECT_GT(Find("FeedbackCanvas/Scroll/Viewport/Questions")->GetComponent<platform::RectTransform>()->anchoredPosition().y,
              100.0f)
        << "the list scrolled";
}

TEST_F(FeedbackTest, AnIncompleteSurveyIsStoredNotSentAndSaysSo) {
    SetQuestions(kTwoQuestions);
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    // Only the second question is answered, so the stored text must show both an empty answer and
    // a given one.
    Tap(Answer(9, "Yes"));
    Tap(SubmitPath());
    EXPECT_FALSE(survey->allAnswered);
    EXPECT_TRUE(log.Contains(LogType::Log, "Not fully answered"));
    EXPECT_TRUE(Find("FeedbackCanvas/NotAnswered")->activeSelf());
    EXPECT_TRUE(survey->notAnsweredKtoggle->isOpen);
    EXPECT_TRUE(Outbox().Pending().empty()) << "nothing posted";
    const std::string file = ProgressFile();
    // Looks for a part of the file, since the progress file holds other values beside the survey.
    // The unanswered question is stored with an empty answer and keeps its place.
    EXPECT_NE(file.find(R"("dataResults":{"data":[{"id":4,"question":"How was it?","answer":""},)"
                        R"({"id":9,"question":"Would you come back?","answer":"Yes"}],"data_source":"guide"})"),
              std::string::npos)
        << file;

    // The first second lets the notice finish opening before its close button is tapped; the next
    // one lets it finish closing, as it is switched off only after that.
    rt.StepSeconds(1);
    Tap("FeedbackCanvas/NotAnswered/Card/Close");
    rt.StepSeconds(1);
    EXPECT_FALSE(Find("FeedbackCanvas/NotAnswered")->activeSelf()) << "closed and switched off";
}

TEST_F(FeedbackTest, TheNoticeSaysWhichQuestionsAreLeftAndMarksThem) {
    SetQuestions(kTwoQuestions);
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    const std::string q = "FeedbackCanvas/Scroll/Viewport/Questions/Question ";
    // Asks the question's card whether its mark is shown. This is not the same as the NeedsAnswer
    // object being active: after an answer the mark is gone while the object stays on, so that the
    // cards below do not shift.
    const auto marked = [&](int id) {
        return Find(q + std::to_string(id))->GetComponent<app::FeedbackBox>()->needsAnswerShown();
    };
    EXPECT_FALSE(marked(4)) << "no mark before a try";
    EXPECT_FALSE(Find(q + "4/NeedsAnswer")->activeSelf()) << "and no room taken";
    Tap(SubmitPath());
    EXPECT_TRUE(marked(4));
    EXPECT_TRUE(marked(9));
    // The notice shows the question as rich text, so the expected text needs the same escaping and
    // curly quotes. The parameter q hides the path prefix of the same name inside this lambda.
    const auto quoted = [](const char* q) { return "\u201c" + platform::TextLayout::EscapeRichText(q) + "\u201d"; };
    EXPECT_EQ(survey->notAnsweredText->text(),
              "2 questions still need an answer, marked below. The first is " + quoted("How was it?") + ".");
    rt.StepSeconds(1);
    Tap("FeedbackCanvas/NotAnswered/Card/Close");
    rt.StepSeconds(1);
    // Answering one takes its mark away; the notice then names the one left.
    Tap(Answer(4, "Good"));
    EXPECT_FALSE(marked(4));
    EXPECT_TRUE(Find(q + "4/NeedsAnswer")->activeSelf()) << "faded, keeping its room";
    EXPECT_TRUE(marked(9));
    // With one question left the notice has a wording of its own, so both the plural and the
    // singular sentence are covered in this test.
    Tap(SubmitPath());
    EXPECT_EQ(survey->notAnsweredText->text(),
              "One question still needs an answer: " + quoted("Would you come back?") + ". It is marked below.");
    EXPECT_TRUE(Outbox().Pending().empty());
}

TEST_F(FeedbackTest, ASurveyWithNoQuestionThatCanBeShownSendsNothing) {
    SetQuestions(R"({"rateFeedback": {"feedbackOptions": ["Poor", "Good"]},
      "data": [{"id": 1, "question": "Broken", "feedbackType": 7}, {"id": 2, "question": "Also", "feedbackType": 9}]})");
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    EXPECT_TRUE(survey->dataResults.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "no question of the survey can be shown"));
    EXPECT_FALSE(Find("FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow")->activeSelf()) << "no send button";
    // Submit is called directly because the hidden button cannot be tapped. With no questions,
    // "all are answered" holds trivially, so the empty list has to be stopped as a case of its
    // own.
    survey->Submit();
    rt.StepSeconds(1);
    EXPECT_TRUE(Outbox().Pending().empty()) << "an empty list is never posted";
    EXPECT_FALSE(survey->submittedPromptToggle->isOpen) << "and no thanks for nothing";
}

TEST_F(FeedbackTest, ACompleteSurveyIsQueuedAsTheFormsPayloadAndThanksTheVisitor) {
    SetQuestions(kTwoQuestions);
    UseGuide();
    app::FeedbackController* survey = OpenSurvey(4);
    ASSERT_NE(survey, nullptr);
    // Read before the first tap, so opening the survey must have written this value by itself. The
    // key is matched letter for letter as the file stores it.
    EXPECT_NE(ProgressFile().find("\"retutnFromPage\":-1"), std::string::npos) << "the survey clears the return page";
    Tap(Answer(4, "Very good"));
    Tap(Answer(9, "No"));
    Tap(SubmitPath());
    ASSERT_TRUE(survey->allAnswered);
    const std::string payload = R"({"data":[{"id":4,"question":"How was it?","answer":"Very good"},)"
                                R"({"id":9,"question":"Would you come back?","answer":"No"}],"data_source":"guide"})";
    EXPECT_EQ(survey->myFeedbackData, payload);
    auto pending = Outbox().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].entry.payload, payload);
    EXPECT_EQ(pending[0].entry.data_source, "guide");
    EXPECT_FALSE(pending[0].entry.id.empty());

    // The thanks stay up for their transition and 3 s; the button rests meanwhile.
    Kest::KUI_TButton* button = survey->submitButton.get();
    KToggle* thanks = survey->submittedPromptToggle.get();
    EXPECT_TRUE(thanks->gameObject()->activeSelf());
    EXPECT_FALSE(button->interactable);
    // This stops 0.2 s before the opening transition and the 3 s are over. The next step covers
    // that rest, the closing transition and a margin of 0.1 s. With a transition of 0.5 s, the
    // thanks are still up at 3.3 s and must be gone at 4.1 s.
    rt.StepSeconds(thanks->time + 2.8);
    EXPECT_TRUE(thanks->gameObject()->activeSelf());
    rt.StepSeconds(0.2 + thanks->time + 0.1);
    EXPECT_FALSE(thanks->gameObject()->activeSelf());
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(ActiveIndex(), 4) << "the guide stays on the survey";
    EXPECT_EQ(survey->dataResults[0].answer, "Very good") << "the ticks stay";
}

TEST_F(FeedbackTest, TheBackControlReturnsToTheMainScene) {
    UseGuide();
    ASSERT_NE(OpenSurvey(4), nullptr);
    Tap("FeedbackCanvas/Header/Back");
    // Stops as soon as the scene has changed. The limit of 120 steps turns a change that never
    // comes into a failed check instead of an endless loop.
    for (int i = 0; i < 120 && ActiveIndex() != 1; ++i) rt.Step();
    EXPECT_EQ(ActiveIndex(), 1);
}

// The station has a build list of its own, with the survey at index 1 and the splash page at index
// 0. Unlike the guide, it leaves the survey after a submission.
TEST_F(FeedbackTest, TheStationReturnsToItsSplashPageAfterTheThanks) {
    SetQuestions(kTwoQuestions);
    UseStation();
    app::FeedbackController* survey = OpenSurvey(1);
    ASSERT_NE(survey, nullptr);
    Tap(Answer(4, "Good"));
    Tap(Answer(9, "Yes"));
    Tap(SubmitPath());
    ASSERT_EQ(Outbox().Pending().size(), 1u);
    EXPECT_EQ(Outbox().Pending()[0].entry.data_source, "station");
    KToggle* thanks = survey->submittedPromptToggle.get();
    rt.StepSeconds(thanks->time + 2.8);
    // Checked 0.2 s before the thanks begin to close. A SceneChanger present now would mean that
    // the station cuts them short.
    EXPECT_EQ(platform::FindObjectOfType<app::SceneChanger>(), nullptr) << "no scene change before the thanks are hidden";
    for (int i = 0; i < 240 && ActiveIndex() != 0; ++i) rt.Step();
    EXPECT_EQ(ActiveIndex(), 0);
    // An index alone does not tell which scene was built, so the canvas confirms that it is the
    // station's splash page.
    EXPECT_NE(Find("StationSplashCanvas"), nullptr);
}

}  // namespace
