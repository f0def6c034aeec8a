#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

// A part of the runtime with its own per-frame work (input, physics, drawing,
// audio, capture). Called in the order added.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void EarlyUpdate() {}   // before Start and Update: input, triggers
    virtual void PreRender() {}     // after LateUpdate: layout, canvas updates
    virtual void Render() {}        // drawing
    virtual void PostRender() {}    // after end-of-frame tasks: screen capture
    virtual void OnSceneLoaded(Scene*) {}
};

struct TaskState {
    FrameTask::Handle handle;
    Component* host = nullptr;
    bool running = false;  // being stepped right now
    bool stopRequested = false;
    bool finished = false;
};

// Owns scenes, objects, the frame clock and the task scheduler. One is current
// at a time; tests make their own.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();
    static Runtime& Get();

    // ---- clock
    void UseFixedClock(double dt);  // deterministic: every frame lasts dt
    void UseRealClock();
    bool fixedClock() const { return fixed_; }
    double frameDuration() const { return fixedDt_; }

    // ---- frames
    void Step();
    void StepFrames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Steps until the scaled time advanced by at least `seconds`.
    void StepSeconds(double seconds);

    // ---- scenes
    void SetBuildList(std::vector<SceneEntry> list) { buildList_ = std::move(list); }
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    // Loads at once (for the first scene of a run and for tests).
    bool LoadSceneNow(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestSceneLoad(int buildIndex);
    Scene& activeScene() { return *activeScene_; }
    std::vector<Scene*> loadedScenes();
    void MarkDontDestroyOnLoad(GameObject* g);

    // Awake/OnEnable of components added inside a construction scope run when
    // the outermost scope closes, in the order they were added, so a builder can
    // wire fields before the components wake (as a stored scene would be).
    class ConstructionScope {
    public:
        ConstructionScope();
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
    };

    // ---- lookups over all loaded scenes, in creation order
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // ---- application
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    void RequestQuit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    // Calls OnApplicationQuit and destroys every object. Also run by the destructor.
    void Shutdown();

    // ---- subsystems
    template <class T> T* AddSubsystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        subsystems_.push_back(std::move(s));
        return raw;
    }
    template <class T> T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- time (read through Time)
    float deltaTime() const { return static_cast<float>(unscaledDelta_ * timeScale_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const { return frameCount_; }
    void NoteEndOfFrameWait() { endOfFrameWaits_ = true; }
    double realtimeSinceStartup() const;
    // True while the end-of-frame phase runs.
    bool inEndOfFrame() const { return inEndOfFrame_; }

    // Seconds of real time until a frame has work to do for the runtime itself:
    // 0 while a scene load, a start, a destruction or a frame task that waits a
    // frame, a condition, an operation or the end of a frame is pending; else
    // until the earliest timed wait ends (infinity when none does).
    double SecondsUntilWork() const;
    // The window slept on purpose: the next real-clock frame takes the whole
    // time since the last one, so timed waits end when they should.
    void WokeFromIdle() { uncapNextDelta_ = true; }

    // ---- internals used by objects and components
    void Register(Component* c);
    void Unregister(Component* c);
    void RefreshLiveState(Component* c);
    void OnHierarchyActiveChanged(GameObject* g);
    void ScheduleDestroy(Object* o);
    void DestroyNow(Object* o);
    TaskHandle StartTask(Component* host, FrameTask task);
    void StopTask(const TaskHandle& h);
    void StopTasksOf(Component* host);
    Scene* DontDestroyScene() { return ddolScene_.get(); }

private:
    friend class GameObject;
    void PerformSceneLoad(int buildIndex);
    bool CheckBuildIndex(int buildIndex) const;
    void ResumeTasks(bool endOfFrame);
    void Resume(TaskState& t);
    void Finish(TaskState& t);
    void RunStarts();
    void CompactRegistry();
    void RunFrameCalls(int list, void (Component::*hook)());
    void DestroyTree(GameObject* g);
    void EndConstruction();

    std::vector<SceneEntry> buildList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> ddolScene_;
    struct PendingLoad {
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
    };
    std::deque<PendingLoad> pendingLoads_;

    std::vector<Component*> registry_;   // every component, for lookups
    // Per frame hook, the components that may have work in it; a kind without
    // its own hook leaves the list after its first call.
    std::vector<Component*> frameLists_[3];
    std::vector<Ref<Component>> startQueue_;
    bool registryDirty_ = false;
    std::vector<std::shared_ptr<TaskState>> tasks_;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;

    int constructionDepth_ = 0;
    std::vector<Ref<Component>> constructionQueue_;

    bool fixed_ = true;
    double fixedDt_ = 1.0 / 60.0;
    double unscaledDelta_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    float timeScale_ = 1;
    uint64_t frameCount_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastFrame_ = start_;
    bool inEndOfFrame_ = false;
    bool endOfFrameWaits_ = false;  // a task began an end-of-frame wait since the last pass
    bool tasksFinished_ = false;    // a task finished since the list was last pruned
    bool uncapNextDelta_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool shutDown_ = false;
    Runtime* previous_ = nullptr;
};

template <class T> T* Runtime::FindObjectOfType(bool includeInactive) const {
    for (Component* c : registry_) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (T* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}
template <class T> std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : registry_) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Get().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace platform
