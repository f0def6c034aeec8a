#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Color.h"

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// Easing curve of Hermite segments between keys. Outside the keys it holds the
// end values. The default curve is the two keys (0,0) and (1,1) with flat
// tangents, that is 3t^2 - 2t^3.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(const AnimationCurve&) = default;
    AnimationCurve& operator=(const AnimationCurve&) = default;
    // The moved-from curve is left as the default curve, never without keys it points at.
    AnimationCurve(AnimationCurve&& o) noexcept;
    AnimationCurve& operator=(AnimationCurve&& o) noexcept;

    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    float Evaluate(float t) const {
        // Most curves have two keys: no search, and inline in the many modules
        // that evaluate one per animated property each frame.
        if (count_ == 2) return Segment(keys_[0], keys_[1], t);
        return EvaluateKeys(t);
    }

    std::span<const Keyframe> keys() const { return {keys_, count_}; }
    int length() const { return static_cast<int>(count_); }
    // Inserts keeping the keys sorted by time; returns its index.
    int AddKey(Keyframe k);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

private:
    // Between keys a and b (a before b): their end values outside, else the Hermite segment.
    static float Segment(const Keyframe& a, const Keyframe& b, float t) {
        if (t <= a.time) return a.value;
        if (t >= b.time) return b.value;
        return Hermite(a, b, t);
    }
    static float Hermite(const Keyframe& a, const Keyframe& b, float t) {
        float dt = b.time - a.time;
        if (dt <= 0) return b.value;
        float s = (t - a.time) / dt;
        float s2 = s * s, s3 = s2 * s;
        float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }
    float EvaluateKeys(float t) const;
    void Assign(std::vector<Keyframe> sorted);

    static constexpr Keyframe kDefaultKeys[2] = {{0, 0, 0, 0}, {1, 1, 0, 0}};

    // Keys are never changed in place: copies share them, and every default
    // curve reads the one table above, so the many animated properties that
    // use the same curve keep a single set of keys in cache.
    const Keyframe* keys_ = kDefaultKeys;
    uint32_t count_ = 2;
    std::shared_ptr<const Keyframe[]> owned_;
};

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

// Colour and alpha keys over 0..1, blended linearly; the parameter is clamped.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
        SetKeys(std::move(colors), std::move(alphas));
    }
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    Color Evaluate(float t) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }

private:
    std::vector<GradientColorKey> colors_{{Color::white(), 0}, {Color::white(), 1}};
    std::vector<GradientAlphaKey> alphas_{{1, 0}, {1, 1}};
};

}  // namespace platform
