/*
 * Puts the question's text into its label, when there is one, and keeps the list of its answer
 * buttons.
 */
#include "app/feedback/FeedbackBox.h"

#include "platform/ui/Text.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

void FeedbackBox::SetData(const Feedback& data, std::vector<platform::Ref<Kest::KUI_RadioButton>> buttonsList) {
    if (platform::RichTextLabel* label = question.get()) label->SetText(data.question);
    radioButtons = std::move(buttonsList);
}

}  // namespace app
