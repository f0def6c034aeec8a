/*
 * Drives scenes, components and coroutine tasks through a frame loop, with one runtime current at
 * a time. Step advances the clock, performs at most one queued scene load, then runs starts,
 * updates, tasks, late updates, rendering and end-of-frame work, and destroys last. Hooks can add
 * or destroy components at nearly any point, so loops go by index or over copies, removed entries
 * become null, and compaction waits until the loops are over. RefreshLiveState decides when Awake,
 * OnEnable and OnDisable run; DestroyNow and DestroyTree end what it began.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {
// Runtimes nest like a stack: each constructor remembers the one it displaces and the destructor
// puts it back.
Runtime* g_current = nullptr;
// Seconds waits compare accumulated float frame times; a hair of slack keeps
// "0.25 s at 60 fps" at exactly 15 frames.
constexpr double kWaitSlack = 1e-6;

// Step sets done once the scene is built and its load event has fired; a task in WaitForOperation
// polls isDone.
class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    bool done = false;
};
}  // namespace

Runtime::Runtime() {
    previous_ = g_current;
    g_current = this;
    activeScene_ = std::make_unique<Scene>(-1, "Untitled");
    ddolScene_ = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
}

Runtime::~Runtime() {
    // Nothing may leave a destructor: what a component's OnDestroy or
    // OnApplicationQuit throws is reported, and the runtime still goes.
    try {
        // Scenes go before the subsystems are cleared, so OnDisable and OnDestroy hooks run while
        // the subsystems still exist.
        Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runtime: shutting down threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "runtime: shutting down threw\n");
    }
    subsystems_.clear();
    // If another runtime has become current since, it keeps its place.
    if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

Runtime& Runtime::Get() {
    if (!g_current) {
        // Scene code always runs inside a runtime; reaching here is a programming error.
        std::fprintf(stderr, "fatal: no runtime is running\n");
        std::terminate();
    }
    return *g_current;
}

double Runtime::realtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Runtime::UseFixedClock(double dt) {
    fixed_ = true;
    // A zero or negative step would stop time or run it backwards, so it falls back to 1/60 s.
    fixedDt_ = dt > 0 ? dt : 1.0 / 60.0;
}

void Runtime::UseRealClock() {
    fixed_ = false;
    // Restarts the measurement, or the first real frame would count all the time spent on the
    // fixed clock.
    lastFrame_ = std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------- registry

void Runtime::Register(Component* c) {
    // The component remembers its own position, so Unregister finds it without a search.
    c->registryIndex_ = registry_.size();
    registry_.push_back(c);
    // Transforms have no frame calls; keeping them out halves the frame loops.
    if (!dynamic_cast<Transform*>(c)) {
        c->framed_ = true;
        // List 0 serves Update, 1 LateUpdate and 2 OnEndOfFrame; Step passes the same numbers to
        // RunFrameCalls.
        for (int k = 0; k < 3; ++k) {
            c->frameIndex_[k] = static_cast<uint32_t>(frameLists_[k].size());
            frameLists_[k].push_back(c);
        }
    }
}

void Runtime::Unregister(Component* c) {
    // The slot must still hold this very component. It is nulled, not erased, because a loop
    // further up the stack may be walking the list by index.
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        registry_[c->registryIndex_] = nullptr;
        registryDirty_ = true;
    }
    for (int k = 0; k < 3; ++k) {
        uint32_t& i = c->frameIndex_[k];
        if (i < frameLists_[k].size() && frameLists_[k][i] == c) frameLists_[k][i] = nullptr;
        // The largest index fails the size test above, so unregistering twice does nothing.
        i = UINT32_MAX;
    }
    c->registryIndex_ = SIZE_MAX;
    c->framed_ = false;
}

void Runtime::CompactRegistry() {
    // Slides the survivors down in order and rewrites their stored indices: [A, null, B] becomes
    // [A, B] with B at 1. It must not run inside a loop over these lists, which is why Step calls
    // it last.
    if (!registryDirty_) return;
    size_t w = 0;
    for (size_t r = 0; r < registry_.size(); ++r) {
        Component* c = registry_[r];
        if (!c) continue;
        c->registryIndex_ = w;
        registry_[w++] = c;
    }
    registry_.resize(w);
    for (int k = 0; k < 3; ++k) {
        auto& list = frameLists_[k];
        w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            Component* c = list[r];
            if (!c) continue;
            c->frameIndex_[k] = static_cast<uint32_t>(w);
            list[w++] = c;
        }
        list.resize(w);
    }
    registryDirty_ = false;
}

void Runtime::RunFrameCalls(int k, void (Component::*hook)()) {
    // By index: a call may add components, and the list may grow under us.
    size_t n = frameLists_[k].size();
    // The count is fixed beforehand, so components added by a hook are not visited in this pass.
    for (size_t i = 0; i < n; ++i) {
        Component* c = frameLists_[k][i];
        // Requiring started_ guarantees that Start has been entered before the first Update, even
        // for a component that became live in mid-frame.
        if (!c || !c->live_ || !c->started_) continue;
        // One flag serves all three kinds of hook, so it has to be cleared before each call.
        c->baseHookRan_ = false;
        (c->*hook)();
        // The empty base hook ran: this kind has nothing to do here, now or later.
        // (A component destroyed by its own hook has left the list already.)
        if (frameLists_[k][i] == c && c->baseHookRan_) {
            // Only this kind's entry goes; the component stays in the registry and in its other
            // frame lists.
            frameLists_[k][i] = nullptr;
            c->frameIndex_[k] = UINT32_MAX;
            registryDirty_ = true;
        }
    }
}

// ---------------------------------------------------------------- lifecycle

Runtime::ConstructionScope::ConstructionScope() { ++Runtime::Get().constructionDepth_; }
// What Awake or OnEnable throws as the outermost scope closes is the builder's
// fault and ends the program, as it would in any destructor.
// NOLINTNEXTLINE(bugprone-exception-escape)
Runtime::ConstructionScope::~ConstructionScope() {
    Runtime& rt = Runtime::Get();
    // Scopes nest, and only the outermost one releases the queue, so a builder may call helpers
    // that open scopes of their own.
    if (--rt.constructionDepth_ == 0) rt.EndConstruction();
}

void Runtime::EndConstruction() {
    // Awake and OnEnable may add more components; they join the queue's end.
    for (size_t i = 0; i < constructionQueue_.size(); ++i) {
        // A component destroyed while it was queued reads as none here and is skipped.
        Component* c = constructionQueue_[i].get();
        if (!c) continue;
        // Must be cleared first, since RefreshLiveState returns early for a component still marked
        // as pending.
        c->pendingConstruction_ = false;
        RefreshLiveState(c);
    }
    constructionQueue_.clear();
}

// Brings a component's live state into line with its enabled flag and its object's activity,
// calling whichever hooks the change needs. Calling it again without a change does nothing, so
// callers need not work out what changed.
void Runtime::RefreshLiveState(Component* c) {
    if (c->destroyed_ || !c->gameObject_) return;
    // While a scope is open, a component not yet awake is queued once, so that Awake sees the
    // finished construction. One that is already awake carries on below.
    if (constructionDepth_ > 0 && !c->awoken_) {
        if (!c->pendingConstruction_) {
            c->pendingConstruction_ = true;
            constructionQueue_.emplace_back(c);
        }
        return;
    }
    if (c->pendingConstruction_) return;
    // Awake or OnEnable may destroy the object at once; keep both alive until we return.
    auto keepComponent = c->shared_from_this();
    GameObject* g = c->gameObject_;
    auto keepObject = g->shared_from_this();
    // Awake waits until the object is first active, and an object already due for destruction is
    // never woken. The flag is set before the call so that a nested refresh cannot run Awake
    // twice.
    if (g->activeInHierarchy_ && !c->awoken_ && !g->destroyRequested_) {
        c->awoken_ = true;
        c->Awake();
        if (c->destroyed_) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    bool shouldLive = c->awoken_ && c->enabled_ && g->activeInHierarchy_;
    if (shouldLive && !c->live_) {
        c->live_ = true;
        // Queued before OnEnable runs, so components that OnEnable brings to life get their Start
        // after this one. Transforms are not framed and get no Start.
        if (!c->started_ && !c->startQueued_ && c->framed_) {
            c->startQueued_ = true;
            startQueue_.emplace_back(c);
        }
        c->OnEnable();
    } else if (!shouldLive && c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
}

void Runtime::OnHierarchyActiveChanged(GameObject* g) {
    // An object is active only if its own flag is set and its parent is active; a root needs just
    // its own flag.
    bool now = g->activeSelf_ && (!g->parent_ || g->parent_->activeInHierarchy_);
    // An unchanged result ends the descent: a child switched off by its own flag stays inactive
    // when its parent is activated, and so does everything below it.
    if (now == g->activeInHierarchy_) return;
    g->activeInHierarchy_ = now;
    auto keep = g->shared_from_this();
    // A copy, because the hooks called below may add or remove components.
    auto comps = g->components_;
    for (auto& c : comps) {
        // Deactivation ends tasks for good; reactivating the object does not bring them back.
        // RefreshLiveState itself leaves tasks alone.
        if (!now) StopTasksOf(c.get());
        RefreshLiveState(c.get());
    }
    // Taken after the component hooks, which may have changed the children. The parent test in the
    // loop skips a child that an earlier sibling's hook moved elsewhere.
    auto kids = g->children_;
    for (auto& ch : kids)
        if (!ch->IsDestroyed() && ch->parent_ == g) OnHierarchyActiveChanged(ch.get());
}

void Runtime::RunStarts() {
    // In the order the components became live; those queued by a Start wait a frame.
    auto queue = std::move(startQueue_);
    // A moved-from vector has no specified content, so it is emptied explicitly before Start calls
    // add to it.
    startQueue_.clear();
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared before the live test; a component that was disabled in the meantime could
        // otherwise never be queued again.
        c->startQueued_ = false;
        if (c->started_) continue;
        if (!c->live_) continue;  // queued again when it next becomes live
        // Set before the call, so a Start that disables and re-enables its own component does not
        // queue a second one.
        c->started_ = true;
        c->Start();
    }
}

// ---------------------------------------------------------------- destruction

void Runtime::ScheduleDestroy(Object* o) {
    // The flag also keeps RefreshLiveState from waking the object in the meantime. Requesting the
    // same object twice is harmless, as the second entry finds it already destroyed.
    o->destroyRequested_ = true;
    pendingDestroy_.emplace_back(o);
}

// Destroys at once and may be called from inside a hook. An object takes its whole tree with it,
// while a component leaves its object standing.
void Runtime::DestroyNow(Object* o) {
    if (!o || o->destroyed_) return;
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        // Held because detaching may drop the last owner. Detaching comes after the hooks, so they
        // can still see the parent.
        auto keep = g->shared_from_this();
        DestroyTree(g);
        g->DetachFromParent();
        return;
    }
    auto* c = dynamic_cast<Component*>(o);
    if (!c) return;
    if (c->gameObject_ && c == c->gameObject_->transform_) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its object", c);
        return;
    }
    auto keep = c->shared_from_this();
    StopTasksOf(c);
    if (c->live_) {
        // Cleared before OnDisable, so that destroying the component again from within that hook
        // does not call it a second time.
        c->live_ = false;
        c->OnDisable();
    }
    // OnDestroy pairs with Awake: a component that never woke gets neither.
    if (c->awoken_) c->OnDestroy();
    // Marked only after OnDestroy, so references to the component still resolve inside the hook.
    // Removal from the object comes last, and keep holds the memory until then.
    c->MarkDestroyed();
    Unregister(c);
    if (c->gameObject_) c->gameObject_->RemoveComponent(c);
}

void Runtime::DestroyTree(GameObject* g) {
    // First every OnDisable of the tree, then every OnDestroy, so that no
    // OnDestroy meets a sibling that still believes itself enabled.
    std::vector<std::shared_ptr<GameObject>> order;
    // An explicit stack visits parents before their children. Children are pushed in reverse so
    // that they pop in order: g with children A and B gives g, A, A's descendants, B.
    std::vector<std::shared_ptr<GameObject>> stack{std::static_pointer_cast<GameObject>(g->shared_from_this())};
    while (!stack.empty()) {
        auto cur = stack.back();
        stack.pop_back();
        if (cur->destroyed_) continue;
        order.push_back(cur);
        for (auto it = cur->children_.rbegin(); it != cur->children_.rend(); ++it) stack.push_back(*it);
    }
    for (auto& obj : order) {
        // Marks descendants too, so an OnDisable that refreshes one of them cannot wake it halfway
        // through the teardown.
        obj->destroyRequested_ = true;
        for (auto& c : std::vector(obj->components_)) {
            StopTasksOf(c.get());
            if (c->live_) {
                c->live_ = false;
                c->OnDisable();
            }
        }
    }
    for (auto& obj : order) {
        for (auto& c : std::vector(obj->components_)) {
            // The OnDestroy of an earlier component may have destroyed this one already.
            if (c->destroyed_) continue;
            // Repeated because the objects still count as active, so the hooks run since the first
            // pass could have started new tasks.
            StopTasksOf(c.get());
            if (c->awoken_) c->OnDestroy();
            c->MarkDestroyed();
            Unregister(c.get());
        }
        obj->MarkDestroyed();
    }
    // Release the tree bottom-up; references already read as none.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->children_.clear();
        (*it)->components_.clear();
        (*it)->transform_ = nullptr;
    }
}

// ---------------------------------------------------------------- tasks

void FrameTask::promise_type::unhandled_exception() {
    // Rethrowing is how the exception's type is found. Nothing leaves this handler, so a failing
    // task goes to its end and the frame goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("frame task failed: ") + e.what());
    } catch (...) {
        Debug::LogError("frame task failed with an unknown exception");
    }
}

// Stamps the promise with what ResumeTasks later tests; each await_suspend then adds its own
// detail, such as the seconds or the condition.
static void BeginWait(FrameTask::Handle h, WaitKind kind) {
    Runtime& rt = Runtime::Get();
    auto& p = h.promise();
    p.wait = kind;
    // The frame number keeps a wait begun in Update from being met by the task pass of the same
    // frame.
    p.waitFrame = rt.frameCount();
    p.waitStart = rt.time();
    // Lets Step skip the end-of-frame pass when no task has asked for it.
    if (kind == WaitKind::EndOfFrame) rt.NoteEndOfFrameWait();
}

void NextFrame::await_suspend(FrameTask::Handle h) const { BeginWait(h, WaitKind::NextFrame); }
void WaitForSeconds::await_suspend(FrameTask::Handle h) const {
    BeginWait(h, WaitKind::Seconds);
    h.promise().waitSeconds = seconds;
}
void WaitForEndOfFrame::await_suspend(FrameTask::Handle h) const { BeginWait(h, WaitKind::EndOfFrame); }
void WaitUntil::await_suspend(FrameTask::Handle h) {
    BeginWait(h, WaitKind::Until);
    h.promise().until = std::move(condition);
}
void WaitForOperation::await_suspend(FrameTask::Handle h) {
    BeginWait(h, WaitKind::Operation);
    h.promise().operation = std::move(operation);
}

bool TaskHandle::IsRunning() const {
    // True for a task that is waiting as well as one in mid-step; false once its state has
    // finished or is gone.
    auto s = state_.lock();
    return s && !s->finished;
}

TaskHandle Runtime::StartTask(Component* host, FrameTask task) {
    if (!task) return {};
    auto state = std::make_shared<TaskState>();
    state->host = host;
    if (!host || host->IsDestroyed() || !host->gameObject_ || !host->gameObject_->activeInHierarchy_) {
        // The routine is dropped unrun; the handle is set but never running.
        state->finished = true;
        return TaskHandle(state);
    }
    // The state owns the coroutine from here on, and Finish destroys it.
    state->handle = task.Release();
    auto& hosted = host->hostedTasks_;
    // Finished entries are dropped here; a host that keeps starting short tasks would otherwise
    // collect them for as long as it lives.
    std::erase_if(hosted, [](const std::shared_ptr<TaskState>& t) { return t->finished; });
    hosted.push_back(state);
    tasks_.push_back(state);
    // The first step runs now, up to the task's first wait, so the task may already be over when
    // the handle is returned.
    Resume(*state);
    return TaskHandle(state);
}

void Runtime::Resume(TaskState& t) {
    auto& p = t.handle.promise();
    // Only these two waits leave something to release; a frame wait, the usual
    // one, reads no more of the promise than its kind.
    if (p.wait == WaitKind::Until) p.until = nullptr;
    else if (p.wait == WaitKind::Operation) p.operation.reset();
    // Cleared before resuming, because the body sets the next wait while it runs.
    p.wait = WaitKind::None;
    // While this is set, StopTask and StopTasksOf merely request a stop: a coroutine may not be
    // destroyed while it is executing. The request is honoured after the step returns.
    t.running = true;
    t.handle.resume();
    t.running = false;
    if (t.handle.done() || t.stopRequested) Finish(t);
}

void Runtime::Finish(TaskState& t) {
    if (t.finished) return;
    // Marked finished, and the handle cleared, before the coroutine is destroyed: destructors of
    // its locals may run code that stops this same task again.
    t.finished = true;
    tasksFinished_ = true;
    if (t.handle) {
        auto h = t.handle;
        t.handle = nullptr;
        h.destroy();
    }
}

void Runtime::StopTask(const TaskHandle& h) {
    auto s = h.state_.lock();
    if (!s || s->finished) return;
    if (s->running) {
        // Stopped from inside its own step: it ends at its next wait.
        s->stopRequested = true;
        return;
    }
    Finish(*s);
}

void Runtime::StopTasksOf(Component* host) {
    if (host->hostedTasks_.empty()) return;
    // Moved out first, since finishing a task runs destructors that may alter the host's list.
    auto list = std::move(host->hostedTasks_);
    host->hostedTasks_.clear();
    for (auto& s : list) {
        if (s->finished) continue;
        if (s->running) {
            s->stopRequested = true;
            continue;
        }
        Finish(*s);
    }
}

void Runtime::ResumeTasks(bool endOfFrame) {
    // Tasks started during this pass have already taken their first step and wait for a later one.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // tasks_ keeps every state alive until the frame's end, so a raw pointer is safe
        // even if a resumed task starts others and the vector grows.
        TaskState* t = tasks_[i].get();
        if (t->finished || t->running) continue;
        auto& p = t->handle.promise();
        bool ready = false;
        // The two passes do not overlap: end-of-frame waits resume only here, all other kinds only
        // in the pass after Update.
        if (endOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (p.waitFrame < frameCount_) {
            switch (p.wait) {
                case WaitKind::NextFrame: ready = true; break;
                // Measured in scaled time and checked once a frame: at 0.1 s a frame, a wait of
                // 0.25 s ends on the third frame, at 0.3 s.
                case WaitKind::Seconds: ready = time_ - p.waitStart + kWaitSlack >= p.waitSeconds; break;
                // An empty condition counts as met, so the task does not hang.
                case WaitKind::Until: ready = !p.until || p.until(); break;
                case WaitKind::Operation: ready = !p.operation || p.operation->isDone(); break;
                default: break;
            }
        }
        if (ready && !t->finished) Resume(*t);
    }
}

// ---------------------------------------------------------------- scenes

std::vector<Scene*> Runtime::loadedScenes() { return {activeScene_.get(), ddolScene_.get()}; }

void Runtime::MarkDontDestroyOnLoad(GameObject* g) {
    if (!g || g->IsDestroyed()) return;
    while (g->parent_) g = g->parent_;
    Scene* s = g->scene_;
    if (s == ddolScene_.get()) return;
    // Keeps the root alive between leaving its old scene's list and joining the persistent one.
    auto self = std::static_pointer_cast<GameObject>(g->shared_from_this());
    g->DetachFromParent();
    g->scene_ = ddolScene_.get();
    ddolScene_->roots_.push_back(self);
}

bool Runtime::CheckBuildIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                        " couldn't be loaded because it is not in the build list (" +
                        std::to_string(buildList_.size()) + " scenes)");
        return false;
    }
    // An entry may carry a name but no builder; calling the empty function would throw in the
    // middle of a scene change.
    if (!buildList_[static_cast<size_t>(buildIndex)].build) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " (" +
                        buildList_[static_cast<size_t>(buildIndex)].name + ") couldn't be loaded because this build has no such scene yet");
        return false;
    }
    return true;
}

// Only queues the load, and returns null if the index is refused. Step takes one request a frame,
// so two made together are performed on successive frames.
std::shared_ptr<AsyncOperation> Runtime::RequestSceneLoad(int buildIndex) {
    if (!CheckBuildIndex(buildIndex)) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    pendingLoads_.push_back({buildIndex, op});
    return op;
}

// The change happens inside the call: objects of the active scene, perhaps including the caller's
// own, are destroyed before it returns.
bool Runtime::LoadSceneNow(int buildIndex) {
    if (!CheckBuildIndex(buildIndex)) return false;
    PerformSceneLoad(buildIndex);
    return true;
}

void Runtime::PerformSceneLoad(int buildIndex) {
    // The new scene is already in place, still empty, while the old roots run OnDisable and
    // OnDestroy.
    std::unique_ptr<Scene> old = std::move(activeScene_);
    activeScene_ = std::make_unique<Scene>(buildIndex, buildList_[buildIndex].name);
    // A copy, because each destroyed root detaches itself from the scene's list.
    auto roots = old->roots_;
    for (auto& r : roots) DestroyNow(r.get());
    old->loaded_ = false;
    // Listeners get a scene that is emptied but still allocated; it is freed when this function
    // returns, so they must not keep the pointer.
    SceneManager::sceneUnloaded().Invoke(old.get());
    {
        // The braces matter: closing the scope runs Awake and OnEnable, so the subsystems and
        // listeners below meet awake components. Start has not run yet at that point.
        ConstructionScope scope;
        buildList_[buildIndex].build(*activeScene_);
    }
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->OnSceneLoaded(activeScene_.get());
    SceneManager::sceneLoaded().Invoke(activeScene_.get());
}

// ---------------------------------------------------------------- frame

void Runtime::StepSeconds(double seconds) {
    // At least one frame runs. With 1/60 s frames, 0.25 s takes 15, and the slack stops rounding
    // from adding a sixteenth. The end is in scaled time, so a time scale of 0.5 needs 30.
    double end = time_ + seconds - kWaitSlack;
    do Step();
    while (time_ < end && !quitRequested_);
}

void Runtime::Step() {
    if (fixed_) {
        unscaledDelta_ = fixedDt_;
    } else {
        auto now = std::chrono::steady_clock::now();
        double d = std::chrono::duration<double>(now - lastFrame_).count();
        lastFrame_ = now;
        // A long stall (debugger, suspend) must not turn into one giant step;
        // a sleep of the idle window is no stall.
        unscaledDelta_ = uncapNextDelta_ ? std::max(d, 0.0) : std::clamp(d, 0.0, 1.0 / 3.0);
        uncapNextDelta_ = false;
    }
    // Counted before any task is looked at, so waits begun in the previous frame now pass the
    // waitFrame test.
    ++frameCount_;
    unscaledTime_ += unscaledDelta_;
    time_ += unscaledDelta_ * timeScale_;

    if (!pendingLoads_.empty()) {
        // Taken off the queue before it is performed, so hooks that request another load add to a
        // queue without this one.
        PendingLoad load = pendingLoads_.front();
        pendingLoads_.pop_front();
        PerformSceneLoad(load.buildIndex);
        // Set before the task pass, so a task waiting for this load continues in the same frame.
        static_cast<SceneLoadOperation*>(load.op.get())->done = true;
    }

    // A subsystem made during the frame joins at once without upsetting the loop.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->EarlyUpdate();
    // Comes after a scene load and before Update, so a freshly loaded component gets Start and its
    // first Update in one frame.
    RunStarts();

    RunFrameCalls(0, &Component::Update);
    ResumeTasks(false);
    RunFrameCalls(1, &Component::LateUpdate);

    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->PreRender();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Render();

    inEndOfFrame_ = true;
    if (endOfFrameWaits_) {
        // Lowered before the pass, because a task that waits for the end of the frame again raises
        // it for the next one.
        endOfFrameWaits_ = false;
        ResumeTasks(true);
    }
    RunFrameCalls(2, &Component::OnEndOfFrame);
    inEndOfFrame_ = false;
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->PostRender();

    // Deferred destruction; OnDestroy may ask for more.
    while (!pendingDestroy_.empty()) {
        // Each round takes the whole list, and requests made by its OnDestroy hooks form the next,
        // so nothing scheduled survives the frame.
        auto list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : list)
            if (Object* o = r.get()) DestroyNow(o);
    }
    if (tasksFinished_) {
        tasksFinished_ = false;
        // Finished states are erased only here, after both task passes, since ResumeTasks holds
        // raw pointers into this list.
        std::erase_if(tasks_, [](const std::shared_ptr<TaskState>& t) { return t->finished; });
    }
    CompactRegistry();
}

// Tells how long, in real seconds, queued work and tasks can wait; infinity means that nothing is
// due. The components' frame hooks are not weighed.
double Runtime::SecondsUntilWork() const {
    if (!pendingLoads_.empty() || !pendingDestroy_.empty() || !startQueue_.empty()) return 0;
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& t : tasks_) {
        if (t->finished || !t->handle) continue;
        const auto& p = t->handle.promise();
        // Every other kind of wait has to be looked at each frame, so one such task rules out
        // sleeping.
        if (p.wait != WaitKind::Seconds) return 0;
        if (timeScale_ <= 0) continue;  // scaled time stands still
        // Scaled time left, turned into real time: a 2 s wait that is 0.5 s old at half speed has
        // 1.5 / 0.5 = 3 s to go.
        double left = (p.waitSeconds - (time_ - p.waitStart)) / timeScale_;
        soonest = std::min(soonest, std::max(0.0, left));
    }
    return soonest;
}

void Runtime::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    size_t n = registry_.size();
    // Both bounds are needed: n leaves out components added by a hook, and the current size guards
    // against the list shrinking.
    for (size_t i = 0; i < n && i < registry_.size(); ++i) {
        Component* c = registry_[i];
        if (c && c->live_) c->OnApplicationPause(paused);
    }
}

void Runtime::RequestQuit(int exitCode) {
    // The first request decides the exit code; later ones do not change it.
    if (!quitRequested_) exitCode_ = exitCode;
    quitRequested_ = true;
}

void Runtime::Shutdown() {
    if (shutDown_) return;
    // Set before any hook runs, so a hook that calls Shutdown, or the destructor afterwards, does
    // not repeat the teardown.
    shutDown_ = true;
    Runtime* prev = g_current;
    // Hooks reach their runtime through Get, so this one must be current during its own teardown
    // even when another is on top; the earlier one is put back at the end.
    g_current = this;
    size_t n = registry_.size();
    for (size_t i = 0; i < n && i < registry_.size(); ++i) {
        Component* c = registry_[i];
        // Quit is announced to every live component before the first object is destroyed, so these
        // hooks still find their scene whole.
        if (c && c->live_) c->OnApplicationQuit();
    }
    for (Scene* s : {activeScene_.get(), ddolScene_.get()}) {
        auto roots = s->roots_;
        for (auto& r : roots) DestroyNow(r.get());
        s->roots_.clear();
    }
    // Scheduled objects that belonged to a scene went with the trees above, so the remaining
    // requests can be dropped.
    pendingDestroy_.clear();
    for (auto& t : tasks_) Finish(*t);
    tasks_.clear();
    CompactRegistry();
    g_current = prev;
}

// ---------------------------------------------------------------- facades

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_)
        if (!r->IsDestroyed()) out.push_back(r.get());
    return out;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Runtime::Get().RequestSceneLoad(buildIndex);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    Runtime& rt = Runtime::Get();
    const auto& list = rt.buildList();
    // If two entries share a name, the first one is loaded.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return rt.RequestSceneLoad(static_cast<int>(i));
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return nullptr;
}
Scene& SceneManager::GetActiveScene() { return Runtime::Get().activeScene(); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Runtime::Get().buildList().size()); }
Event<Scene*>& SceneManager::sceneLoaded() {
    // Created on first use and shared by the whole process, so a subscription outlasts the runtime
    // under which it was made.
    static Event<Scene*> e;
    return e;
}
Event<Scene*>& SceneManager::sceneUnloaded() {
    static Event<Scene*> e;
    return e;
}
void DontDestroyOnLoad(GameObject* object) { Runtime::Get().MarkDontDestroyOnLoad(object); }

float Time::deltaTime() { return Runtime::Get().deltaTime(); }
float Time::unscaledDeltaTime() { return Runtime::Get().unscaledDeltaTime(); }
double Time::time() { return Runtime::Get().time(); }
double Time::unscaledTime() { return Runtime::Get().unscaledTime(); }
float Time::timeScale() { return Runtime::Get().timeScale(); }
void Time::SetTimeScale(float s) { Runtime::Get().SetTimeScale(s); }
float Time::fixedDeltaTime() { return static_cast<float>(Runtime::Get().frameDuration()); }
uint64_t Time::frameCount() { return Runtime::Get().frameCount(); }
double Time::realtimeSinceStartup() { return Runtime::Get().realtimeSinceStartup(); }

}  // namespace platform
