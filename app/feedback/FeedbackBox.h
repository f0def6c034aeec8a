#pragma once

#include <vector>

#include "app/feedback/FeedbackData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class HorizontalLayoutGroup;
class RectTransform;
class RichTextLabel;
}  // namespace platform

namespace Kest {
class KUI_RadioButton;
}

namespace app {

// One question of the survey: its text over a row of answer boxes.
class FeedbackBox : public platform::Component {
public:
    platform::Ref<platform::RichTextLabel> question;
    platform::Ref<platform::RectTransform> tickBoxParent;
    platform::Ref<platform::HorizontalLayoutGroup> hLayoutGroup;
    std::vector<platform::Ref<Kest::KUI_RadioButton>> radioButtons;
    // Shown on a question left unanswered when the visitor tried to send; once
    // shown it keeps its room, faded out while the question is answered.
    platform::Ref<platform::GameObject> needsAnswerMark;
    void ShowNeedsAnswer(bool shown);
    bool needsAnswerShown() const;

    void SetData(const Feedback& data, std::vector<platform::Ref<Kest::KUI_RadioButton>> buttonsList);
};

// An empty spacer after the answer boxes of a short scale.
class DummyBox : public platform::Component {};

}  // namespace app
