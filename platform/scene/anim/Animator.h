#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "platform/scene/anim/AnimatorController.h"

namespace platform {

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;  // "Layer.State"
    int tagHash = 0;
    // Seconds of playback over the clip's length, not wrapped: 2.5 is half way
    // through the third loop. A clip that does not loop holds its last pose past 1.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    float speedMultiplier = 1;
    bool loop = false;

    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

// Receives the root motion instead of the animator applying it.
class AnimatorMoveReceiver {
public:
    virtual ~AnimatorMoveReceiver() = default;
    virtual void OnAnimatorMove() = 0;
};

// Plays an AnimatorController on its object: each layer runs one state (or a
// cross-fade between two), follows transitions on parameters and exit times,
// writes the clips' transform curves, sends their events, and with root motion
// moves the object by the root's curves instead of setting them.
//
// Animators evaluate in LateUpdate, after every Update and frame task of the
// frame, so a state played by a transition module shows in the same frame.
class Animator : public Component {
public:
    static int StringToHash(std::string_view name);
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
    void SetController(std::shared_ptr<const AnimatorController> controller);

    float speed = 1;
    bool applyRootMotion = false;
    // Otherwise a deactivated animator starts again from its defaults.
    bool keepAnimatorStateOnDisable = false;
    bool useUnscaledTime = false;

    // Plays the state at once: on one layer, or (layer -1) on every layer that
    // has it. Without a normalised time a state already playing goes on and
    // another one starts at 0. The pose of this frame is the requested time.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
    // Cross-fades over `seconds` into the state, starting at the normalised time.
    void CrossFade(std::string_view stateName, float seconds, int layer = -1, float normalizedTime = 0);

    // Parameters by name or hash. Unknown names or kinds are logged once.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    // Damped towards value (critically damped, time constant dampTime).
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void SetBool(int hash, bool value);
    void SetInteger(int hash, int value);
    void SetFloat(int hash, float value);
    void SetFloat(int hash, float value, float dampTime, float deltaTime);
    void SetTrigger(int hash);
    void ResetTrigger(int hash);
    bool GetBool(int hash) const;
    int GetInteger(int hash) const;
    float GetFloat(int hash) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Root motion of the last evaluation, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }

    // Back to the default states and parameter values.
    void Rebind();
    // Advances and applies by deltaTime seconds (LateUpdate does this each frame).
    void Evaluate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Param {
        int hash = 0;
        std::string name;
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // of the damped float
    };
    struct LayerPlayback {
        int state = -1;
        double time = 0;  // seconds in the state, unwrapped
        bool entered = true;
        int next = -1;
        double nextTime = 0;
        bool nextEntered = true;
        double fadeElapsed = 0;
        double fadeDuration = 0;
        bool jumped = false;
    };

    Param* Lookup(int hash, std::string_view name, AnimatorControllerParameterType type);
    const Param* Lookup(int hash, std::string_view name, AnimatorControllerParameterType type) const;
    void SetBoolNamed(int hash, std::string_view name, bool value);
    void SetIntegerNamed(int hash, std::string_view name, int value);
    void SetFloatNamed(int hash, std::string_view name, float value, float dampTime, float deltaTime);
    void SetTriggerNamed(int hash, std::string_view name, bool value);
    void Warn(const std::string& key, const std::string& message) const;
    const AnimatorState* State(int layer, int index) const;
    float StateSpeed(const AnimatorState& s) const;
    static double Length(const AnimatorState& s);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    bool ExitTimeReached(const AnimatorStateTransition& t, const AnimatorState& s, double prev, double now) const;
    void StartTransition(int layer, int dest, double duration, float offset);
    void CollectEvents(const AnimatorState& s, double from, double to, bool inclusive);
    void ApplyPose();
    Transform* Bind(const std::string& path);
    AnimatorStateInfo Info(int layer, int state, double time) const;
    void PlayIndex(int layer, int state, float normalizedTime);
    void PlayWhere(int layer, float normalizedTime, const std::function<int(const AnimatorControllerLayer&)>& find,
                   const std::string& shown);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Param> params_;
    std::vector<LayerPlayback> layers_;
    std::map<std::string, Ref<Transform>> bindings_;
    std::vector<AnimationEvent> pendingEvents_;
    mutable std::set<std::string> warned_;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    bool initialised_ = false;
    bool needsRebind_ = false;
};

}  // namespace platform
