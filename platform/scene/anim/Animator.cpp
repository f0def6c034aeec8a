/*
 * Runs a controller's state machines, one per layer, and writes the resulting pose to transforms
 * and sprites. Setting a controller or rebinding builds the parameter values and playback records
 * that everything else reads. Between frames, callers change parameters or request states;
 * evaluation then advances state times, gathers events and root motion, and picks transitions. The
 * pose is written after the layers have advanced, then root motion is applied, and the gathered
 * events are sent last because receivers can change this same state. Parameters are matched by the
 * hash of their name, and problems are logged once per key instead of stopping playback.
 */
#include "platform/scene/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/world/SpriteRenderer.h"

namespace platform {

namespace {

using PType = AnimatorControllerParameterType;

const char* TypeName(PType t) {
    switch (t) {
        case PType::Float: return "float";
        case PType::Int: return "int";
        case PType::Bool: return "bool";
        case PType::Trigger: return "trigger";
    }
    return "?";
}

// Maps an unwrapped playback time to a point inside the clip. With a length of 2, a looping clip
// turns 5 into 1 and -0.5 into 1.5, as fmod keeps the sign of its input; a clip that does not loop
// holds its first or last pose. The length test keeps zero out of fmod, which would give NaN.
double SampleTime(const AnimationClip& clip, double time) {
    double len = clip.length();
    if (len <= 0) return 0;
    if (clip.loop) {
        double t = std::fmod(time, len);
        return t < 0 ? t + len : t;
    }
    return std::clamp(time, 0.0, len);
}

// Change of one root curve from a to b (unwrapped seconds), counting whole loops.
float CurveDelta(const AnimationClip& clip, const std::optional<AnimationCurve>& curve, double a, double b) {
    if (!curve) return 0;
    double len = clip.length();
    if (len <= 0) return 0;
    auto at = [&](double t) { return curve->Evaluate(static_cast<float>(t)); };
    // Both ends are clamped, so time spent past the end of the clip adds no more movement.
    if (!clip.loop) return at(std::clamp(b, 0.0, len)) - at(std::clamp(a, 0.0, len));
    // Floor splits each time into a loop number and a position in that loop, also for negative
    // times. With length 2, a = 1.5 and b = 2.5, a curve rising one unit a second gives 0.5 - 1.5
    // plus one whole loop of 2, so 1. Without the loop term the object would jump back at each
    // wrap.
    double ca = std::floor(a / len), cb = std::floor(b / len);
    double la = a - ca * len, lb = b - cb * len;
    return static_cast<float>(at(lb) - at(la) + (cb - ca) * (at(len) - at(0)));
}

// Reads the live value, which the pose code keeps for a property that a clip has no curve for.
Vector3 Current(const Transform& t, TransformProperty p) {
    switch (p) {
        case TransformProperty::LocalPosition: return t.localPosition();
        case TransformProperty::LocalEulerAngles: return t.localEulerAngles();
        case TransformProperty::LocalScale: return t.localScale();
    }
    return {};
}

}  // namespace

// 32-bit FNV-1a over the bytes, so names are case-sensitive. Reading unsigned chars keeps bytes
// above 127 from being sign-extended, and the unsigned product wraps by definition. Callers that
// pass a hash must get it from here, since parameters are stored under this value.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Accepts the bare state name or the layer-qualified one.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// ---------------------------------------------------------------- setup

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    bindings_.clear();
    Rebind();
}

// Discards running states, fades and parameter values, then rebuilds them from the controller.
// With no controller both lists stay empty, which makes evaluation return early. Logged warning
// keys are kept, so a rebind does not repeat old messages.
void Animator::Rebind() {
    params_.clear();
    layers_.clear();
    deltaPosition_ = {};
    deltaRotation_ = Quaternion::identity();
    initialised_ = true;
    needsRebind_ = false;
    if (!controller_) return;
    // Triggers start unset even when the asset gives a default bool; that default counts for the
    // Bool type alone.
    for (const auto& p : controller_->parameters)
        params_.push_back(Param{StringToHash(p.name), p.name, p.type, p.defaultFloat, p.defaultInt,
                                p.type == PType::Bool && p.defaultBool, 0});
    for (const auto& l : controller_->layers) {
        LayerPlayback lp;
        lp.state = l.defaultStateIndex();
        layers_.push_back(lp);
    }
}

