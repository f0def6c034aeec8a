#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"

namespace Kest {

// The two directions of a two-state animation.
enum class Animation_Options { Show = 0, Hide = 1 };

}  // namespace Kest

namespace KestAnimationBase {

// Base of the timed animators: owns `progress` and the routines that drive it
// over time. After every change of progress a routine calls Execute(), through
// which the subclass applies the value. Every routine's first step runs inside
// ExecuteTransition; a granted request cancels the running one without its
// callbacks.
class KAnimation_Base : public platform::Component {
public:
    using Action = std::function<void()>;
    using FrameTask = platform::FrameTask;

    KAnimation_Base() = default;

    bool canCancel = true;

    // For visitors who asked for less motion: a transition jumps to its end in
    // its first step (its callbacks still run, so sequences go on), and a loop
    // holds still for as long as it would have moved.
    static inline bool reduceMotion = false;

    // A transition whose task was stopped with its host (deactivation) no longer runs,
    // or a component with canCancel false would refuse every later request.
    bool isRunning() const { return mainTaskSet_ && (!mainTask || mainTask.IsRunning()); }
    // Kept for the interface: the running state follows the transition only.
    void SetIsRunning(bool) {}

    // ---- virtual slots
    virtual void Execute() {}
    virtual float GetCurveProgress() { return 0; }
    virtual void Link() {}
    virtual void HardLink() {}
    virtual void QuickShow();
    virtual void QuickHide();

    // ---- routine factories: nothing runs until passed to ExecuteTransition
    FrameTask FromToEnd_IEanimation(float From, float To, float time, Action On_End);
    FrameTask Transition_IE(float From, float To, float time, Action On_End, float delay);
    FrameTask Transition_IE(float From, float To, float time, Action On_PreEnd, Action On_End, float delay);
    FrameTask Transition_IE(float From, float To, float time, Action On_End);
    FrameTask Transition_Time_Callback_Delay(float From, float To, float time, Action On_End, float delay);
    FrameTask Transition_Time_Callback_Delay(float From, float To, float time, Action On_End, float delay,
                                             platform::AnimationCurve customCurve);
    FrameTask Loop_Infinite(float time);
    FrameTask Loop_Infinite(float delay, float time);
    FrameTask Loop_Infinite(float time, Action On_LoopStart, Action On_LoopEnd, Action On_End);
    FrameTask Loop_Count(float time, int _Count);
    FrameTask Loop_Count(float time, int _Count, float delay);
    FrameTask Loop_Count(float time, int _Count, Action On_LoopStart, Action On_LoopEnd, Action On_End);
    FrameTask Loop_Reverse_Loop(float time);
    FrameTask Loop_Reverse_Loop(float time, Action On_LoopStart, Action On_LoopEnd, Action On_End);
    FrameTask Loop_Reverse_Count(float time, int _Count);
    FrameTask Loop_Reverse_Count(float time, int _Count, Action On_LoopStart, Action On_LoopEnd, Action On_End);

    // ---- control
    void ExecuteTransition(FrameTask routine);
    bool CheckAvailablitity(bool ForceKill);
    // Stops every task hosted here, not only the transition.
    void ForceKillAll();

protected:
    // The task running the current transition; see isRunning() for whether one runs.
    platform::TaskHandle mainTask;

    // Makes `handle` the running transition (a delayed step that a new request cancels).
    void SetMainTask(platform::TaskHandle handle);
    void ClearMainTask();

private:
    // What a routine checks after handing control to outside code: a callback
    // may cancel it (or destroy its host), after which it must not touch progress.
    struct RoutineGuard {
        platform::Ref<KAnimation_Base> self;
        uint64_t generation;
        bool Cancelled() const { return !self || self->killGeneration_ != generation; }
    };
    RoutineGuard Guard() { return {platform::Ref<KAnimation_Base>(this), killGeneration_}; }

    FrameTask TransitionRoutine(float From, float To, float time, Action On_PreEnd, Action On_End, float delay,
                                std::optional<platform::AnimationCurve> customCurve);
    FrameTask LoopRoutine(float time, int count, bool endless, bool reverse, float delay, Action On_LoopStart,
                          Action On_LoopEnd, Action On_End);
    // A loop's callbacks live apart from its routine (none when it has none), so
    // what a step reads of the routine stays in few cache lines.
    struct LoopCallbacks {
        Action start, loopEnd, end;
        static std::unique_ptr<LoopCallbacks> Make(Action start, Action loopEnd, Action end);
    };
    FrameTask LoopSteps(float time, int count, bool endless, bool reverse, float delay,
                        std::unique_ptr<LoopCallbacks> callbacks);

    bool mainTaskSet_ = false;
    uint64_t mainTaskSerial_ = 0;
    uint64_t killGeneration_ = 0;

public:
    // Last, so that a step's progress shares a cache line with the subclass's
    // first fields (a toggle's modules).
    float progress = 0;
    // Keep-going flag of the endless loops, read at every cycle start.
    bool animating = false;
};

}  // namespace KestAnimationBase
