/*
 * Builds and starts small coroutines on a host component. The routines at the top hold the timing,
 * and the starters below run them through StartCoroutine on _This, which must not be null. Forms
 * that take Existing stop that task before starting the new one, so the two do not overlap, and
 * they return a new handle. Callbacks are moved into the coroutine frame, so they live as long as
 * the routine, and empty ones are skipped.
 */
#include "toolkit/animation/KCouroutine.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

using platform::Mathf;
using platform::NextFrame;
using platform::Time;

// Routines take their arguments by value: the coroutine frame is their record.

KCouroutine::FrameTask KCouroutine::Wait_Do(float Wait_Time, Action Do) {
    co_await platform::WaitForSeconds(Wait_Time);
    if (Do) Do();
}

KCouroutine::FrameTask KCouroutine::Wait_End_Frame(Action Do) {
    co_await platform::WaitForEndOfFrame{};
    if (Do) Do();
}

// Do runs once a frame while time remains, and the step that reaches the limit runs On_End alone.
// With time 1 and frames of 0.4, Do runs at 0.4 and 0.8, and On_End at 1.2. With a time of 0,
// On_End runs in the first step and Do not at all.
KCouroutine::FrameTask KCouroutine::While_Do(float time, Action Do, Action On_End) {
    float elapsed = 0;
    for (;;) {
        elapsed += Time::deltaTime();
        if (!(elapsed < time)) break;
        if (Do) Do();
        co_await NextFrame{};
    }
    if (On_End) On_End();
}

// The condition is tested before each Do, so one that starts false goes straight to On_End in the
// first step; an empty condition counts as false.
KCouroutine::FrameTask KCouroutine::While_Do(Condition condition, Action Do, Action On_End) {
    while (condition && condition()) {
        if (Do) Do();
        co_await NextFrame{};
    }
    if (On_End) On_End();
}

// Current sets how much of the sweep is already done: From 10, To 20, Current 15 and time 2 start
// elapsed at 1, so a frame of 0.5 gives 17.5.
KCouroutine::FrameTask KCouroutine::Lerp_IE(float From, float To, float Current, float time, FloatAction Execute,
                                            Action On_End) {
    float elapsed = Mathf::Lerp(0, time, Mathf::InverseLerp(From, To, Current));
    for (;;) {
        elapsed += Time::deltaTime();
        if (!(elapsed < time)) break;
        if (Execute) Execute(Mathf::Lerp(From, To, elapsed / time));
        co_await NextFrame{};
    }
    // Delivers To exactly, and is the sole call to Execute when time is 0.
    if (Execute) Execute(To);
    if (On_End) On_End();
}

// Does nothing without a task or a host, so callers can pass a handle that was never set.
void KCouroutine::Stop(const TaskHandle& Existing, Component* _This) {
    if (Existing && _This) _This->StopCoroutine(Existing);
}

