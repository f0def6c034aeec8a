/*
 * Moves one progress value between 0 and 1 and pushes it into the modules, firing a pre-event as
 * an end state is left and onShow or onHide for the state reached. The Show, Hide and GoTo
 * overloads only choose flags for RequestShow, RequestHide and GoToImpl, which build a routine and
 * hand it to ExecuteTransition. Jump, Execute and AddProgress need no routine and update the
 * modules within the call. isOpen follows requests, so it can differ from progress while a
 * transition runs.
 */
#include "toolkit/animation/KToggle.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"

using platform::Mathf;

// ---------------------------------------------------------------- lifecycle

void KToggle::Awake() {
    // Owners go in during a separate first pass, so by the time one module's onAwake runs, its
    // siblings have their owner too.
    for (auto& m : modules)
        if (m) m->SetOwner(this);
    // This flag decides whether onAwake is called on the modules at all; the owners above are set
    // either way.
    if (checkForShaderModules)
        for (auto& m : modules)
            if (m) m->onAwake();
}

void KToggle::Start() {
    // With both flags set the endless loop wins. The literal 1 below is an int and so picks the
    // Count overload; 1.0f would pick the delay overload and loop without end.
    if (showInfiniteLoopingOnStart) StartLoop();
    else if (showSingleLoopOnStart) StartLoop(1);
}

// ---------------------------------------------------------------- modules

void KToggle::Execute() {
    for (auto& m : modules) {
        // An empty entry is passed over, and the modules after it still receive the progress.
        if (m) {
            m->Execute(progress);
        } else if (!reportedEmptyModule_) {
            // Execute can run on every step of a transition, so the flag keeps the log to one
            // message per toggle, however many entries are empty.
            reportedEmptyModule_ = true;
            platform::Debug::LogError("KToggle on " + gameObject()->GetPath() + " has an empty module entry; skipped",
                                      this);
        }
    }
}

void KToggle::Link() {
    for (auto& m : modules)
        if (m) {
            // The owner is set again because modules is public: an entry placed there directly
            // after Awake has not been through AttachModule.
            m->SetOwner(this);
            m->Link(this);
        }
}

void KToggle::HardLink() {
    for (auto& m : modules)
        if (m) {
            m->SetOwner(this);
            m->HardLink(this);
        }
}

void KToggle::SetOff() {
    for (auto& m : modules)
        if (m) m->SetOff();
}

void KToggle::SetOn() {
    for (auto& m : modules)
        if (m) m->SetOn();
}

// Takes ownership of the module. A null one is dropped, so AddModule then returns null and the
// list gains no empty entry. Neither onAwake nor Link is called here, so a module added after
// Awake gets only its owner.
void KToggle::AttachModule(std::unique_ptr<T_Module> module) {
    if (!module) return;
    module->SetOwner(this);
    modules.push_back(std::move(module));
}

// ---------------------------------------------------------------- events

void KToggle::OnPreShow() { onPreShow.Invoke(); }
void KToggle::OnPreHide() { onPreHide.Invoke(); }

// ---------------------------------------------------------------- show / hide

// Immediate forms fire the pre-event before the request (a listener may activate
// the object in time) and set isOpen after it, granted or not. Delayed forms do
// both only when the delay is over, so a refused or cancelled request leaves isOpen.
void KToggle::RequestShow(bool preEvent, bool editorEvent, Action oneShot, bool delayed, float delay,
                          float duration) {
    Action end;
    // With neither the event nor an action wanted, end stays empty. Otherwise the onShow listeners
    // run before the caller's one-shot action.
    if (editorEvent || oneShot)
        end = [this, editorEvent, oneShot = std::move(oneShot)] {
            if (editorEvent) onShow.Invoke();
            if (oneShot) oneShot();
        };
    if (!delayed) {
        if (preEvent) OnPreShow();
        // The range is always 0 to 1, whatever progress is now; GoToImpl is the one that starts
        // from the current progress.
        ExecuteTransition(FromToEnd_IEanimation(0, 1, duration, std::move(end)));
        isOpen = true;
        return;
    }
    ExecuteTransition(Transition_IE(
        0, 1, duration,
        [this, preEvent] {
            // isOpen is set before the pre-event here, so an onPreShow listener reads true,
            // whereas in the immediate form above it still reads the earlier value.
            isOpen = true;
            if (preEvent) OnPreShow();
        },
        std::move(end), delay));
}