void Animator::OnEnable() {
    // The first enable binds unless a controller was already set; later ones rebind only if the
    // last disable asked for it.
    if (!initialised_ || needsRebind_) Rebind();
}

// The choice is read at the moment of disabling and acted on at the next enable, so changing the
// flag in between has no effect.
void Animator::OnDisable() { needsRebind_ = !keepAnimatorStateOnDisable; }

void Animator::LateUpdate() { Evaluate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void Animator::Warn(const std::string& key, const std::string& message) const {
    // The insert succeeds once per key. Callers put a letter before the key so that different
    // kinds of problem with the same name or hash do not silence each other.
    if (warned_.insert(key).second) Debug::LogWarning(message, this);
}

// ---------------------------------------------------------------- parameters

Animator::Param* Animator::Lookup(int hash, std::string_view name, PType type) {
    // The first parameter with this hash decides: if its type differs, the search ends with a
    // warning and null instead of going on to later entries.
    for (auto& p : params_)
        if (p.hash == hash) {
            if (p.type == type) return &p;
            Warn("k" + std::to_string(hash), "Animator: parameter '" + (name.empty() ? p.name : std::string(name)) +
                                                   "' is a " + TypeName(p.type) + ", not a " + TypeName(type));
            return nullptr;
        }
    std::string shown = name.empty() ? std::to_string(hash) : std::string(name);
    Warn("p" + std::to_string(hash), "Animator: parameter '" + shown + "' does not exist");
    return nullptr;
}

const Animator::Param* Animator::Lookup(int hash, std::string_view name, PType type) const {
    // The cast lets both overloads share one search. That search changes no parameter; it touches
    // only the mutable set of warnings, and the result is const again here.
    return const_cast<Animator*>(this)->Lookup(hash, name, type);
}

void Animator::SetBool(int hash, bool value) { SetBoolNamed(hash, {}, value); }
void Animator::SetBool(std::string_view name, bool value) { SetBoolNamed(StringToHash(name), name, value); }
// The hash does the finding and the name serves the warning text alone. It is empty when the
// caller had just a hash, and the stored name or the number is shown instead.
void Animator::SetBoolNamed(int hash, std::string_view name, bool value) {
    if (Param* p = Lookup(hash, name, PType::Bool)) p->b = value;
}
void Animator::SetInteger(int hash, int value) { SetIntegerNamed(hash, {}, value); }
void Animator::SetInteger(std::string_view name, int value) { SetIntegerNamed(StringToHash(name), name, value); }
void Animator::SetIntegerNamed(int hash, std::string_view name, int value) {
    if (Param* p = Lookup(hash, name, PType::Int)) p->i = value;
}
void Animator::SetFloat(int hash, float value) { SetFloatNamed(hash, {}, value, 0, 0); }
void Animator::SetFloat(std::string_view name, float value) { SetFloatNamed(StringToHash(name), name, value, 0, 0); }
void Animator::SetFloat(int hash, float value, float dampTime, float deltaTime) {
    SetFloatNamed(hash, {}, value, dampTime, deltaTime);
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatNamed(StringToHash(name), name, value, dampTime, deltaTime);
}
void Animator::SetFloatNamed(int hash, std::string_view name, float value, float dampTime, float deltaTime) {
    Param* p = Lookup(hash, name, PType::Float);
    if (!p) return;
    // Setting a value without damping also clears the velocity, so a later damped call does not
    // start with the speed of an earlier one.
    if (dampTime <= 0) {
        p->f = value;
        p->velocity = 0;
    } else {
        // Each call moves one step and keeps the velocity in the parameter, so the value
        // approaches its target only while the caller keeps calling, normally once a frame.
        p->f = Mathf::SmoothDamp(p->f, value, p->velocity, dampTime, deltaTime);
    }
}
void Animator::SetTrigger(int hash) { SetTriggerNamed(hash, {}, true); }
void Animator::SetTrigger(std::string_view name) { SetTriggerNamed(StringToHash(name), name, true); }
void Animator::ResetTrigger(int hash) { SetTriggerNamed(hash, {}, false); }
void Animator::ResetTrigger(std::string_view name) { SetTriggerNamed(StringToHash(name), name, false); }
// A trigger shares the bool slot. It stays set over any number of evaluations until a transition
// that tests it is taken, or until it is reset.
void Animator::SetTriggerNamed(int hash, std::string_view name, bool value) {
    if (Param* p = Lookup(hash, name, PType::Trigger)) p->b = value;
}

bool Animator::GetBool(int hash) const {
    const Param* p = Lookup(hash, {}, PType::Bool);
    // As in the other getters, a missing parameter or a wrong type reads as false or zero after
    // the warning.
    return p && p->b;
}
bool Animator::GetBool(std::string_view name) const {
    const Param* p = Lookup(StringToHash(name), name, PType::Bool);
    return p && p->b;
}
int Animator::GetInteger(int hash) const {
    const Param* p = Lookup(hash, {}, PType::Int);
    return p ? p->i : 0;
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = Lookup(StringToHash(name), name, PType::Int);
    return p ? p->i : 0;
}
float Animator::GetFloat(int hash) const {
    const Param* p = Lookup(hash, {}, PType::Float);
    return p ? p->f : 0;
}
float Animator::GetFloat(std::string_view name) const {
    const Param* p = Lookup(StringToHash(name), name, PType::Float);
    return p ? p->f : 0;
}

// ---------------------------------------------------------------- states

const AnimatorState* Animator::State(int layer, int index) const {
    // Returns null for any bad index. The value -1 in a layer's next field relies on this to mean
    // that no cross-fade is running.
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
    const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
    if (index < 0 || index >= static_cast<int>(states.size())) return nullptr;
    return &states[static_cast<size_t>(index)];
}

// The result is above zero in every case, so callers can divide by it.
double Animator::Length(const AnimatorState& s) {
    // A state without a clip lasts a second, so exit times still mean something.
    return s.motion && s.motion->length() > 0 ? s.motion->length() : 1.0;
}

float Animator::StateSpeed(const AnimatorState& s) const {
    // The multiplier stays 1 when no speed parameter is named or no float parameter matches, and
    // nothing is logged for that. A state speed of 2 with a parameter of 0.5 plays at 1.
    float m = 1;
    if (!s.speedParameter.empty())
        for (const auto& p : params_)
            if (p.name == s.speedParameter && p.type == PType::Float) m = p.f;
    return s.speed * m;
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    AnimatorStateInfo info;
    const AnimatorState* s = State(layer, state);
    if (!s) return info;
    const auto& l = controller_->layers[static_cast<size_t>(layer)];
    info.shortNameHash = StringToHash(s->name);
    info.fullPathHash = StringToHash(l.name + "." + s->name);
    info.tagHash = StringToHash(s->tag);
    info.length = s->motion ? s->motion->length() : 0;
    info.normalizedTime = static_cast<float>(time / Length(*s));
    info.speed = s->speed;
    // Divides the state's own speed out again to recover the parameter's factor: 1 / 2 gives 0.5.
    // With a state speed of 0 the product is 0 as well, so the divisor of 1 only prevents 0 / 0
    // and the multiplier reads 0.
    info.speedMultiplier = StateSpeed(*s) / (s->speed != 0 ? s->speed : 1);
    info.loop = s->motion && s->motion->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    // During a cross-fade this is still the outgoing state; the incoming one becomes current when
    // the fade completes.
    return Info(layer, layers_[static_cast<size_t>(layer)].state, layers_[static_cast<size_t>(layer)].time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const auto& lp = layers_[static_cast<size_t>(layer)];
    return lp.next < 0 ? AnimatorStateInfo{} : Info(layer, lp.next, lp.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

void Animator::PlayIndex(int layer, int state, float normalizedTime) {
    LayerPlayback& lp = layers_[static_cast<size_t>(layer)];
    const AnimatorState* s = State(layer, state);
    if (!s) return;
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        // With the keep-time value, a state that is already playing without a fade is left
        // untouched. If it is fading out, it restarts at 0 and the fade is dropped.
        if (lp.state == state && lp.next < 0) return;
        lp.time = 0;
    } else {
        // The normalised time becomes seconds: 0.5 in a 2 second clip starts at 1. NaN and
        // positive infinity start at 0.
        lp.time = std::isfinite(normalizedTime) ? normalizedTime * Length(*s) : 0;
    }
    lp.state = state;
    lp.next = -1;
    // Marks the start time itself as not yet covered, so an event placed exactly there is still
    // sent.
    lp.entered = true;
    // Makes the next evaluation hold this time instead of stepping past it, which is how the
    // requested pose gets shown.
    lp.jumped = true;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    PlayWhere(layer, normalizedTime, [&](const AnimatorControllerLayer& l) { return l.FindState(stateName); },
              std::string(stateName));
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    PlayWhere(layer, normalizedTime, [&](const AnimatorControllerLayer& l) { return l.FindState(stateNameHash); },
              std::to_string(stateNameHash));
}

void Animator::PlayWhere(int layer, float normalizedTime, const std::function<int(const AnimatorControllerLayer&)>& find,
                         const std::string& shown) {
    if (!controller_) {
        Warn("nocontroller", "Animator is not playing an AnimatorController");
        return;
    }
    bool found = false;
    for (int li = 0; li < layerCount(); ++li) {
        // A negative layer means every layer. An index past the end matches none and ends in the
        // warning below.
        if (layer >= 0 && li != layer) continue;
        int idx = find(controller_->layers[static_cast<size_t>(li)]);
        if (idx < 0) continue;
        PlayIndex(li, idx, normalizedTime);
        found = true;
    }
    if (!found) Warn("s" + shown, "Animator.Play: no state '" + shown + "'");
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer, float normalizedTime) {
    if (!controller_) return;
    bool found = false;
    for (int li = 0; li < layerCount(); ++li) {
        if (layer >= 0 && li != layer) continue;
        int idx = controller_->layers[static_cast<size_t>(li)].FindState(stateName);
        if (idx < 0) continue;
        found = true;
        // A fade of no length goes through the same path as Play, so the next evaluation shows the
        // requested time without advancing it.
        if (seconds <= 0) PlayIndex(li, idx, normalizedTime);
        else StartTransition(li, idx, seconds, normalizedTime);
    }
    if (!found) Warn("s" + std::string(stateName), "Animator.CrossFade: no state '" + std::string(stateName) + "'");
}

// ---------------------------------------------------------------- transitions

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // Every condition must hold, and an empty list counts as holding. That lets a transition with
    // just an exit time pass, and it is why callers check for empty lists themselves.
    for (const auto& c : t.conditions) {
        const Param* p = nullptr;
        int h = StringToHash(c.parameter);
        for (const auto& q : params_)
            if (q.hash == h) p = &q;
        if (!p) {
            Warn("c" + c.parameter, "Animator: a transition tests the missing parameter '" + c.parameter + "'");
            return false;
        }
        float v = p->type == PType::Float ? p->f : static_cast<float>(p->i);
        switch (c.mode) {
            case AnimatorConditionMode::If:
                if (!p->b) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (p->b) return false;
                break;
            case AnimatorConditionMode::Greater:
                // The comparison is strict, so a value equal to the threshold satisfies neither
                // Greater nor Less.
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(v < c.threshold)) return false;
                break;
            case AnimatorConditionMode::Equals:
                // Equality compares integers with the threshold rounded to the nearest one: 2.6
                // tests for 3.
                if (p->i != static_cast<int>(std::lround(c.threshold))) return false;
                break;
            case AnimatorConditionMode::NotEqual:
                if (p->i == static_cast<int>(std::lround(c.threshold))) return false;
                break;
        }
    }
    return true;
}

// Clears only the triggers this transition tests. Other triggers stay set for later transitions,
// and bools are not touched.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        int h = StringToHash(c.parameter);
        for (auto& p : params_)
            if (p.hash == h && p.type == PType::Trigger) p.b = false;
    }
}

