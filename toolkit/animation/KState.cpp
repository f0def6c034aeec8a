/*
 * Moves a set of components between saved states by blending their values. A SubState holds one
 * value record per component at the same index, and onShow and onPreLeave follow the index of
 * states, so edits have to change these lists together. A move picks currentSourceState, sets
 * targetState and lets the base class run progress from 0 to 1, while Execute() blends the
 * source's records towards the target's. currentState is updated on arrival, so it lags behind
 * targetState during a move.
 */
#include "toolkit/animation/KState.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "toolkit/animation/KCouroutine.h"

using platform::Mathf;

// ---------------------------------------------------------------- SubState

void SubState::Init(const SourceComponents& sourceModules, platform::Component* host, float time_) {
    stateCurve = platform::AnimationCurve();
    time = time_;
    variables.clear();
    for (auto& c : sourceModules) {
        std::unique_ptr<S_VarModule> record;
        if (c) c->Init(host, record);
        // A null component still gets an empty record, so record i keeps belonging to component i.
        variables.push_back(std::move(record));
    }
}

// Unlike Init, keeps the curve and time and refills the existing records; the resize drops surplus
// ones and adds empty slots for new components.
void SubState::SetVariables(const SourceComponents& sourceModules, platform::Component* host) {
    variables.resize(sourceModules.size());
    for (size_t i = 0; i < sourceModules.size(); ++i)
        if (sourceModules[i]) sourceModules[i]->Init(host, variables[i]);
}

void SubState::SetVarModule(std::unique_ptr<S_VarModule> record, int ID) {
    if (module_targets::ValidIndex(ID, variables.size())) variables[static_cast<size_t>(ID)] = std::move(record);
}

// The state keeps ownership of the record; null means a bad ID or an empty slot.
S_VarModule* SubState::GetVarModule(int ID) const {
    return module_targets::ValidIndex(ID, variables.size()) ? variables[static_cast<size_t>(ID)].get() : nullptr;
}

void SubState::AddVarModule(std::unique_ptr<S_VarModule> record) { variables.push_back(std::move(record)); }

// Appends, so the component has to be the last one in components for the indexes to match.
void SubState::AddComponent(S_SourceComponent& component, platform::Component* host) {
    std::unique_ptr<S_VarModule> record;
    component.Init(host, record);
    variables.push_back(std::move(record));
}

void SubState::AddComponent(S_SourceComponent& component, std::unique_ptr<S_VarModule> record,
                            platform::Component* host) {
    // Init still runs on the component, and its record is then replaced by the given one.
    AddComponent(component, host);
    variables.back() = std::move(record);
}

void SubState::RemoveComponent(int ID, platform::Component*) {
    if (module_targets::ValidIndex(ID, variables.size())) variables.erase(variables.begin() + ID);
}

void SubState::ArrayElementChange(int varID, int ElementID) {
    if (S_VarModule* v = GetVarModule(varID)) v->ArrayElementChange(ElementID);
}

// ---------------------------------------------------------------- checks

void KState::Awake() {
    executeReport_.SetOwner(this);
    for (auto& c : components)
        if (c) c->SetOwner(this);
}

// After true, states[id] can be used directly, since both range and null are checked; StateAt is
// the variant that does not log.
bool KState::ValidState(int id, const char* operation) const {
    if (module_targets::ValidIndex(id, states.size()) && states[static_cast<size_t>(id)]) return true;
    platform::Debug::LogError("KState on " + gameObject()->GetPath() + ": " + operation + " asked for state " +
                                  std::to_string(id) + " of " + std::to_string(states.size()) + "; ignored",
                              this);
    return false;
}

SubState* KState::StateAt(int id) const {
    return module_targets::ValidIndex(id, states.size()) ? states[static_cast<size_t>(id)].get() : nullptr;
}