KCouroutine::TaskHandle KCouroutine::Start_WaitDo(float Wait_Time, Action Do, Component* _This) {
    return _This->StartCoroutine(Wait_Do(Wait_Time, std::move(Do)));
}
KCouroutine::TaskHandle KCouroutine::Start_WaitDo(const TaskHandle& Existing, float Wait_Time, Action Do,
                                                  Component* _This) {
    // Existing itself is not cleared here; the caller has to replace it with the returned handle.
    Stop(Existing, _This);
    return Start_WaitDo(Wait_Time, std::move(Do), _This);
}
KCouroutine::TaskHandle KCouroutine::Start_WaitEndFrame(Action Do, Component* _This) {
    return _This->StartCoroutine(Wait_End_Frame(std::move(Do)));
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(float Do_Time, Action Do, Component* _This) {
    return _This->StartCoroutine(While_Do(Do_Time, std::move(Do), nullptr));
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(const TaskHandle& Existing, float Do_Time, Action Do,
                                                   Component* _This) {
    Stop(Existing, _This);
    return Start_WhileDo(Do_Time, std::move(Do), _This);
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(float Do_Time, Action Do, Action On_End, Component* _This) {
    return _This->StartCoroutine(While_Do(Do_Time, std::move(Do), std::move(On_End)));
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(const TaskHandle& Existing, float Do_Time, Action Do, Action On_End,
                                                   Component* _This) {
    Stop(Existing, _This);
    return Start_WhileDo(Do_Time, std::move(Do), std::move(On_End), _This);
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(Condition condition, Action Do, Action On_End, Component* _This) {
    return _This->StartCoroutine(While_Do(std::move(condition), std::move(Do), std::move(On_End)));
}
KCouroutine::TaskHandle KCouroutine::Start_WhileDo(const TaskHandle& Existing, Condition condition, Action Do,
                                                   Action On_End, Component* _This) {
    Stop(Existing, _This);
    return Start_WhileDo(std::move(condition), std::move(Do), std::move(On_End), _This);
}

KCouroutine::TaskHandle KCouroutine::StartLerp(const TaskHandle& Existing, float From, float To, float Current,
                                               float time, FloatAction Execute, Action On_End, Component* _This) {
    Stop(Existing, _This);
    return _This->StartCoroutine(Lerp_IE(From, To, Current, time, std::move(Execute), std::move(On_End)));
}
KCouroutine::TaskHandle KCouroutine::StartLerp(const TaskHandle& Existing, float From, float To, float Current,
                                               float time, FloatAction Execute, Component* _This) {
    return StartLerp(Existing, From, To, Current, time, std::move(Execute), nullptr, _This);
}
KCouroutine::TaskHandle KCouroutine::StartLerp(const TaskHandle& Existing, float From, float To, float time,
                                               FloatAction Execute, Action On_End, Component* _This) {
    // Passing From as Current makes elapsed start at 0, so the sweep takes the full time.
    return StartLerp(Existing, From, To, From, time, std::move(Execute), std::move(On_End), _This);
}
KCouroutine::TaskHandle KCouroutine::StartLerp(float From, float To, float Current, float time, FloatAction Execute,
                                               Component* _This) {
    return _This->StartCoroutine(Lerp_IE(From, To, Current, time, std::move(Execute), nullptr));
}
KCouroutine::TaskHandle KCouroutine::StartLerp(float From, float To, float Current, float time, FloatAction Execute,
                                               Action On_End, Component* _This) {
    return _This->StartCoroutine(Lerp_IE(From, To, Current, time, std::move(Execute), std::move(On_End)));
}
KCouroutine::TaskHandle KCouroutine::StartLerp(float From, float To, float time, FloatAction Execute, Action On_End,
                                               Component* _This) {
    return _This->StartCoroutine(Lerp_IE(From, To, 0, time, std::move(Execute), std::move(On_End)));
}

KCouroutine::TaskHandle KCouroutine::StopIfNotNull(const TaskHandle& Existing, Component* _This) {
    Stop(Existing, _This);
    return Existing;
}
void KCouroutine::StopIfNotNull(TaskHandle* Existing, Component* _This) {
    if (!Existing) return;
    // The variable is cleared after the stop, so a later Stop on it does nothing.
    Stop(*Existing, _This);
    *Existing = {};
}
KCouroutine::TaskHandle KCouroutine::StopStartWithClenup(TaskHandle* Existing, FrameTask Stage, Component* _This) {
    if (Existing) {
        // Cleared before the start, so the first step of Stage, which runs inside StartCoroutine,
        // finds no stale handle in the variable.
        Stop(*Existing, _This);
        *Existing = {};
    }
    TaskHandle h = _This->StartCoroutine(std::move(Stage));
    // With a null Existing, the return value is the caller's sole handle to the task.
    if (Existing) *Existing = h;
    return h;
}
KCouroutine::TaskHandle KCouroutine::StopStartWithClenup(FrameTask Stage, Component* _This) {
    return _This->StartCoroutine(std::move(Stage));
}
