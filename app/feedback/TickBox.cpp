/*
 * Connects one radio button with the answer it stands for. SetData supplies the text, the two
 * callbacks and the owning question; BoxSelected then reads the button's new state, runs the
 * matching callback and, after a tick, clears the question's other buttons.
 */
#include "app/feedback/TickBox.h"

#include "app/feedback/FeedbackBox.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

void TickBox::SetData(int index, const std::vector<std::string>& options, Action onClickBox, Action onClickOffBox,
                      FeedbackBox* _feedbackBox) {
    // An index outside the options gives an empty answer: with three options, both -1 and 3 do.
    answerText = index >= 0 && index < static_cast<int>(options.size()) ? options[static_cast<size_t>(index)] : "";
    if (platform::RichTextLabel* label = boxText.get()) label->SetText(answerText);
    onTicked = std::move(onClickBox);
    onUnticked = std::move(onClickOffBox);
    feedbackBox = _feedbackBox;
}

void TickBox::BoxSelected() {
    Kest::KUI_RadioButton* own = radioButton.get();
    if (!own) return;
    if (!own->IsSelected()) {
        if (onUnticked) onUnticked();
        return;
    }
    if (onTicked) onTicked();
    // One answer per question: the others let go without telling their boxes.
    if (FeedbackBox* box = feedbackBox.get())
        for (auto& r : box->radioButtons)
            if (Kest::KUI_RadioButton* other = r.get(); other && other != own && other->IsSelected())
                other->ForceUnselect();
}

}  // namespace app