bool Animator::ExitTimeReached(const AnimatorStateTransition& t, const AnimatorState& s, double prev, double now) const {
    double len = Length(s);
    double np = prev / len, nn = now / len;
    // For a looping clip, an exit time below 1 comes round in every loop. With length 2 and exit
    // time 0.75, going from 1.4 to 1.6 reaches 0.8 and passes. Going from 1.4 to 2.2 lands at 0.1
    // of the next loop, and the loop count catches the exit point that was stepped over.
    if (s.motion && s.motion->loop && t.exitTime < 1) {
        double frac = nn - std::floor(nn);
        return frac >= t.exitTime || std::floor(nn) > std::floor(np);
    }
    // Otherwise the exit time counts from the start of the state, so 2.5 on a looping clip waits
    // two and a half loops.
    return nn >= t.exitTime;
}

void Animator::StartTransition(int layer, int dest, double duration, float offset) {
    LayerPlayback& lp = layers_[static_cast<size_t>(layer)];
    const AnimatorState* s = State(layer, dest);
    if (!s) return;
    // The offset is a fraction of the destination's length: 0.25 of a 2 second clip starts at 0.5.
    double start = offset * Length(*s);
    if (duration <= 0) {
        lp.state = dest;
        lp.time = start;
        lp.entered = true;
        lp.next = -1;
        return;
    }
    // The current state stays in place and keeps playing as the outgoing side. If a fade was
    // already running, its target is replaced and the blend starts again from the current state.
    // The duration is above zero here, which the divisions by it in evaluation and posing depend
    // on.
    lp.next = dest;
    lp.nextTime = start;
    lp.nextEntered = true;
    lp.fadeElapsed = 0;
    lp.fadeDuration = duration;
}

