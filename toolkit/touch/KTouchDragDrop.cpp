#include "toolkit/touch/KTouchDragDrop.h"

#include <memory>

#include "platform/core/Log.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Transform.h"

namespace Kest {

void KTouchDragDrop::Start() { Init(); }

TM_TR_Move* KTouchDragDrop::Module() const {
    KToggle* toggle = targetToggle.get();
    if (!toggle || !targetAnimation) return nullptr;
    // The module is owned by the toggle; make sure it is still one of its modules.
    for (auto& m : toggle->modules)
        if (m.get() == targetAnimation) return targetAnimation;
    return nullptr;
}

void KTouchDragDrop::Init() {
    KToggle* toggle = targetToggle.get();
    if (!toggle) {
        platform::Debug::LogWarning("KTouchDragDrop has no toggle to return with", this);
        return;
    }
    targetAnimation = toggle->GetModuleOfType<TM_TR_Move>();
    if (!targetAnimation) targetAnimation = toggle->AddModule(std::make_unique<TM_TR_Move>());
    targetAnimation->tRSrc.Reset(transform());
    targetAnimation->moveOff = transform()->localPosition();
    toggle->QuickHide();
}

void KTouchDragDrop::OnTouchRelease(KTouch& touch) {
    // Only the end of a touch this object took decides a drop: a release while
    // returning, or a second release of the same touch, does nothing more.
    bool ended = confirmedTouched && isInteractable;
    KTouchMoveDrag::OnTouchRelease(touch);
    if (!ended) return;
    if (isTriggered) {
        if (onDropComplete) onDropComplete(this);
        onDropCompleteEvent.Invoke();
        return;
    }
    KToggle* toggle = targetToggle.get();
    TM_TR_Move* module = Module();
    if (!toggle || !module) return;
    SetInteractable(false);
    module->moveOn = transform()->localPosition();
    toggle->QuickShow();
    platform::Ref<KTouchDragDrop> self(this);
    toggle->Hide([self] {
        KTouchDragDrop* d = self.get();
        if (!d) return;
        d->SetInteractable(true);
        if (d->onReturnedAfterFail) d->onReturnedAfterFail(d);
    });
}

void KTouchDragDrop::OnTriggerEnter2D(platform::Collider2D* other) {
    if (!other) return;
    platform::Debug::Log(other->name(), this);
    if (!confirmedTouched || isTriggered || other->name() != triggerName) return;
    onDragAreaTriggered.Invoke();
    platform::Debug::Log("Collision", this);
    isTriggered = true;
}

void KTouchDragDrop::OnTriggerExit2D(platform::Collider2D* other) {
    if (!other || !confirmedTouched || other->name() != triggerName) return;
    onDragAreaUnriggered.Invoke();
    isTriggered = false;
}

}  // namespace Kest
