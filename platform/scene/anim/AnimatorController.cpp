/*
 * Builds an animation state machine as plain data: layers hold states, and states hold their
 * outgoing transitions by destination name. The Add methods find or create the layer, append an
 * entry with neutral settings and return a reference for further setup. That reference points into
 * a vector, so a later append to the same vector can leave it dangling. Destinations are stored
 * unchecked, so a transition may be added before its target state.
 */
#include "platform/scene/anim/AnimatorController.h"

#include "platform/core/Log.h"
#include "platform/scene/anim/Animator.h"

namespace platform {

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorControllerLayer::FindState(int nameHash) const {
    // Names are hashed on each call, and the earlier state wins if two share a hash.
    for (size_t i = 0; i < states.size(); ++i)
        if (Animator::StringToHash(states[i].name) == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorControllerLayer::defaultStateIndex() const {
    if (states.empty()) return -1;
    // A default name that matches no state falls back to the first state, as an empty name does.
    int i = defaultState.empty() ? 0 : FindState(defaultState);
    return i < 0 ? 0 : i;
}

AnimatorControllerLayer& AnimatorController::Layer(int layer) {
    if (layer < 0) layer = 0;
    // Fills the gaps on the way: asking for layer 2 of an empty controller makes Base Layer, Layer
    // 1 and Layer 2.
    while (static_cast<int>(layers.size()) <= layer)
        layers.push_back(AnimatorControllerLayer{layers.empty() ? "Base Layer" : "Layer " + std::to_string(layers.size()), {}, "", {}});
    return layers[static_cast<size_t>(layer)];
}

void AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type) {
    parameters.push_back(AnimatorControllerParameter{std::move(name), type, 0, 0, false});
}

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> motion, int layer) {
    auto& l = Layer(layer);
    l.states.push_back(AnimatorState{std::move(name), "", std::move(motion), 1, "", {}});
    return l.states.back();
}

AnimatorStateTransition& AnimatorController::AddTransition(std::string_view from, std::string to, int layer) {
    auto& l = Layer(layer);
    int i = l.FindState(from);
    if (i < 0) {
        // A builder mistake; keep going with a state that nothing else reaches.
        Debug::LogError("AnimatorController " + name_ + ": no state '" + std::string(from) + "' for a transition");
        l.states.push_back(AnimatorState{std::string(from), "", nullptr, 1, "", {}});
        i = static_cast<int>(l.states.size()) - 1;
    }
    auto& s = l.states[static_cast<size_t>(i)];
    s.transitions.push_back(AnimatorStateTransition{std::move(to), {}, false, 1, 0, 0});
    return s.transitions.back();
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(std::string to, int layer) {
    auto& l = Layer(layer);
    l.anyStateTransitions.push_back(AnimatorStateTransition{std::move(to), {}, false, 1, 0, 0});
    return l.anyStateTransitions.back();
}

}  // namespace platform