// ---------------------------------------------------------------- evaluation

void Animator::CollectEvents(const AnimatorState& s, double from, double to, bool inclusive) {
    const AnimationClip* clip = s.motion.get();
    if (!clip || clip->events().empty() || to < from) return;
    double len = clip->length();
    // The range leaves out its start and includes its end, so an event at 0.5 fires in the step
    // from 0 to 0.5 and not again in the step from 0.5 to 1. The inclusive flag adds the start for
    // the first step of a state.
    auto in = [&](double t) { return (t > from || (inclusive && t == from)) && t <= to; };
    if (!clip->loop || len <= 0) {
        for (const auto& e : clip->events())
            if (in(e.time)) pendingEvents_.push_back(e);
        return;
    }
    // Visits each loop the step touches. With length 2, a step from 3.5 to 4.5 covers loops 1 and
    // 2; an event at 0.25 falls at 2.25 and 4.25, and the second one is sent.
    double first = std::floor(from / len), last = std::floor(to / len);
    // A huge step (a stall) would replay many loops; one pass per loop, at most a few.
    first = std::max(first, last - 8);
    for (double k = first; k <= last; ++k)
        for (const auto& e : clip->events())
            if (in(k * len + e.time)) pendingEvents_.push_back(e);
}

Transform* Animator::Bind(const std::string& path) {
    auto it = bindings_.find(path);
    // A cached entry counts only while its transform exists. A destroyed or never found target is
    // looked up again on each call, so an object that appears later under the same path is picked
    // up.
    if (it != bindings_.end())
        if (Transform* t = it->second.get()) return t;
    Transform* t = nullptr;
    if (path.empty()) t = transform();
    else if (GameObject* g = gameObject()->Find(path)) t = g->transform();
    bindings_[path] = Ref<Transform>(t);
    return t;
}

