#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Events.h"
#include "toolkit/animation/KAnimation_Base.h"
#include "toolkit/animation/ReferenceReport.h"
#include "toolkit/animation/S_SourceComponent.h"
#include "toolkit/animation/S_VarModule.h"

using SourceComponents = std::vector<std::unique_ptr<S_SourceComponent>>;

// One stored state of a KState: a value record per source component, and how
// a move to this state goes (time and curve).
class SubState {
public:
    float time = 0;
    platform::AnimationCurve stateCurve;
    std::vector<std::unique_ptr<S_VarModule>> variables;
    std::string comment;

    void Init(const SourceComponents& sourceModules, platform::Component* host, float time);
    // Re-captures every record from its component's present value.
    void SetVariables(const SourceComponents& sourceModules, platform::Component* host);
    void SetVarModule(std::unique_ptr<S_VarModule> record, int ID);
    S_VarModule* GetVarModule(int ID) const;
    void AddVarModule(std::unique_ptr<S_VarModule> record);
    void AddComponent(S_SourceComponent& component, platform::Component* host);
    void AddComponent(S_SourceComponent& component, std::unique_ptr<S_VarModule> record, platform::Component* host);
    void RemoveComponent(int ID, platform::Component* host);
    void ArrayElementChange(int varID, int ElementID);
};

// Animates a group of properties between any number of stored states. A move
// runs progress 0 -> 1 from a source (a state, or a snapshot of the present
// values when interrupted) to the target state along the target's curve.
class KState : public KestAnimationBase::KAnimation_Base {
public:
    int currentState = 0;
    int targetState = 0;
    bool canLoop = true;
    int stateCount = 0;
    SourceComponents components;
    // Shared: the source of a move is the state itself, not a copy of it.
    std::vector<std::shared_ptr<SubState>> states;
    std::vector<platform::KestEvent> onShow;
    std::vector<platform::KestEvent> onPreLeave;
    std::shared_ptr<SubState> currentSourceState;

    void Execute() override;
    void Execute(float _NewProgress);
    void Link() override;
    void HardLink() override;

    virtual void AddState() {}
    virtual void Next();
    virtual void Next(float delay);
    virtual float GetStateTime(int /*ID*/) { return 0; }
    virtual void Previous(float delay);
    virtual void Previous();
    virtual void SnapTo(int ID);
    virtual void MoveToTarget();
    virtual void MoveToTarget(float Time, Action On_End);
    virtual void ArrivedOnState(int previousState, Action onEnd);
    virtual void GoTo(int StateID, float Time);
    virtual void GoTo(int StateID, float Time, Action On_End);
    virtual void GoTo(int StateID, Action On_End);
    virtual void GoTo(int StateID);
    virtual void GoToNoCallback(int StateID);

    void ReturnToCurrent(float Time);
    // A fresh state holding the present values of all components.
    std::shared_ptr<SubState> GetCurrentState();

    // ---- components by exact concrete kind
    template <class T> T* GetModuleOfType() const {
        int index = 0;
        return GetModuleOfType<T>(index);
    }
    template <class T> T* GetModuleOfType(int& index) const {
        for (size_t i = 0; i < components.size(); ++i)
            if (components[i] && typeid(*components[i]) == typeid(T)) {
                index = static_cast<int>(i);
                return static_cast<T*>(components[i].get());
            }
        index = -1;
        return nullptr;
    }
    template <class T> T* GetModuleOfType(const std::type_info& type) const {
        for (auto& c : components)
            if (c && typeid(*c) == type) return dynamic_cast<T*>(c.get());
        return nullptr;
    }

    // ---- editing states and components (scene builders; also valid at run time)
    void CreateNewState(std::shared_ptr<SubState> t, float time);
    void RemoveState(int id);
    void MoveUp(int ID);
    void MoveDown(int ID);
    void SetCurrentAsState(int stateID);
    S_SourceComponent* AddNewComponent(std::unique_ptr<S_SourceComponent> newComponent);
    S_SourceComponent* AddNewComponent(std::unique_ptr<S_SourceComponent> newComponent,
                                       std::vector<std::unique_ptr<S_VarModule>> values);
    void RemoveComponent(int toRemoveID);

protected:
    void Awake() override;

private:
    bool ValidState(int id, const char* operation) const;
    SubState* StateAt(int id) const;
    void FireOnShow(int id);
    void FirePreLeave(int id);
    void SwapStates(int a, int b);

    ReferenceReport executeReport_;
};