void KState::FireOnShow(int id) {
    if (module_targets::ValidIndex(id, onShow.size())) onShow[static_cast<size_t>(id)].Invoke();
    else
        platform::Debug::LogError("KState on " + gameObject()->GetPath() + " has no onShow entry for state " +
                                      std::to_string(id) + "; skipped",
                                  this);
}

void KState::FirePreLeave(int id) {
    if (module_targets::ValidIndex(id, onPreLeave.size())) onPreLeave[static_cast<size_t>(id)].Invoke();
    else
        platform::Debug::LogError("KState on " + gameObject()->GetPath() + " has no onPreLeave entry for state " +
                                      std::to_string(id) + "; skipped",
                                  this);
}

// ---------------------------------------------------------------- applying

void KState::Execute() {
    SubState* target = StateAt(targetState);
    SubState* source = currentSourceState.get();
    if (!target || !source) {
        executeReport_.Once("KState", target ? "has no source state to blend from" : "has no state to move to");
        return;
    }
    // The curve is the target's and its result is not clamped, so an overshooting curve reaches
    // the components as it is.
    float c = target->stateCurve.Evaluate(progress);
    for (size_t i = 0; i < components.size(); ++i) {
        S_SourceComponent* component = components[i].get();
        S_VarModule* from = i < source->variables.size() ? source->variables[i].get() : nullptr;
        S_VarModule* to = i < target->variables.size() ? target->variables[i].get() : nullptr;
        if (!component || !from || !to) {
            executeReport_.Once("KState", "has a component without a value record in a state");
            continue;
        }
        component->Execute(c, *from, *to);
    }
}

// Does not stop a running transition, which computes progress from its own elapsed time and
// overwrites this value on its next step.
void KState::Execute(float _NewProgress) {
    progress = Mathf::Clamp01(_NewProgress);
    Execute();
}

// ---------------------------------------------------------------- moves

void KState::GoTo(int StateID) {
    // Checked before the kill, so a bad ID leaves the running move alone.
    if (!ValidState(StateID, "GoTo")) return;
    ForceKillAll();
    // progress must be read before the timed GoTo resets it. At 1 the state on show is the target,
    // at 0 the current one: after SnapTo(0) a GoTo(2) starts from state 0, and once that has
    // arrived a GoTo(1) starts from state 2.
    if (progress >= 1) {
        currentSourceState = module_targets::ValidIndex(targetState, states.size()) ? states[targetState] : nullptr;
        FirePreLeave(targetState);
    } else if (progress <= 0) {
        currentSourceState = module_targets::ValidIndex(currentState, states.size()) ? states[currentState] : nullptr;
        FirePreLeave(currentState);
    } else {
        // Interrupted: blend on from the present values, so nothing jumps.
        currentSourceState = GetCurrentState();
    }
    GoTo(StateID, states[StateID]->time, [this, StateID] { FireOnShow(StateID); });
}

void KState::GoTo(int StateID, float Time, Action On_End) {
    if (!ValidState(StateID, "GoTo")) return;
    // The transition starts from where progress lies between 0 and 1, so a leftover 1 would finish
    // the move in its first step.
    progress = 0;
    targetState = StateID;
    int previous = currentState;
    ExecuteTransition(FromToEnd_IEanimation(0, 1, Time, [this, previous, StateID, On_End = std::move(On_End)] {
        ArrivedOnState(previous, [this, StateID, On_End] {
            // Set before On_End, so the callback sees the new state; a cancelled move does not get
            // here and keeps the old currentState.
            currentState = StateID;
            if (On_End) On_End();
        });
    }));
}

void KState::GoTo(int StateID, float Time) { GoTo(StateID, Time, nullptr); }

void KState::GoTo(int StateID, Action On_End) {
    if (!ValidState(StateID, "GoTo")) return;
    GoTo(StateID, states[StateID]->time, std::move(On_End));
}

