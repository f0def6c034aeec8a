/*
 * Writes the whole seconds left of a toggle's run into a label. onPreSho starts a task that
 * updates the label every frame until the run stops, while onProgress computes the number from a
 * value handed in.
 */
#include "toolkit/animation/KToggleProgressToTimeRemaining.h"

#include <cmath>
#include <string>

#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/KToggle.h"

bool KToggleProgressToTimeRemaining::Ready() {
    if (counttext && toggle) return true;
    // The owner is set before reporting so that the log can name this object. With both references
    // missing, only the label is mentioned.
    report_.SetOwner(this);
    report_.Once("KToggleProgressToTimeRemaining", counttext ? "has no toggle" : "has no label");
    return false;
}

void KToggleProgressToTimeRemaining::onPreSho() {
    if (!Ready()) return;
    KCouroutine::StopStartWithClenup(&countdown_, Countdown(), this);
}

// The pre-event comes before the toggle's request, so the run is awaited first.
// The label keeps the last value shown while the toggle ran.
platform::FrameTask KToggleProgressToTimeRemaining::Countdown() {
    for (;;) {
        KToggle* t = toggle.get();
        if (!t) co_return;
        if (t->isRunning()) break;
        co_await platform::NextFrame{};
    }
    for (;;) {
        KToggle* t = toggle.get();
        platform::RichTextLabel* label = counttext.get();
        if (!t || !label || !t->isRunning()) co_return;
        float T = t->time;
        // With a time of 3, progress 0.5 gives 3 + 1 - 1 = 3 and progress 1 gives 1.
        int remaining = static_cast<int>(std::trunc(T)) + 1 - static_cast<int>(std::trunc(T * t->progress));
        label->SetText(std::to_string(remaining));
        co_await platform::NextFrame{};
    }
}

void KToggleProgressToTimeRemaining::onProgress(float progress) {
    if (!Ready()) return;
    // Grows with progress, so it counts down as progress falls: a time of 5 gives 3 at 0.5 and 1
    // at 0.1.
    float T = toggle->time;
    counttext->SetText(std::to_string(static_cast<int>(std::trunc(T * progress)) + 1));
}
