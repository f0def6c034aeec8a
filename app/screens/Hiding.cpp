/*
 * Switches an object off at the end of a hide transition.
 */
#include "app/screens/Hiding.h"

#include "platform/core/GameObject.h"
#include "toolkit/animation/KToggle.h"

namespace app {

void HideThenDeactivate(KToggle* toggle, platform::GameObject* target, float delay) {
    if (!toggle) {
        if (target) target->SetActive(false);
        return;
    }
    // Held as a Ref, since the object may be gone before the transition ends.
    platform::Ref<platform::GameObject> off(target ? target : toggle->gameObject());
    auto done = [off] {
        if (off) off->SetActive(false);
    };
    if (delay > 0)
        toggle->Hide(done, delay);
    else
        toggle->Hide(done);
}

}  // namespace app
