#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The answer scale a question uses; stored as its integer value.
enum class FeedbackType : int32_t { Rate = 0, Expectation = 1, Polar = 2 };

// The answer texts of one scale, the answer boxes in display order.
struct FeedbackOptions {
    std::vector<std::string> feedbackOptions;
    template <class F> void Fields(F& f) { f("feedbackOptions", feedbackOptions); }
};
using RateFeedback = FeedbackOptions;
using ExpectationFeedback = FeedbackOptions;
using PolarFeedback = FeedbackOptions;

// One question of the survey.
struct Feedback {
    int32_t id = 0;
    std::string question;
    FeedbackType feedbackType = FeedbackType::Rate;

    template <class F> void Fields(F& f) {
        f("id", id);
        f("question", question);
        f("feedbackType", feedbackType);
    }
};

// The questions text (content/Feedback/Questions.json).
struct FeedbackData {
    RateFeedback rateFeedback;
    ExpectationFeedback expectationFeedback;
    PolarFeedback polarFeedback;
    std::vector<Feedback> data;

    // The scale of a type; none for a value outside the three.
    const FeedbackOptions* OptionsFor(FeedbackType type) const;

    template <class F> void Fields(F& f) {
        f("rateFeedback", rateFeedback);
        f("expectationFeedback", expectationFeedback);
        f("polarFeedback", polarFeedback);
        f("data", data);
    }
};

}  // namespace app
