#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/anim/AnimationClip.h"

namespace platform {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If/IfNot test a bool or trigger; Greater/Less a float or int; Equals/NotEqual an int.
struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorStateTransition {
    std::string destination;  // state name in the same layer
    std::vector<AnimatorCondition> conditions;
    // With an exit time the transition waits until the state's normalised time
    // reaches it (in every loop, for exit times below 1 on looping clips).
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;  // seconds of cross-fade
    float offset = 0;    // normalised start time in the destination

    AnimatorStateTransition& When(std::string parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                                  float threshold = 0) {
        conditions.push_back({mode, std::move(parameter), threshold});
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    std::string tag;
    std::shared_ptr<const AnimationClip> motion;
    float speed = 1;
    // A float parameter that multiplies the speed, or "".
    std::string speedParameter;
    std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;  // the first state when empty
    // Checked before the current state's own transitions, from any state.
    std::vector<AnimatorStateTransition> anyStateTransitions;

    int FindState(std::string_view stateName) const;
    int FindState(int nameHash) const;
    int defaultStateIndex() const;
};

// An asset: states, transitions and parameters shared by every animator that
// plays it. Each Animator keeps its own playback state and parameter values.
class AnimatorController : public Object {
public:
    explicit AnimatorController(std::string name = "") : name_(std::move(name)) {}
    static std::shared_ptr<AnimatorController> Create(std::string name) {
        return std::make_shared<AnimatorController>(std::move(name));
    }
    const std::string& name() const override { return name_; }

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    void AddParameter(std::string name, AnimatorControllerParameterType type);
    // Adds to the layer (made as needed); returns the state for further setup.
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> motion, int layer = 0);
    AnimatorStateTransition& AddTransition(std::string_view from, std::string to, int layer = 0);
    AnimatorStateTransition& AddAnyStateTransition(std::string to, int layer = 0);

private:
    AnimatorControllerLayer& Layer(int layer);
    std::string name_;
};

}  // namespace platform