void Animator::Evaluate(float deltaTime) {
    // Reset before the early return, so a call that evaluates nothing reports no movement.
    deltaPosition_ = {};
    deltaRotation_ = Quaternion::identity();
    if (!controller_ || layers_.empty() || !gameObject()) return;
    double d = static_cast<double>(deltaTime) * speed;
    Vector3 rootDelta;
    float rootYaw = 0;

    for (int li = 0; li < layerCount(); ++li) {
        LayerPlayback& lp = layers_[static_cast<size_t>(li)];
        const AnimatorState* cur = State(li, lp.state);
        if (!cur) continue;
        // The jump is used up here: this evaluation poses the requested time, takes no step and
        // tests no transitions, and the next one runs normally.
        bool jump = lp.jumped;
        lp.jumped = false;
        double step = jump ? 0 : d * StateSpeed(*cur);
        double prev = lp.time;
        lp.time += step;
        // The entered flag survives a step of zero, so a paused state still sends its start event
        // once it moves. Backward playback sends no events.
        if (step > 0) {
            CollectEvents(*cur, prev, lp.time, lp.entered);
            lp.entered = false;
        }
        float curWeight = 1;
        const AnimatorState* nxt = State(li, lp.next);
        double nprev = lp.nextTime;
        if (nxt) {
            double nstep = jump ? 0 : d * StateSpeed(*nxt);
            lp.nextTime += nstep;
            if (nstep > 0) {
                CollectEvents(*nxt, nprev, lp.nextTime, lp.nextEntered);
                lp.nextEntered = false;
            }
            // The fade follows the animator's speed but not the speeds of the two states. The
            // absolute value lets it complete during backward playback too.
            lp.fadeElapsed += jump ? 0 : std::fabs(d);
            // With 0.1 of a 0.4 second fade elapsed, the outgoing state weighs 0.75.
            curWeight = 1 - static_cast<float>(std::clamp(lp.fadeElapsed / lp.fadeDuration, 0.0, 1.0));
        }
        // Root motion comes from the first layer alone. It is measured over the exact times just
        // stepped, and before a finished fade swaps the states below.
        if (li == 0) {
            auto motion = [&](const AnimatorState& s, double a, double b, float w) {
                if (!s.motion) return;
                if (const TransformCurve* c = s.motion->FindCurve("", TransformProperty::LocalPosition))
                    rootDelta += Vector3{CurveDelta(*s.motion, c->x, a, b), CurveDelta(*s.motion, c->y, a, b),
                                         CurveDelta(*s.motion, c->z, a, b)} * w;
                // Only the yaw curve contributes to root rotation.
                if (const TransformCurve* c = s.motion->FindCurve("", TransformProperty::LocalEulerAngles))
                    rootYaw += CurveDelta(*s.motion, c->y, a, b) * w;
            };
            motion(*cur, prev, lp.time, curWeight);
            if (nxt) motion(*nxt, nprev, lp.nextTime, 1 - curWeight);
        }

        // While a fade runs, no transition is tested, so only Play or CrossFade can interrupt it.
        // The new state's own transitions are first tested in the evaluation after the fade ends.
        if (nxt) {
            if (lp.fadeElapsed >= lp.fadeDuration) {
                lp.state = lp.next;
                lp.time = lp.nextTime;
                // Carried over so that the start event of the new state is neither lost nor sent
                // twice.
                lp.entered = lp.nextEntered;
                lp.next = -1;
            }
        } else if (!jump) {
            const auto& layer = controller_->layers[static_cast<size_t>(li)];
            const AnimatorStateTransition* taken = nullptr;
            // Transitions from any state come before the state's own, and the first match in list
            // order wins. Skipping the current state as a destination keeps a condition that stays
            // true from restarting it in every evaluation.
            for (const auto& t : layer.anyStateTransitions)
                if (!t.conditions.empty() && t.destination != cur->name && ConditionsHold(t)) {
                    taken = &t;
                    break;
                }
            if (!taken)
                for (const auto& t : cur->transitions) {
                    // Neither conditions nor an exit time: never taken.
                    if (!t.hasExitTime && t.conditions.empty()) continue;
                    // Exit time and conditions must both pass. The exit time is tested against the
                    // step just taken, so the layer's time must be advanced first.
                    if (t.hasExitTime && !ExitTimeReached(t, *cur, prev, lp.time)) continue;
                    if (!ConditionsHold(t)) continue;
                    taken = &t;
                    break;
                }
            if (taken) {
                int dest = layer.FindState(taken->destination);
                if (dest < 0) {
                    Warn("d" + taken->destination, "Animator: a transition leads to the missing state '" +
                                                       taken->destination + "'");
                } else {
                    // Triggers are consumed only after the destination is found, so a transition
                    // to a missing state leaves them set.
                    ConsumeTriggers(*taken);
                    // A transition with no duration switches at once, and the pose written below
                    // already shows the new state.
                    StartTransition(li, dest, taken->duration, taken->offset);
                }
            }
        }
    }

    ApplyPose();

    // Turns the movement from the object's own axes into world space. Both deltas are stored
    // before the receivers are called, as those may read them.
    deltaPosition_ = transform()->rotation() * rootDelta;
    deltaRotation_ = Quaternion::Euler(0, rootYaw, 0);
    if (applyRootMotion) {
        auto receivers = gameObject()->GetComponents<AnimatorMoveReceiver>();
        if (!receivers.empty()) {
            // Any receiver takes over completely; the animator then moves nothing itself.
            for (auto* r : receivers) r->OnAnimatorMove();
        } else {
            Transform* t = transform();
            t->SetPosition(t->position() + deltaPosition_);
            t->SetRotation(t->rotation() * deltaRotation_);
        }
    }

    // Receivers may play states, change parameters or destroy things; they run last.
    if (!pendingEvents_.empty()) {
        // The list is moved out first, so a receiver that evaluates this animator again fills a
        // fresh list and not the one being walked.
        auto events = std::move(pendingEvents_);
        pendingEvents_.clear();
        Ref<GameObject> self(gameObject());
        for (const auto& e : events) {
            // Checked before each event, as an earlier receiver may have destroyed the object. The
            // loop uses only the local list and handle, and it fetches the receivers anew for each
            // event.
            if (!self) break;
            for (auto* r : self->GetComponents<AnimationEventReceiver>()) r->OnAnimationEvent(e);
        }
    }
}

