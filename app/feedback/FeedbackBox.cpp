/*
 * Fills a survey card and runs its needs-an-answer mark, whose visibility is the product of two
 * things: the object being active and its CanvasGroup's alpha.
 */
#include "app/feedback/FeedbackBox.h"

#include "platform/core/GameObject.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

void FeedbackBox::SetData(const Feedback& data, std::vector<platform::Ref<Kest::KUI_RadioButton>> buttonsList) {
    if (platform::RichTextLabel* label = question.get()) label->SetText(data.question);
    // Replaces the earlier list whole, even when there is no label to take the text.
    radioButtons = std::move(buttonsList);
}

void FeedbackBox::ShowNeedsAnswer(bool shown) {
    platform::GameObject* mark = needsAnswerMark.get();
    if (!mark) return;
    // Hidden again it stays in the layout, see-through: the card keeps its size.
    if (shown) mark->SetActive(true);
    if (auto* fade = mark->GetComponent<platform::CanvasGroup>()) fade->SetAlpha(shown ? 1.0f : 0.0f);
}

bool FeedbackBox::needsAnswerShown() const {
    const platform::GameObject* mark = needsAnswerMark.get();
    if (!mark || !mark->activeSelf()) return false;
    // Without a CanvasGroup there is no alpha to read, so an active mark counts as shown.
    const auto* fade = mark->GetComponent<platform::CanvasGroup>();
    return !fade || fade->alpha() > 0;
}

}  // namespace app
