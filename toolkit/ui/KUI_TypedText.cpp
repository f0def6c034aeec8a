/*
 * Takes the label's text away on creation and types it back on request. Awake has to run before
 * Type, since it fills text_ and finds the label. Type and Clear both stop the task in typing_
 * before they touch the label.
 */
#include "toolkit/ui/KUI_TypedText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/KTexter.h"

namespace Kest {

void KUI_TypedText::Awake() {
    label_.Reset(GetComponent<platform::TextGraphic>());
    audio_.Reset(GetComponentInParent<platform::AudioSource>(true));
    if (!label_) {
        platform::Debug::LogError("KUI_TypedText on " + gameObject()->GetPath() + " has no label", this);
        return;
    }
    text_ = label_->text();
    label_->SetText("");
}

void KUI_TypedText::Type() {
    KCouroutine::StopIfNotNull(&typing_, this);
    // Listeners hear the start even without a label, but then nothing is typed.
    On_Start.Invoke();
    platform::TextGraphic* label = label_.get();
    if (!label) return;
    if (_TypeSFX && audio_)
        typing_ = KTexter::StartTexter(text_, label, TypeSpeed, audio_.get(), _TypeSFX, &On_Finished, this, StartDelay);
    else
        typing_ = KTexter::StartTexter(text_, label, TypeSpeed, &On_Finished, this, StartDelay);
}

void KUI_TypedText::Clear() {
    KCouroutine::StopIfNotNull(&typing_, this);
    if (label_) label_->SetText("");
}

}  // namespace Kest
