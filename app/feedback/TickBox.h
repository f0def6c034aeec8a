#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class RichTextLabel;
}

namespace Kest {
class KUI_RadioButton;
}

namespace app {

class FeedbackBox;

// One answer box of a question. Ticking it gives the question this answer and
// unticks the question's other boxes; unticking it leaves the question unanswered.
class TickBox : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::RichTextLabel> boxText;
    std::string answerText;
    platform::Ref<Kest::KUI_RadioButton> radioButton;
    platform::Ref<FeedbackBox> feedbackBox;
    Action onTicked;
    Action onUnticked;

    void SetData(int index, const std::vector<std::string>& options, Action onClickBox, Action onClickOffBox,
                 FeedbackBox* _feedbackBox);

    // Bound to the radio button's toggle event.
    void BoxSelected();
};

}  // namespace app
