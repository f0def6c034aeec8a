#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"

// Helpers that build and start the routines the app needs over and over: wait
// then act, act every frame for a while or while a condition holds, sweep a
// float, act at the end of the frame. They keep no state; the caller keeps the
// returned handle to stop or replace the task. Handles passed "by reference"
// (the caller's own variable is updated) are taken by pointer.
class KCouroutine {
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    using FloatAction = std::function<void(float)>;
    using TaskHandle = platform::TaskHandle;
    using FrameTask = platform::FrameTask;
    using Component = platform::Component;

    KCouroutine() = delete;

    // ---- routine factories (built, not started)
    static FrameTask Wait_Do(float Wait_Time, Action Do);
    static FrameTask Wait_End_Frame(Action Do);
    static FrameTask While_Do(float time, Action Do, Action On_End);
    static FrameTask While_Do(Condition condition, Action Do, Action On_End);
    static FrameTask Lerp_IE(float From, float To, float Current, float time, FloatAction Execute, Action On_End);

    // ---- starters
    static TaskHandle Start_WaitDo(float Wait_Time, Action Do, Component* _This);
    static TaskHandle Start_WaitDo(const TaskHandle& Existing, float Wait_Time, Action Do, Component* _This);
    static TaskHandle Start_WaitEndFrame(Action Do, Component* _This);
    static TaskHandle Start_WhileDo(float Do_Time, Action Do, Component* _This);
    static TaskHandle Start_WhileDo(const TaskHandle& Existing, float Do_Time, Action Do, Component* _This);
    static TaskHandle Start_WhileDo(float Do_Time, Action Do, Action On_End, Component* _This);
    static TaskHandle Start_WhileDo(const TaskHandle& Existing, float Do_Time, Action Do, Action On_End, Component* _This);
    static TaskHandle Start_WhileDo(Condition condition, Action Do, Action On_End, Component* _This);
    static TaskHandle Start_WhileDo(const TaskHandle& Existing, Condition condition, Action Do, Action On_End,
                                    Component* _This);
    static TaskHandle StartLerp(const TaskHandle& Existing, float From, float To, float Current, float time,
                                FloatAction Execute, Action On_End, Component* _This);
    static TaskHandle StartLerp(const TaskHandle& Existing, float From, float To, float Current, float time,
                                FloatAction Execute, Component* _This);
    static TaskHandle StartLerp(const TaskHandle& Existing, float From, float To, float time, FloatAction Execute,
                                Action On_End, Component* _This);
    static TaskHandle StartLerp(float From, float To, float Current, float time, FloatAction Execute, Component* _This);
    static TaskHandle StartLerp(float From, float To, float Current, float time, FloatAction Execute, Action On_End,
                                Component* _This);
    // Sweeps from Current = 0, not From.
    static TaskHandle StartLerp(float From, float To, float time, FloatAction Execute, Action On_End, Component* _This);

    // ---- stopping
    // Value form: stops Existing if set and hands it back unchanged.
    static TaskHandle StopIfNotNull(const TaskHandle& Existing, Component* _This);
    // Reference form: stops the task and clears the caller's variable.
    static void StopIfNotNull(TaskHandle* Existing, Component* _This);
    // Restarts a per-object routine without leaking the previous one.
    static TaskHandle StopStartWithClenup(TaskHandle* Existing, FrameTask Stage, Component* _This);
    static TaskHandle StopStartWithClenup(FrameTask Stage, Component* _This);

private:
    static void Stop(const TaskHandle& Existing, Component* _This);
};
