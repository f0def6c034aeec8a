/*
 * Measures monotonic seconds between start and stop, less the sum of the pauses that have ended.
 */
#include "toolkit/analytics/KTimer.h"

#include "toolkit/analytics/KAnalyticsClock.h"

void KTimer::StartTimer(bool _shouldReset) {
    if ((!isPaused && !isRunning) || _shouldReset) {
        startTime_ = KAnalyticsClock::Monotonic();
        isRunning = true;
    } else {
        PauseTimerStop();
    }
}

float KTimer::StopTimer() {
    const double seconds = KAnalyticsClock::Monotonic() - startTime_;
    isRunning = false;
    // Closes an open pause so that it counts in the subtraction: started at 10, paused at 14 and
    // stopped at 20, the result is 10 - 6 = 4.
    PauseTimerStop();
    return static_cast<float>(seconds - totalPauseTime);
}

void KTimer::PauseTimerStart() {
    pauseBeginTime_ = KAnalyticsClock::Monotonic();
    isPaused = true;
}

void KTimer::PauseTimerStop() {
    if (!isPaused) return;
    totalPauseTime += static_cast<float>(KAnalyticsClock::Monotonic() - pauseBeginTime_);
    isPaused = false;
}

float KTimer::currentTime() const {
    return static_cast<float>(KAnalyticsClock::Monotonic() - startTime_ - totalPauseTime);
}
