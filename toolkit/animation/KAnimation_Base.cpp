/*
 * Drives one progress value over time through coroutines and hands it to the subclass with
 * Execute(). The public factories fill in defaults and funnel into two routines, a one-way
 * transition and a loop. ExecuteTransition asks CheckAvailablitity, which may kill the running
 * task, then records the new one in mainTask. Two counters keep overlapping work apart:
 * mainTaskSerial_ tells which request owns the slot, and killGeneration_ tells a routine that it
 * was cancelled while inside a callback.
 */
#include "toolkit/animation/KAnimation_Base.h"

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace KestAnimationBase {

using platform::Mathf;
using platform::NextFrame;
using platform::Time;

// Kills before applying, so no pending step can overwrite the snapped value; the killed routine's
// callbacks are dropped.
void KAnimation_Base::QuickShow() {
    progress = 1;
    ForceKillAll();
    Execute();
}

void KAnimation_Base::QuickHide() {
    progress = 0;
    ForceKillAll();
    Execute();
}

// ---------------------------------------------------------------- control

void KAnimation_Base::ExecuteTransition(FrameTask routine) {
    // An empty routine is turned away before the availability check, which would otherwise kill
    // the running transition for nothing.
    if (!routine) return;
    if (!CheckAvailablitity(false)) return;
    // The handle is only known once the first step has run, but the routine is
    // already the running transition during that step (a time-0 routine ends,
    // clears it and may start the next one before StartCoroutine returns).
    uint64_t serial = ++mainTaskSerial_;
    // An empty handle with the flag set reads as running in isRunning(), which covers the first
    // step.
    mainTask = {};
    mainTaskSet_ = true;
    platform::TaskHandle handle = StartCoroutine(std::move(routine));
    // Example: request 5 ends in its first step and On_End starts request 6. Back here the serial
    // is 6, so the handle of 5 does not overwrite that of 6.
    if (mainTaskSet_ && mainTaskSerial_ == serial) mainTask = handle;
}

// Not a pure query: true can mean that the running transition was just killed to make room. An
// inactive component refuses even with ForceKill.
bool KAnimation_Base::CheckAvailablitity(bool ForceKill) {
    if (!isActiveAndEnabled()) return false;
    if (!isRunning()) return true;
    if (canCancel || ForceKill) {
        ForceKillAll();
        return true;
    }
    return false;
}

void KAnimation_Base::ForceKillAll() {
    // Raised even when nothing is running, because a routine that is inside a callback compares it
    // on return.
    ++killGeneration_;
    StopAllCoroutines();
    if (mainTaskSet_) {
        if (mainTask) StopCoroutine(mainTask);
        ClearMainTask();
    }
}

// Taking a new serial keeps an ExecuteTransition still on the stack from replacing this handle, as
// when On_End of a first step leads here.
void KAnimation_Base::SetMainTask(platform::TaskHandle handle) {
    ++mainTaskSerial_;
    mainTask = handle;
    mainTaskSet_ = true;
}

// Frees the slot without stopping the task or raising killGeneration_, so a routine can call it on
// itself and carry on to its end callback.
void KAnimation_Base::ClearMainTask() {
    mainTask = {};
    mainTaskSet_ = false;
}

// ---------------------------------------------------------------- factories

KAnimation_Base::FrameTask KAnimation_Base::FromToEnd_IEanimation(float From, float To, float time, Action On_End) {
    return TransitionRoutine(From, To, time, nullptr, std::move(On_End), 0, std::nullopt);
}
KAnimation_Base::FrameTask KAnimation_Base::Transition_IE(float From, float To, float time, Action On_End,
                                                         float delay) {
    return TransitionRoutine(From, To, time, nullptr, std::move(On_End), delay, std::nullopt);
}
KAnimation_Base::FrameTask KAnimation_Base::Transition_IE(float From, float To, float time, Action On_PreEnd,
                                                         Action On_End, float delay) {
    // On_PreEnd runs after the delay and before progress first moves, not near the end.
    return TransitionRoutine(From, To, time, std::move(On_PreEnd), std::move(On_End), delay, std::nullopt);
}
KAnimation_Base::FrameTask KAnimation_Base::Transition_IE(float From, float To, float time, Action On_End) {
    return TransitionRoutine(From, To, time, nullptr, std::move(On_End), 0, std::nullopt);
}
KAnimation_Base::FrameTask KAnimation_Base::Transition_Time_Callback_Delay(float From, float To, float time,
                                                                          Action On_End, float delay) {
    return TransitionRoutine(From, To, time, nullptr, std::move(On_End), delay, std::nullopt);
}
KAnimation_Base::FrameTask KAnimation_Base::Transition_Time_Callback_Delay(float From, float To, float time,
                                                                          Action On_End, float delay,
                                                                          platform::AnimationCurve customCurve) {
    return TransitionRoutine(From, To, time, nullptr, std::move(On_End), delay, std::move(customCurve));
}

KAnimation_Base::FrameTask KAnimation_Base::Loop_Infinite(float time) {
    return LoopRoutine(time, 0, true, false, 0, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Infinite(float delay, float time) {
    return LoopRoutine(time, 0, true, false, delay, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Infinite(float time, Action On_LoopStart, Action On_LoopEnd,
                                                         Action On_End) {
    return LoopRoutine(time, 0, true, false, 0, std::move(On_LoopStart), std::move(On_LoopEnd), std::move(On_End));
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Count(float time, int _Count) {
    // A count of 0 or less runs no cycle and goes straight to the end value.
    return LoopRoutine(time, _Count, false, false, 0, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Count(float time, int _Count, float delay) {
    return LoopRoutine(time, _Count, false, false, delay, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Count(float time, int _Count, Action On_LoopStart, Action On_LoopEnd,
                                                      Action On_End) {
    return LoopRoutine(time, _Count, false, false, 0, std::move(On_LoopStart), std::move(On_LoopEnd),
                       std::move(On_End));
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Reverse_Loop(float time) {
    // Reverse runs progress from 1 down towards 0 in each cycle and does not swing back up.
    return LoopRoutine(time, 0, true, true, 0, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Reverse_Loop(float time, Action On_LoopStart, Action On_LoopEnd,
                                                             Action On_End) {
    return LoopRoutine(time, 0, true, true, 0, std::move(On_LoopStart), std::move(On_LoopEnd), std::move(On_End));
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Reverse_Count(float time, int _Count) {
    return LoopRoutine(time, _Count, false, true, 0, nullptr, nullptr, nullptr);
}
KAnimation_Base::FrameTask KAnimation_Base::Loop_Reverse_Count(float time, int _Count, Action On_LoopStart,
                                                              Action On_LoopEnd, Action On_End) {
    return LoopRoutine(time, _Count, false, true, 0, std::move(On_LoopStart), std::move(On_LoopEnd),
                       std::move(On_End));
}

// ---------------------------------------------------------------- routines

KAnimation_Base::FrameTask KAnimation_Base::TransitionRoutine(float From, float To, float time, Action On_PreEnd,
                                                              Action On_End, float delay,
                                                              std::optional<platform::AnimationCurve> customCurve) {
    // Taken in the first step, after ExecuteTransition's own kill, so that kill does not read as a
    // cancellation.
    RoutineGuard guard = Guard();
    if (delay > 0) co_await platform::WaitForSeconds(delay);
    if (On_PreEnd) {
        On_PreEnd();
        if (guard.Cancelled()) co_return;
    }
    // Start where progress already lies between From and To, as of now (after the delay).
    float elapsed = reduceMotion ? time : Mathf::Lerp(0, time, Mathf::InverseLerp(From, To, progress));
    // With From 0, To 1, time 2 and progress 0.25, elapsed starts at 0.5, leaving 1.5 seconds. The
    // exit test comes before the division, so a time of 0 ends at once without dividing by zero.
    for (;;) {
        elapsed += Time::deltaTime();
        if (!(elapsed < time)) break;
        float t = elapsed / time;
        progress = Mathf::Lerp(From, To, customCurve ? customCurve->Evaluate(t) : t);
        Execute();
        co_await NextFrame{};
    }
    // Sets the exact end value, whatever the custom curve gives at 1.
    progress = To;
    Execute();
    // Cleared first, so On_End may start the next transition without cancelling anything.
    ClearMainTask();
    // The routine touches nothing of the component after this call, so it needs no guard check
    // even if On_End destroys the host.
    if (On_End) On_End();
}

KAnimation_Base::FrameTask KAnimation_Base::LoopRoutine(float time, int count, bool endless, bool reverse,
                                                        float delay, Action On_LoopStart, Action On_LoopEnd,
                                                        Action On_End) {
    return LoopSteps(time, count, endless, reverse, delay, LoopCallbacks::Make(std::move(On_LoopStart),
                                                                                std::move(On_LoopEnd), std::move(On_End)));
}

std::unique_ptr<KAnimation_Base::LoopCallbacks> KAnimation_Base::LoopCallbacks::Make(Action start, Action loopEnd,
                                                                                     Action end) {
    if (!start && !loopEnd && !end) return nullptr;
    return std::make_unique<LoopCallbacks>(LoopCallbacks{std::move(start), std::move(loopEnd), std::move(end)});
}

KAnimation_Base::FrameTask KAnimation_Base::LoopSteps(float time, int count, bool endless, bool reverse, float delay,
                                                      std::unique_ptr<LoopCallbacks> callbacks) {
    RoutineGuard guard = Guard();
    if (delay > 0) co_await platform::WaitForSeconds(delay);
    int completed = 0;
    for (;;) {
        // For an endless loop, animating must be true once the delay is over, or the routine goes
        // straight to its end value and callback. Clearing it mid-cycle lets that cycle finish.
        bool another = endless ? animating : completed < count;
        if (!another) break;
        if (callbacks && callbacks->start) {
            callbacks->start();
            if (guard.Cancelled()) co_return;
        }
        // Every cycle begins at elapsed 0 whatever progress was; the frame that
        // reaches `time` applies nothing, so the end value is never shown.
        float elapsed = 0;
        // With time 1 and frames of 0.25, progress shows 0.25, 0.5 and 0.75 (reversed 0.75, 0.5,
        // 0.25), and the fourth frame ends the cycle.
        for (;;) {
            elapsed += Time::deltaTime();
            if (!(elapsed < time)) break;
            if (!reduceMotion) {
                float v = Mathf::Lerp(0, 1, elapsed / time);
                progress = reverse ? 1 - v : v;
                Execute();
            }
            co_await NextFrame{};
        }
        ++completed;
        if (callbacks && callbacks->loopEnd) {
            callbacks->loopEnd();
            if (guard.Cancelled()) co_return;
        }
        // With a time of 0 the inner loop ends without waiting, so this wait is what keeps an
        // endless loop from spinning inside one frame.
        co_await NextFrame{};
    }
    // Shows the end value that the cycles leave out; the slot is then freed so that the end
    // callback can start another routine uncancelled.
    progress = reverse ? 0.0f : 1.0f;
    Execute();
    ClearMainTask();
    if (callbacks && callbacks->end) callbacks->end();
}

}  // namespace KestAnimationBase
