#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "toolkit/animation/ReferenceReport.h"

namespace module_targets {
enum class ApplyResult;
}

// A property module turns a toggle's progress into one property of one or more
// targets: the curve shapes progress, and the value is interpolated, without
// clamping, from the off value (progress 0) to the on value (progress 1).
// Modules are plain values owned by their toggle.
class T_Module {
public:
    T_Module() = default;
    virtual ~T_Module() = default;
    T_Module(const T_Module&) = default;
    T_Module& operator=(const T_Module&) = default;

    // The curve and its last factor first: with the vtable pointer they are
    // what every step reads and writes.
    platform::AnimationCurve curve;

protected:
    float CurveValue = 0;

public:
    // Honoured only by the modules that say so; the others always apply.
    bool enabled = true;
    std::string lastName;

    virtual float GetCurveProgress(float progress) { return curve.Evaluate(progress); }
    virtual void onAwake() {}
    virtual void Execute(float /*progress*/) {}
    virtual bool Link(platform::Component* host);
    virtual void HardLink(platform::Component* /*host*/) {}
    virtual void SetOff() {}
    virtual void SetOn() {}
    virtual void SetOff(int /*arrayID*/) {}
    virtual void SetOn(int /*arrayID*/) {}

    // The component whose modules these are; names it in error messages.
    void SetOwner(platform::Component* owner) { report_.SetOwner(owner); }
    platform::Component* owner() const { return report_.owner(); }
    // Kind name for messages ("TM_TR_Move").
    virtual std::string ModuleName() const;

protected:
    // Stores and returns the curve factor of this step.
    float Factor(float progress) {
        CurveValue = GetCurveProgress(progress);
        return CurveValue;
    }
    // A module with a missing target cannot apply; said once, then skipped quietly.
    void ReportMissingTarget() const { report_.Once(ModuleName(), "has no target"); }
    void ReportArrayMismatch() const {
        report_.Once(ModuleName(), "has value arrays of another length than its targets");
    }
    void Report(module_targets::ApplyResult result) const;

private:
    ReferenceReport report_;
};

// ---- value records of the colour modules

class ColorChangeVar : public T_Module {
public:
    platform::Color colorChangeOff;
    platform::Color colorChangeOn;
};
class ColorChangeRVar : public T_Module {
public:
    std::vector<platform::Color> colorChangeOff;
    std::vector<platform::Color> colorChangeOn;
};
class ColorChangeGradientVar : public T_Module {
public:
    platform::Gradient gradient;
};
class ColorChangeGradientRVar : public T_Module {
public:
    std::vector<platform::Gradient> gradient;
};
class FadeVar : public T_Module {
public:
    float fadeOff = 0;
    float fadeOn = 0;
    platform::Color tempColor;
};
class FadeRVar : public T_Module {
public:
    std::vector<float> fadeOff;
    std::vector<float> fadeOn;
    platform::Color tempColor;
};

// ---- target search shared by the modules

namespace module_targets {

// The component of kind T on the host object only.
template <class T> T* Self(platform::Component* host) { return host ? host->gameObject()->GetComponent<T>() : nullptr; }
// The first on the host or its active descendants, host first.
template <class T> T* First(platform::Component* host) {
    return host ? host->gameObject()->GetComponentInChildren<T>() : nullptr;
}
// Every one on the host and its active descendants, host first, depth-first.
template <class T> std::vector<platform::Ref<T>> All(platform::Component* host) {
    std::vector<platform::Ref<T>> out;
    if (!host) return out;
    for (T* t : host->gameObject()->GetComponentsInChildren<T>()) out.emplace_back(t);
    return out;
}

// Fills targets (when empty, or always for a hard link) and gives the value
// arrays one default element per target.
template <class T, class... Arrays>
bool LinkAll(platform::Component* host, std::vector<platform::Ref<T>>& targets, bool hard, Arrays&... arrays) {
    if (hard || targets.empty()) {
        targets = All<T>(host);
        (arrays.assign(targets.size(), typename Arrays::value_type{}), ...);
    }
    return !targets.empty();
}

inline bool ValidIndex(int id, size_t size) { return id >= 0 && static_cast<size_t>(id) < size; }

enum class ApplyResult { Done, MissingTarget, ArrayMismatch };

// Calls apply(target, i) for every live target of a multi-target module whose
// value arrays have one element per target (sizes given).
template <class T, class F>
ApplyResult ApplyEach(const std::vector<platform::Ref<T>>& targets, std::initializer_list<size_t> valueSizes, F&& apply) {
    for (size_t n : valueSizes)
        if (n != targets.size()) return ApplyResult::ArrayMismatch;
    ApplyResult result = ApplyResult::Done;
    for (size_t i = 0; i < targets.size(); ++i) {
        T* t = targets[i].get();
        if (!t) {
            result = ApplyResult::MissingTarget;
            continue;
        }
        apply(*t, i);
    }
    return result;
}

// Records a value of every target into its element of `values`.
template <class T, class V, class F>
void RecordEach(const std::vector<platform::Ref<T>>& targets, std::vector<V>& values, F&& read) {
    values.resize(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        if (T* t = targets[i].get()) values[i] = read(*t);
}
template <class T, class V, class F>
void RecordOne(const std::vector<platform::Ref<T>>& targets, std::vector<V>& values, int id, F&& read) {
    if (!ValidIndex(id, targets.size())) return;
    if (values.size() < targets.size()) values.resize(targets.size());
    if (T* t = targets[static_cast<size_t>(id)].get()) values[static_cast<size_t>(id)] = read(*t);
}

}  // namespace module_targets
