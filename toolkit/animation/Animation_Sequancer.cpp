/*
 * At scene start, hides the listed toggles without animation, then starts one timed wait per entry
 * that shows or hides its toggle when the delay runs out.
 */
#include "toolkit/animation/Animation_Sequancer.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/KToggle.h"

void Animation_Sequancer::Start() {
    for (size_t i = 0; i < Transition.size(); ++i) {
        if (KToggle* toggle = Transition[i].get()) toggle->QuickHide();
        else
            platform::Debug::LogError("Animation_Sequancer on " + gameObject()->GetPath() + " has no toggle at entry " +
                                          std::to_string(i) + "; skipped",
                                      this);
    }

    // Stops at the first entry short of an action or delay: 5 toggles with 3 actions and 4 delays
    // schedule entries 0 to 2, then log once.
    for (size_t i = 0; i < Transition.size(); ++i) {
        if (i >= Actions.size() || i >= Delays.size()) {
            platform::Debug::LogError("Animation_Sequancer on " + gameObject()->GetPath() + " has " +
                                std::to_string(Transition.size()) + " toggles but " + std::to_string(Actions.size()) +
                                " actions and " + std::to_string(Delays.size()) + " delays; the rest is skipped",
                            this);
            break;
        }
        platform::Ref<KToggle> target = Transition[i];
        Kest::Animation_Options action = Actions[i];
        // The lambda copies the reference and the action, since the loop's locals are gone when it
        // runs. The toggle is tested then, as it may have vanished during the wait.
        KCouroutine::Start_WaitDo(
            Delays[i],
            [target, action] {
                KToggle* toggle = target.get();
                if (!toggle) return;
                if (action == Kest::Animation_Options::Hide) toggle->Hide();
                else toggle->Show();
            },
            this);
    }
}
