/*
 * Holds a script that fills in and sends the whole sample survey, together with the answer list
 * that the resulting payload must contain. The two belong together: a changed tap needs the same
 * change in the expected text, and both depend on the questions and scales of the sample content.
 * The script expects an open survey scrolled to its top.
 */
#pragma once

#include <string>

namespace feedback_test {

// A scripted visitor answering every question of the sample survey, scrolling
// as it goes, and sending the answers.
inline std::string AnswerEverySampleQuestionAndSend() {
    // Ends before the question number, so each use adds the number and the answer's label.
    const std::string q = "tap FeedbackCanvas/Scroll/Viewport/Questions/Question ";
    // The drag moves the list up to bring later questions into view; the wait lets it come to
    // rest, since a tap on a moving list could miss its box.
    const std::string scroll = "drag 540 400 540 1300 0.6\nwait 1.5\n";
    // Each step ends with a newline, the last included, so a caller can append further steps
    // directly. Questions 0 to 2 need no scrolling, 3 to 5 follow one short drag, and 6 to 8 with
    // the send row follow two long ones.
    return q + "0/Answers/Excellent\n" + q + "1/Answers/Good\n" + q + "2/Answers/Very good\n" + scroll + q +
           "3/Answers/Fair\n" + q + "4/Answers/Above my expectations\n" + q + "5/Answers/Met my expectations\n" +
           "drag 540 400 540 1700 0.6\nwait 1.5\ndrag 540 400 540 1700 0.6\nwait 1.5\n" + q + "6/Answers/Yes\n" + q +
           "7/Answers/No\n" + q + "8/Answers/Yes\n" +
           "tap FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit\nwait 1\n";
}

// The answers it gives, as the payload carries them.
inline const char* kSampleAnswers =
    R"({"data":[{"id":0,"question":"How would you rate your visit to the Quillmoor Tapestry today?","answer":"Excellent"},)"
    R"({"id":1,"question":"How would you rate the Audio Trail?","answer":"Good"},)"
    R"({"id":2,"question":"How easy was the guide to use?","answer":"Very good"},)"
    R"({"id":3,"question":"How would you rate the pictures and descriptions of the panels?","answer":"Fair"},)"
    R"({"id":4,"question":"How did the exhibition compare with what you expected?","answer":"Above my expectations"},)"
    R"({"id":5,"question":"How did the guide compare with what you expected?","answer":"Met my expectations"},)"
    R"({"id":6,"question":"Did you scan a code beside a panel?","answer":"Yes"},)"
    R"({"id":7,"question":"Did you visit with children who played the Kids' Trail?","answer":"No"},)"
    R"({"id":8,"question":"Would you recommend the Quillmoor Tapestry to a friend?","answer":"Yes"}],)";

}  // namespace feedback_test