void Animator::ApplyPose() {
    // Layers are written in order with no layer weight, so where two drive the same property the
    // later one wins.
    for (int li = 0; li < layerCount(); ++li) {
        const LayerPlayback& lp = layers_[static_cast<size_t>(li)];
        const AnimatorState* cur = State(li, lp.state);
        if (!cur) continue;
        const AnimatorState* nxt = State(li, lp.next);
        // This is the weight of the incoming state, the reverse of the outgoing weight used for
        // root motion.
        float w = nxt ? static_cast<float>(std::clamp(lp.fadeElapsed / lp.fadeDuration, 0.0, 1.0)) : 0;
        const AnimationClip* a = cur->motion.get();
        const AnimationClip* b = nxt ? nxt->motion.get() : nullptr;
        float ta = a ? static_cast<float>(SampleTime(*a, lp.time)) : 0;
        float tb = b ? static_cast<float>(SampleTime(*b, lp.nextTime)) : 0;

        auto apply = [&](const std::string& path, TransformProperty prop) {
            // With root motion the root's own curves move the object as deltas instead.
            if (applyRootMotion && path.empty() && prop != TransformProperty::LocalScale) return;
            Transform* t = Bind(path);
            if (!t) return;
            // Stands in for a side that has no curve for this property, so a fade blends between
            // the animated value and the one the transform holds now.
            Vector3 now = Current(*t, prop);
            const TransformCurve* ca = a ? a->FindCurve(path, prop) : nullptr;
            Vector3 va = ca ? AnimationClip::Sample(*ca, ta, now) : now;
            if (!nxt) {
                if (prop == TransformProperty::LocalPosition) t->SetLocalPosition(va);
                else if (prop == TransformProperty::LocalEulerAngles) t->SetLocalEulerAngles(va);
                else t->SetLocalScale(va);
                return;
            }
            const TransformCurve* cb = b ? b->FindCurve(path, prop) : nullptr;
            Vector3 vb = cb ? AnimationClip::Sample(*cb, tb, now) : now;
            // Rotations blend as quaternions to take the short way round: from 350 to 10 degrees
            // passes through 0, where blending the angles would sweep back through 180.
            if (prop == TransformProperty::LocalEulerAngles)
                t->SetLocalRotation(Quaternion::Slerp(Quaternion::Euler(va), Quaternion::Euler(vb), w));
            else if (prop == TransformProperty::LocalPosition)
                t->SetLocalPosition(va + (vb - va) * w);
            else
                t->SetLocalScale(va + (vb - va) * w);
        };
        if (a)
            for (const auto& c : a->transformCurves()) apply(c.path, c.property);
        // The first pass already blended the properties both clips share, so this one adds just
        // those that the incoming clip alone drives.
        if (b)
            for (const auto& c : b->transformCurves())
                if (!a || !a->FindCurve(c.path, c.property)) apply(c.path, c.property);

        // Sprites cannot blend: a cross-fade shows the state that weighs more.
        auto flip = [&](const AnimationClip* clip, float time, const AnimationClip* other) {
            if (!clip) return;
            for (const auto& track : clip->spriteTracks()) {
                // A path that both clips animate belongs to the side passed without a rival. The
                // other side still supplies the paths it alone has.
                if (other && other->FindSpriteTrack(track.path)) continue;
                Transform* t = Bind(track.path);
                const std::shared_ptr<Sprite>* s = track.At(time);
                if (!t || !s) continue;
                if (auto* r = t->gameObject()->GetComponent<SpriteRenderer>()) {
                    // Compares the pointers first, so a sprite that has not changed is not set
                    // again every frame.
                    if (r->sharedSprite() != *s) r->SetSprite(*s);
                } else if (auto* img = t->gameObject()->GetComponent<Image>()) {
                    if (img->sharedSprite() != *s) img->SetSprite(*s);
                }
            }
        };
        // At an exact half the incoming state already wins the shared paths.
        if (nxt && w >= 0.5f) {
            flip(b, tb, nullptr);
            flip(a, ta, b);
        } else {
            flip(a, ta, nullptr);
            flip(b, tb, a);
        }
    }
}

}  // namespace platform