// The mirror of RequestShow: the range runs from 1 to 0, onHide is the end event and isOpen
// becomes false. A change to the order of steps in one belongs in the other as well.
void KToggle::RequestHide(bool preEvent, bool editorEvent, Action oneShot, bool delayed, float delay,
                          float duration) {
    Action end;
    if (editorEvent || oneShot)
        end = [this, editorEvent, oneShot = std::move(oneShot)] {
            if (editorEvent) onHide.Invoke();
            if (oneShot) oneShot();
        };
    if (!delayed) {
        if (preEvent) OnPreHide();
        ExecuteTransition(FromToEnd_IEanimation(1, 0, duration, std::move(end)));
        isOpen = false;
        return;
    }
    ExecuteTransition(Transition_IE(
        1, 0, duration,
        [this, preEvent] {
            isOpen = false;
            if (preEvent) OnPreHide();
        },
        std::move(end), delay));
}

void KToggle::Show() { RequestShow(true, true, nullptr, false, 0, time); }
void KToggle::Show(Action onTempShow) { RequestShow(true, true, std::move(onTempShow), false, 0, time); }
// Each overload with a delay passes delayed as true, even for a delay of 0. Show(0.0f) therefore
// leaves isOpen to the routine's start callback, while Show() has set it on return.
void KToggle::Show(float delay) { RequestShow(true, true, nullptr, true, delay, time); }
void KToggle::Show(Action onTempShow, float delay) { RequestShow(true, true, std::move(onTempShow), true, delay, time); }
void KToggle::Show(float delay, float tempTime) { RequestShow(true, true, nullptr, true, delay, tempTime); }
void KToggle::Show(Action onTempShow, float delay, float tempTime) {
    RequestShow(true, true, std::move(onTempShow), true, delay, tempTime);
}
// Has its own name because Show(float) already means a delay.
void KToggle::ShowCustomTime(float customTime) { RequestShow(true, true, nullptr, false, 0, customTime); }
void KToggle::ShowNoCallbacks() { RequestShow(false, false, nullptr, false, 0, time); }
// Only the four editor events are silenced in this family; an action passed by the caller still
// runs at the end.
void KToggle::ShowNoCallbacks(Action onTempShow) { RequestShow(false, false, std::move(onTempShow), false, 0, time); }
void KToggle::ShowNoCallbacks(float delay) { RequestShow(false, false, nullptr, true, delay, time); }
void KToggle::ShowNoCallbacks(Action onTempShow, float delay) {
    RequestShow(false, false, std::move(onTempShow), true, delay, time);
}
void KToggle::ShowNoCallbacks(float delay, float tempTime) { RequestShow(false, false, nullptr, true, delay, tempTime); }
void KToggle::ShowNoCallbacks(Action onTempShow, float delay, float tempTime) {
    RequestShow(false, false, std::move(onTempShow), true, delay, tempTime);
}
void KToggle::ShowNoCallbacksCustomTime(float customTime) { RequestShow(false, false, nullptr, false, 0, customTime); }

void KToggle::Hide() { RequestHide(true, true, nullptr, false, 0, time); }
void KToggle::Hide(Action onTempHide) { RequestHide(true, true, std::move(onTempHide), false, 0, time); }
void KToggle::Hide(float delay) { RequestHide(true, true, nullptr, true, delay, time); }
void KToggle::Hide(Action onTempHide, float delay) { RequestHide(true, true, std::move(onTempHide), true, delay, time); }
void KToggle::Hide(float delay, float tempTime) { RequestHide(true, true, nullptr, true, delay, tempTime); }
void KToggle::Hide(Action onTempHide, float delay, float tempTime) {
    RequestHide(true, true, std::move(onTempHide), true, delay, tempTime);
}
void KToggle::HideCustomTime(float customTime) { RequestHide(true, true, nullptr, false, 0, customTime); }
void KToggle::HideNoCallbacks() { RequestHide(false, false, nullptr, false, 0, time); }
void KToggle::HideNoCallbacks(Action onTempHide) { RequestHide(false, false, std::move(onTempHide), false, 0, time); }
void KToggle::HideNoCallbacks(float delay) { RequestHide(false, false, nullptr, true, delay, time); }
void KToggle::HideNoCallbacks(Action onTempHide, float delay) {
    RequestHide(false, false, std::move(onTempHide), true, delay, time);
}
void KToggle::HideNoCallbacks(float delay, float tempTime) { RequestHide(false, false, nullptr, true, delay, tempTime); }
void KToggle::HideNoCallbacks(Action onTempHide, float delay, float tempTime) {
    RequestHide(false, false, std::move(onTempHide), true, delay, tempTime);
}
void KToggle::HideNoCallbacksCustomTime(float customTime) { RequestHide(false, false, nullptr, false, 0, customTime); }

// ---------------------------------------------------------------- quick jumps

void KToggle::Jump(bool state, bool fireEvent) {
    // Lowers the loop flag and kills what is running before the modules are updated, so that no
    // older routine goes on writing progress after the jump.
    animating = false;
    progress = state ? 1.0f : 0.0f;
    ForceKillAll();
    Execute();
    // The modules already show the end state when listeners run, but isOpen is written last, so
    // they still read its earlier value.
    if (fireEvent) (state ? onShow : onHide).Invoke();
    isOpen = state;
}

