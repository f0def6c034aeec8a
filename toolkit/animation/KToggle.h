#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Events.h"
#include "toolkit/animation/KAnimation_Base.h"
#include "toolkit/animation/T_Module.h"

// The two-state animator (0 hidden, 1 shown) through which panels, cards,
// prompts, covers and highlights show and hide. Its modules turn progress into
// properties. `isOpen` records the requested state; `progress` the visual one.
class KToggle : public KestAnimationBase::KAnimation_Base {
public:
    // First, beside the base's progress: every step reads both.
    std::vector<std::unique_ptr<T_Module>> modules;
    float time = 0.25f;
    platform::KestEvent onPreHide;
    platform::KestEvent onPreShow;
    platform::KestEvent onHide;
    platform::KestEvent onShow;
    bool isOpen = false;
    bool showInfiniteLoopingOnStart = false;
    bool showSingleLoopOnStart = false;
    bool checkForShaderModules = true;
    std::string comment;

    // ---- module operations
    void Execute() override;
    void Link() override;
    void HardLink() override;
    void QuickShow() override;
    void QuickHide() override;

    virtual void OnPreShow();
    virtual void OnPreHide();

    // ---- show / hide
    virtual void Show();
    virtual void Show(Action onTempShow);
    void Show(float delay);
    void Show(Action onTempShow, float delay);
    void Show(float delay, float tempTime);
    void Show(Action onTempShow, float delay, float tempTime);
    void ShowCustomTime(float customTime);
    void ShowNoCallbacks();
    void ShowNoCallbacks(Action onTempShow);
    void ShowNoCallbacks(float delay);
    void ShowNoCallbacks(Action onTempShow, float delay);
    void ShowNoCallbacks(float delay, float tempTime);
    void ShowNoCallbacks(Action onTempShow, float delay, float tempTime);
    void ShowNoCallbacksCustomTime(float customTime);

    void Hide();
    void Hide(Action onTempHide);
    void Hide(float delay);
    void Hide(Action onTempHide, float delay);
    void Hide(float delay, float tempTime);
    void Hide(Action onTempHide, float delay, float tempTime);
    void HideCustomTime(float customTime);
    void HideNoCallbacks();
    void HideNoCallbacks(Action onTempHide);
    void HideNoCallbacks(float delay);
    void HideNoCallbacks(Action onTempHide, float delay);
    void HideNoCallbacks(float delay, float tempTime);
    void HideNoCallbacks(Action onTempHide, float delay, float tempTime);
    void HideNoCallbacksCustomTime(float customTime);

    // ---- quick jumps (stop every running transition and loop first)
    void QuickShowNoCallbacks();
    void QuickHideNoCallbacks();
    void QuickToggle(bool state);
    void QuickToggleNoCallbacks(bool state);
    // Despite the name these animate, from here, over finishTime.
    void QuickSmoothShow(float finishTime);
    void QuickSmoothHide(float finishTime);

    void Toggle(bool state);
    void Toggle(bool state, float delay);
    void Toggle();

    // ---- moving to a target value, always from here over the whole duration
    void GoTo(float _Target);
    void GoTo(float _Target, float Delay);
    void GoTo(float _Target, float Delay, float TempTime);
    void GoTo(float _Target, Action OnGo);
    void GoTo(float _Target, Action OnGo, float Delay);
    void GoTo(float _Target, Action OnGo, float Delay, float TempTime);
    void GoToNoCallbacks(float newProgress);
    void GoToNoCallbacks(float _Target, Action OnEnd);
    void GoToNoCallbacks(float _Target, float Delay);
    void GoToNoCallbacks(float _Target, Action OnGo, float Delay);
    void GoToNoCallbacks(float _Target, float Delay, float TempTime);
    void GoToNoCallbacks(float _Target, Action OnGo, float Delay, float TempTime);

    // ---- loops (no editor events, isOpen unchanged)
    virtual void StartLoop();
    virtual void StartLoop(float delay);
    virtual void StartLoop(int Count);
    virtual void StartLoop(int Count, float delay);
    virtual void StartLoop(int Count, Action On_Start, Action On_LoopEnd, Action On_End);
    virtual void StopLoop();
    virtual void StartLoopReverse(int Count);

    // ---- direct progress changes
    void Execute(float _NewProgress);
    void ExecuteNoCallbacks(float _NewProgress);
    virtual void AddProgress(float delta);
    virtual void AddProgressSmooth(float delta);
    virtual void AddProgressSmooth(float delta, Action onEnd);

    // ---- editor-time recording (also valid at run time)
    virtual void SetOff();
    virtual void SetOn();

    // ---- modules by exact concrete kind (a derived kind does not match)
    template <class T> T* GetModuleOfType() const {
        for (auto& m : modules)
            if (m && typeid(*m) == typeid(T)) return static_cast<T*>(m.get());
        return nullptr;
    }
    template <class T> T* GetModuleOfType(const std::type_info& type) const {
        for (auto& m : modules)
            if (m && typeid(*m) == type) return dynamic_cast<T*>(m.get());
        return nullptr;
    }
    template <class T> std::vector<T*> GetModulesOfType(const std::type_info& type) const {
        std::vector<T*> out;
        for (auto& m : modules)
            if (m && typeid(*m) == type)
                if (T* t = dynamic_cast<T*>(m.get())) out.push_back(t);
        return out;
    }
    template <class T> T* AddModule(std::unique_ptr<T> newModule) {
        T* raw = newModule.get();
        AttachModule(std::move(newModule));
        return raw;
    }

protected:
    void Awake() override;
    void Start() override;

private:
    void RequestShow(bool preEvent, bool editorEvent, Action oneShot, bool delayed, float delay, float duration);
    void RequestHide(bool preEvent, bool editorEvent, Action oneShot, bool delayed, float delay, float duration);
    void GoToImpl(float target, bool preEvent, bool editorEnd, Action callback, float delay, float duration);
    void Jump(bool state, bool fireEvent);
    void AttachModule(std::unique_ptr<T_Module> module);

    bool reportedEmptyModule_ = false;
};

// A timed event record kept with a toggle's settings; no toggle operation reads it.
struct KToggleCustomTimerEvent {
    float time = 0;
    std::function<void()> onEvent;
    bool flagged = false;
};
