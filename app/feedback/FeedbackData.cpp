/*
 * Finds the answer scale for a question type; the pointer refers into this object, and unlisted
 * values give null.
 */
#include "app/feedback/FeedbackData.h"

namespace app {

const FeedbackOptions* FeedbackData::OptionsFor(FeedbackType type) const {
    switch (type) {
        case FeedbackType::Rate: return &rateFeedback;
        case FeedbackType::Expectation: return &expectationFeedback;
        case FeedbackType::Polar: return &polarFeedback;
    }
    return nullptr;
}

}  // namespace app