void KState::GoToNoCallback(int StateID) {
    if (!ValidState(StateID, "GoToNoCallback")) return;
    // Picks the source without firing onPreLeave; this has to come before GoTo, which resets
    // progress.
    if (progress <= 0 || progress >= 1)
        currentSourceState = module_targets::ValidIndex(currentState, states.size()) ? states[currentState] : nullptr;
    else
        currentSourceState = GetCurrentState();
    GoTo(StateID, states[StateID]->time);
}

void KState::ArrivedOnState(int, Action onEnd) {
    if (onEnd) onEnd();
}

// Counts from targetState, so a call during the move from 0 to 1 goes on to 2. The cast to int
// keeps size() - 1 at -1 when there are no states, where an unsigned value would wrap.
void KState::Next() {
    if (targetState < static_cast<int>(states.size()) - 1) GoTo(targetState + 1);
    else if (canLoop) GoTo(0);
}

void KState::Previous() {
    if (targetState <= 0) {
        if (canLoop) GoTo(static_cast<int>(states.size()) - 1);
    } else {
        GoTo(targetState - 1);
    }
}

// The pending step counts as the running transition, so a request or a snap
// in the meantime cancels it. It gives the slot up before stepping, so a step
// that does nothing (the last state without looping) leaves the state idle.
void KState::Next(float delay) {
    SetMainTask(KCouroutine::Start_WaitDo(
        delay,
        [this] {
            ClearMainTask();
            Next();
        },
        this));
}

void KState::Previous(float delay) {
    SetMainTask(KCouroutine::Start_WaitDo(
        delay,
        [this] {
            ClearMainTask();
            Previous();
        },
        this));
}

void KState::SnapTo(int ID) {
    if (!ValidState(ID, "SnapTo")) return;
    ForceKillAll();
    // With progress 0 and this state as source, target and current, the next GoTo leaves from it.
    // No events fire.
    progress = 0;
    currentState = targetState = ID;
    currentSourceState = states[ID];
    for (size_t i = 0; i < components.size(); ++i) {
        S_VarModule* record = currentSourceState->GetVarModule(static_cast<int>(i));
        if (components[i] && record) components[i]->SnapTo(*record);
        else executeReport_.Once("KState", "has a component without a value record in a state");
    }
}

void KState::MoveToTarget() {
    if (!ValidState(targetState, "MoveToTarget")) return;
    FirePreLeave(currentState);
    MoveToTarget(states[targetState]->time, [this] {
        // Checked again, since states may have been removed while the move ran.
        if (module_targets::ValidIndex(targetState, states.size())) currentSourceState = states[targetState];
    });
}

void KState::MoveToTarget(float Time, Action On_End) {
    // From is the present progress, so the remaining way takes the full Time: from 0.4 with Time
    // 1, reaching 1 lasts one second.
    ExecuteTransition(FromToEnd_IEanimation(progress, 1, Time, [this, On_End = std::move(On_End)] {
        // Both callbacks run while currentState still holds the state being left.
        FireOnShow(targetState);
        if (On_End) On_End();
        currentState = targetState;
    }));
}

// Runs progress back to 0, which shows the source again; targetState stays, so MoveToTarget can
// take the move up later.
void KState::ReturnToCurrent(float Time) { ExecuteTransition(FromToEnd_IEanimation(progress, 0, Time, nullptr)); }

// The snapshot is not added to states; the shared pointer in currentSourceState keeps it alive for
// the blend. Its time of 0.5 plays no part there, as GoTo uses the target's time.
std::shared_ptr<SubState> KState::GetCurrentState() {
    auto s = std::make_shared<SubState>();
    s->Init(components, this, 0.5f);
    return s;
}

// ---------------------------------------------------------------- editing

void KState::Link() {
    stateCount = static_cast<int>(states.size());
    for (auto& c : components)
        if (c) {
            c->SetOwner(this);
            c->Link(this);
        }
}