void KToggle::QuickShow() { Jump(true, true); }
void KToggle::QuickHide() { Jump(false, true); }
void KToggle::QuickShowNoCallbacks() { Jump(true, false); }
void KToggle::QuickHideNoCallbacks() { Jump(false, false); }
void KToggle::QuickToggle(bool state) { state ? QuickShow() : QuickHide(); }
void KToggle::QuickToggleNoCallbacks(bool state) { Jump(state, false); }

void KToggle::QuickSmoothShow(float finishTime) {
    // Lowers only the loop flag and does not call ForceKillAll as Jump does. GoTo then fires the
    // usual events: from progress 0.4 there is no onPreShow, since the toggle had already left 0,
    // but onShow fires at the end.
    animating = false;
    GoTo(1, 0, finishTime);
}

void KToggle::QuickSmoothHide(float finishTime) {
    animating = false;
    GoTo(0, 0, finishTime);
}

void KToggle::Toggle(bool state) { state ? Show() : Hide(); }
void KToggle::Toggle(bool state, float delay) { state ? Show(delay) : Hide(delay); }
// Decides by the requested state, not the visible one: a second call halfway through an immediate
// show asks for a hide. During the wait of a delayed show isOpen has not changed yet, so a call
// then asks for a show again.
void KToggle::Toggle() { isOpen ? Hide() : Show(); }

// ---------------------------------------------------------------- go to

void KToggle::GoToImpl(float target, bool preEvent, bool editorEnd, Action callback, float delay, float duration) {
    // The pre-event marks leaving an end state and fires now, before any delay. From 0 to 0.5
    // gives OnPreShow, from 1 to 0.5 gives OnPreHide, and from 0.3 to 0.7 gives neither.
    if (preEvent) {
        if (target > 0 && progress <= 0) OnPreShow();
        else if (target < 1 && progress >= 1) OnPreHide();
    }
    // Both tests are taken before the target is pulled into range: 1.4 counts as opening and
    // becomes 1, and -0.2 counts as closing and becomes 0.
    bool closes = target <= 0;
    bool opens = target >= 1;
    if (closes) target = 0;
    if (opens) target = 1;
    // A target strictly between the ends counts as open, even when the toggle moves down to it
    // from 1.
    if (!closes && !opens) isOpen = true;

    Action end;
    // The editor event and the callback exclude each other: with editorEnd set the callback is
    // ignored, and a partial target such as 0.5 ends with no event.
    if (editorEnd) {
        if (closes) end = [this] { onHide.Invoke(); };
        else if (opens) end = [this] { onShow.Invoke(); };
    } else {
        end = std::move(callback);
    }
    // From the progress of this call: the whole duration, whatever is left.
    ExecuteTransition(Transition_IE(progress, target, duration, std::move(end), delay));
    if (closes) isOpen = false;
    if (opens) isOpen = true;
}

void KToggle::GoTo(float _Target) { GoToImpl(_Target, true, true, nullptr, 0, time); }
void KToggle::GoTo(float _Target, float Delay) { GoToImpl(_Target, true, true, nullptr, Delay, time); }
void KToggle::GoTo(float _Target, float Delay, float TempTime) { GoToImpl(_Target, true, true, nullptr, Delay, TempTime); }
// Passing an action turns the editor events off, so these overloads behave exactly like the
// GoToNoCallbacks ones with the same arguments.
void KToggle::GoTo(float _Target, Action OnGo) { GoToImpl(_Target, false, false, std::move(OnGo), 0, time); }
void KToggle::GoTo(float _Target, Action OnGo, float Delay) {
    GoToImpl(_Target, false, false, std::move(OnGo), Delay, time);
}
void KToggle::GoTo(float _Target, Action OnGo, float Delay, float TempTime) {
    GoToImpl(_Target, false, false, std::move(OnGo), Delay, TempTime);
}
void KToggle::GoToNoCallbacks(float newProgress) { GoToImpl(newProgress, false, false, nullptr, 0, time); }
void KToggle::GoToNoCallbacks(float _Target, Action OnEnd) {
    GoToImpl(_Target, false, false, std::move(OnEnd), 0, time);
}
void KToggle::GoToNoCallbacks(float _Target, float Delay) { GoToImpl(_Target, false, false, nullptr, Delay, time); }
void KToggle::GoToNoCallbacks(float _Target, Action OnGo, float Delay) {
    GoToImpl(_Target, false, false, std::move(OnGo), Delay, time);
}
void KToggle::GoToNoCallbacks(float _Target, float Delay, float TempTime) {
    GoToImpl(_Target, false, false, nullptr, Delay, TempTime);
}
void KToggle::GoToNoCallbacks(float _Target, Action OnGo, float Delay, float TempTime) {
    GoToImpl(_Target, false, false, std::move(OnGo), Delay, TempTime);
}

