#pragma once

// A stopwatch that leaves out the time spent in pauses. It runs on the monotonic
// clock, so moving the wall clock never changes what it measures.
class KTimer {
public:
    explicit KTimer(bool _autoStart = false) {
        if (_autoStart) StartTimer(false);
    }

    // A timer neither running nor paused, or any timer when `_shouldReset`, starts
    // from now (a reset keeps the finished pauses); otherwise a pause ends.
    void StartTimer(bool _shouldReset);
    // Seconds from the start to now less the pauses; the timer stops.
    float StopTimer();
    void PauseTimer() { PauseTimerStart(); }
    void UnPauseTimer() { PauseTimerStop(); }
    void PauseTimerStart();
    void PauseTimerStop();
    // Seconds so far less the finished pauses.
    float currentTime() const;

    bool isRunning = false;
    bool isPaused = false;
    float totalPauseTime = 0.0f;

private:
    double startTime_ = 0.0;
    double pauseBeginTime_ = 0.0;
};