void KState::HardLink() {
    stateCount = static_cast<int>(states.size());
    for (auto& c : components)
        if (c) {
            c->SetOwner(this);
            c->HardLink(this);
        }
}

// Init runs on a passed state too, so its records, curve and time are replaced by present values,
// a default curve and the given time.
void KState::CreateNewState(std::shared_ptr<SubState> t, float time) {
    if (!t) t = std::make_shared<SubState>();
    onShow.emplace_back();
    onPreLeave.emplace_back();
    t->Init(components, this, time);
    states.push_back(std::move(t));
}

void KState::RemoveState(int id) {
    if (!module_targets::ValidIndex(id, states.size())) return;
    states.erase(states.begin() + id);
    // The event lists may be shorter than states, so each is checked on its own.
    if (module_targets::ValidIndex(id, onShow.size())) onShow.erase(onShow.begin() + id);
    if (module_targets::ValidIndex(id, onPreLeave.size())) onPreLeave.erase(onPreLeave.begin() + id);
}

// Both indexes must be valid states, which MoveUp and MoveDown check; an event list is swapped if
// it reaches the larger one.
void KState::SwapStates(int a, int b) {
    std::swap(states[a], states[b]);
    if (module_targets::ValidIndex(std::max(a, b), onShow.size())) std::swap(onShow[a], onShow[b]);
    if (module_targets::ValidIndex(std::max(a, b), onPreLeave.size())) std::swap(onPreLeave[a], onPreLeave[b]);
}

void KState::MoveUp(int ID) {
    if (ID >= 1 && module_targets::ValidIndex(ID, states.size())) SwapStates(ID, ID - 1);
}

void KState::MoveDown(int ID) {
    // The test for ID >= 0 is needed, as -1 would otherwise pass with ID + 1 being 0.
    if (ID >= 0 && module_targets::ValidIndex(ID + 1, states.size())) SwapStates(ID, ID + 1);
}

void KState::SetCurrentAsState(int stateID) {
    if (SubState* s = StateAt(stateID)) s->SetVariables(components, this);
}

S_SourceComponent* KState::AddNewComponent(std::unique_ptr<S_SourceComponent> newComponent) {
    if (!newComponent) return nullptr;
    // Taken before the move empties newComponent. The object belongs to components, so the
    // returned pointer is valid until RemoveComponent erases it.
    S_SourceComponent* c = newComponent.get();
    c->SetOwner(this);
    c->Link(this);
    components.push_back(std::move(newComponent));
    for (auto& s : states)
        if (s) s->AddComponent(*c, this);
    return c;
}

S_SourceComponent* KState::AddNewComponent(std::unique_ptr<S_SourceComponent> newComponent,
                                           std::vector<std::unique_ptr<S_VarModule>> values) {
    if (!newComponent) return nullptr;
    S_SourceComponent* c = newComponent.get();
    c->SetOwner(this);
    c->Link(this);
    components.push_back(std::move(newComponent));
    if (values.size() < states.size())
        platform::Debug::LogError("KState on " + gameObject()->GetPath() + ": " + std::to_string(values.size()) +
                                      " values for " + std::to_string(states.size()) +
                                      " states; the others keep the present value",
                                  this);
    // values is indexed by state: two values for three states fill states 0 and 1, and state 2
    // takes the present value.
    for (size_t i = 0; i < states.size(); ++i) {
        if (!states[i]) continue;
        if (i < values.size() && values[i]) states[i]->AddComponent(*c, std::move(values[i]), this);
        else states[i]->AddComponent(*c, this);
    }
    return c;
}

void KState::RemoveComponent(int toRemoveID) {
    if (!module_targets::ValidIndex(toRemoveID, components.size())) return;
    // The same index is erased here and in the states, so the remaining records still line up with
    // their components.
    components.erase(components.begin() + toRemoveID);
    for (auto& s : states)
        if (s) s->RemoveComponent(toRemoveID, this);
}
