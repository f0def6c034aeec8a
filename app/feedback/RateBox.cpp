/*
 * Drives a rating box that is in one of two states, held in isReviewOpen: stars alone, or stars
 * with a written review. The main button opens the review and then submits it; the second button
 * goes back one step, from the review to the stars and from the stars to a closed box. Texts that
 * change with the state are swapped in the callback of a toggle's Show, and Hide then runs the
 * fade back. InitBox has to run before the stars respond, since it collects them from the
 * container and binds their clicks.
 */
#include "app/feedback/RateBox.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_Prompt.h"

namespace app {

using platform::Debug;

void RateBox::Start() {
    InitBox();
    // Enabled only after InitBox has given both resizers their canvas.
    if (auto* r = contentResize.get()) r->SetEnabled(true);
    if (auto* r = contentResizeButtons.get()) r->SetEnabled(true);
}

void RateBox::InitBox() {
    for (auto* resize : {contentResize.get(), contentResizeButtons.get()})
        if (resize) {
            resize->MainParentCanvas = mainCanvas.get();
            resize->InitAtEndOfFrame();
        }
    isReviewOpen = false;
    // Clears starsPicked. When Start calls InitBox the toggle list is normally still empty; on a
    // later call this also hides the stars collected before.
    ShowStars(-1);
    if (auto* input = _KUItextInput.get())
        if (auto* field = input->inputField.get()) field->SetText("");
    if (auto* label = submitButtonText.get()) label->SetText(reviewText);

    starButtons.clear();
    starToggles.clear();
    platform::GameObject* container = starContainer.get();
    if (!container) return;
    platform::Ref<RateBox> self(this);
    for (int i = 0; i < container->childCount(); ++i) {
        platform::GameObject* child = container->GetChild(i);
        auto* button = child->GetComponent<Kest::KUI_TButton>();
        // Both lists get a slot for each child, even when the button or the toggle is missing, so
        // index i means the same star in both and in the click handler.
        starButtons.emplace_back(button);
        KToggle* star = child->childCount() > 0 ? child->GetChild(0)->GetComponent<KToggle>() : nullptr;
        starToggles.emplace_back(star);
        // Set, not added: a second InitBox leaves one listener per star.
        if (button)
            button->Set([self, i] {
                if (RateBox* me = self.get()) me->ShowStars(i);
            });
    }
}

// The value is the index of the last lit star, not a count: with five stars, 2 shows stars 0, 1
// and 2, hides 3 and 4, and leaves 2 in starsPicked for a rating of three.
void RateBox::ShowStars(int value) {
    starsPicked = value;
    for (size_t i = 0; i < starToggles.size(); ++i) {
        KToggle* star = starToggles[i].get();
        if (!star) continue;
        if (value < 0)
            star->QuickHide();
        else if (static_cast<int>(i) <= value)
            star->Show();
        else
            star->Hide();
    }
}

// The callback stays set after the box has closed, so it runs again at the next close unless it is
// replaced here.
void RateBox::SetRateBoxData(AVType trail, Action close) {
    trailType = trail;
    onClose = std::move(close);
}

void RateBox::ShowBox() {
    // CloseBox leaves the object inactive, so it is made active before its scale toggle is asked
    // to show.
    gameObject()->SetActive(true);
    if (auto* t = boxScaleToggle.get()) t->Show();
}

void RateBox::ReviewSubmitClick() {
    if (isReviewOpen)
        SubmitReview();
    else
        LeaveReviewSelected();
}

void RateBox::SetTitle(const std::string& text) {
    if (auto* label = title.get()) label->SetText(text);
}

void RateBox::LeaveReviewSelected() {
    isReviewOpen = true;
    ChangeSubmitButtonText(submitText);
    if (auto* input = _KUItextInput.get())
        if (auto* show = input->showAnim.get()) show->QuickShow();
    if (auto* shape = boxShapeToggle.get()) shape->Show();
    // The title changes between Show and Hide, so the old words are not seen turning into the new
    // ones.
    if (KToggle* fade = titleFadeToggle.get()) {
        platform::Ref<RateBox> self(this);
        fade->Show([self] {
            if (RateBox* me = self.get()) {
                me->SetTitle(me->titleOnText);
                if (auto* f = me->titleFadeToggle.get()) f->Hide();
            }
        });
    }
}

// Gives an empty string both for an empty field and for a missing one; callers cannot tell the two
// apart.
std::string RateBox::ReviewText() const {
    auto* input = _KUItextInput.get();
    auto* field = input ? input->inputField.get() : nullptr;
    return field ? field->text() : std::string();
}

void RateBox::SubmitReview() {
    Debug::Log("Submitting", this);
    Debug::Log(ReviewText(), this);
}

void RateBox::NotNowClicked() {
    if (isReviewOpen)
        CancelLeaveReview();
    else
        CloseBox();
}

// Mirrors LeaveReviewSelected for the button, the shape and the title. What was typed stays in the
// field; InitBox is what empties it.
void RateBox::CancelLeaveReview() {
    isReviewOpen = false;
    ChangeSubmitButtonText(reviewText);
    if (auto* shape = boxShapeToggle.get()) shape->Hide();
    if (KToggle* fade = titleFadeToggle.get()) {
        platform::Ref<RateBox> self(this);
        fade->Show([self] {
            if (RateBox* me = self.get()) {
                me->SetTitle(me->titleOffText);
                if (auto* f = me->titleFadeToggle.get()) f->Hide();
            }
        });
    }
}

void RateBox::CloseBox() {
    ResetBox();
    KToggle* scale = boxScaleToggle.get();
    platform::Ref<RateBox> self(this);
    auto closed = [self] {
        RateBox* me = self.get();
        if (!me) return;
        // Copied first and called last, so a callback that replaces onClose or destroys the box
        // does not pull away the function that is running.
        Action close = me->onClose;
        me->gameObject()->SetActive(false);
        if (close) close();
    };
    // Without a scale toggle the same steps run at once, so the caller still hears of the close.
    if (scale)
        scale->Hide(closed);
    else
        closed();
}

void RateBox::ChangeSubmitButtonText(const std::string& newText) {
    KToggle* fade = submitButtonFade.get();
    if (!fade) {
        if (auto* label = submitButtonText.get()) label->SetText(newText);
        return;
    }
    platform::Ref<RateBox> self(this);
    // The text is captured by value: the reference passed in may be gone by the time the callback
    // runs.
    fade->Show([self, newText] {
        RateBox* me = self.get();
        if (!me) return;
        if (auto* label = me->submitButtonText.get()) label->SetText(newText);
        if (auto* f = me->submitButtonFade.get()) f->Hide();
    });
}

void RateBox::ResetBox() {
    isReviewOpen = false;
    ChangeSubmitButtonText(reviewText);
    if (auto* shape = boxShapeToggle.get()) shape->QuickHide();
    if (auto* fade = titleFadeToggle.get()) {
        // Jumps through the fade instead of animating it, so the title is already back to its
        // first words while the box closes.
        fade->QuickShow();
        SetTitle(titleOffText);
        fade->QuickHide();
    } else {
        SetTitle(titleOffText);
    }
}

}  // namespace app
