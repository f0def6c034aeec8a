#pragma once

#include <string>

namespace platform {
class GameObject;
}

namespace app {

// The survey's pooled items, registered under these names
// with the app's other templates.
inline const std::string kFeedbackBoxTemplate = "FeedbackBox";
inline const std::string kTickBoxTemplate = "TickBox";
inline const std::string kDummyBoxTemplate = "DummyBox";
// The main scene's registry hands these out (starts inactive).
inline const std::string kRateBoxTemplate = "RateBox";

// A question card: the question over its row of answers.
void BuildFeedbackBox(platform::GameObject& root);
// An answer: a box that ticks, its text beneath.
void BuildTickBox(platform::GameObject& root);
// The room after a short scale's answers.
void BuildDummyBox(platform::GameObject& root);
// A star rating with a written review, over a dimmed screen.
void BuildRateBox(platform::GameObject& root);

}  // namespace app