// ---------------------------------------------------------------- loops

void KToggle::StartLoop() {
    animating = true;
    ExecuteTransition(Loop_Infinite(time));
}

// The argument type alone separates this from the counted loop: StartLoop(2) runs two loops,
// StartLoop(2.0f) loops endlessly after a delay of 2. Loop_Infinite takes the delay first,
// Loop_Count takes it last.
void KToggle::StartLoop(float delay) {
    animating = true;
    ExecuteTransition(Loop_Infinite(delay, time));
}

void KToggle::StartLoop(int Count) {
    animating = true;
    ExecuteTransition(Loop_Count(time, Count));
}

void KToggle::StartLoop(int Count, float delay) {
    animating = true;
    ExecuteTransition(Loop_Count(time, Count, delay));
}

void KToggle::StartLoop(int Count, Action On_Start, Action On_LoopEnd, Action On_End) {
    ExecuteTransition(Loop_Count(time, Count, std::move(On_Start), std::move(On_LoopEnd), std::move(On_End)));
}

// Only lowers the flag; it cancels no routine and leaves progress and the modules as they are.
void KToggle::StopLoop() { animating = false; }

void KToggle::StartLoopReverse(int Count) {
    animating = true;
    ExecuteTransition(Loop_Reverse_Count(time, Count));
}

// ---------------------------------------------------------------- direct progress

// A hand-dragged toggle: the end events fire before the modules show the end.
void KToggle::Execute(float _NewProgress) {
    // All four tests compare with the old progress, so it is assigned after them. Dragging from 0
    // straight to 1 fires OnPreShow and then onShow; from 0.2 to 1.3 fires onShow alone and stores
    // 1. The exact comparisons work because the clamp stores exactly 0 or 1 at the ends.
    if (_NewProgress > 0 && progress == 0) OnPreShow();
    if (_NewProgress < 1 && progress == 1) OnPreHide();
    if (_NewProgress <= 0 && progress > 0) onHide.Invoke();
    if (_NewProgress >= 1 && progress < 1) onShow.Invoke();
    progress = Mathf::Clamp01(_NewProgress);
    Execute();
}

void KToggle::ExecuteNoCallbacks(float _NewProgress) {
    progress = Mathf::Clamp01(_NewProgress);
    Execute();
}

void KToggle::AddProgress(float delta) {
    float old = progress;
    float now = old + delta;
    // Stored unclamped before the events: with 0.9 + 0.3, onShow listeners read about 1.2, and
    // progress becomes 1 after they return.
    progress = now;
    if (old >= 1 && now < 1) OnPreHide();
    if (old <= 0 && now > 0) OnPreShow();
    if (now >= 1) {
        // Fires only on arrival: a further positive delta at 1 is cut back to 1 without another
        // onShow.
        if (old < 1) onShow.Invoke();
        progress = 1;
    }
    if (now <= 0) {
        if (old > 0) onHide.Invoke();
        progress = 0;
    }
    Execute();
}

void KToggle::AddProgressSmooth(float delta) {
    float target = progress + delta;
    // A step that reaches an end becomes a full transition with its end event: 0.8 + 0.3 animates
    // from 0.8 to 1, then fires onShow. No pre-event is fired in this overload.
    if (target >= 1 && progress < 1) {
        ExecuteTransition(FromToEnd_IEanimation(progress, 1, time, [this] { onShow.Invoke(); }));
        isOpen = true;
    } else if (target <= 0 && progress > 0) {
        ExecuteTransition(FromToEnd_IEanimation(progress, 0, time, [this] { onHide.Invoke(); }));
        isOpen = false;
    } else {
        // Handles partial targets, and steps that push further past an end already reached; the
        // clamp turns the latter into a move to that same end.
        GoToNoCallbacks(Mathf::Clamp01(target));
    }
}

void KToggle::AddProgressSmooth(float delta, Action onEnd) {
    float old = progress;
    float target = old + delta;
    // Unlike the overload above, this one fires its events at once, before the movement, and only
    // onEnd waits for the finish. From 0 with a delta of 1, OnPreShow and onShow both run first.
    if (old >= 1 && target < 1) OnPreHide();
    if (old <= 0 && target > 0) OnPreShow();
    if (target >= 1 && progress < 1) {
        onShow.Invoke();
        target = 1;
    } else if (target <= 0 && progress > 0) {
        onHide.Invoke();
        target = 0;
    }
    GoToNoCallbacks(target, std::move(onEnd));
}
