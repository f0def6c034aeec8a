#pragma once

#include <span>
#include <vector>

#include "platform/Color.h"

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
    AnimationCurve() : few_{{0, 0, 0, 0}, {1, 1, 0, 0}}, count_(2) {}
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    float Evaluate(float t) const;

    std::span<const Keyframe> keys() const {
        return many_.empty() ? std::span<const Keyframe>(few_, count_) : std::span<const Keyframe>(many_);
    }
    int length() const { return static_cast<int>(keys().size()); }
    // Inserts keeping the keys sorted by time; returns its index.
    int AddKey(Keyframe k);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

private:
    void Assign(std::vector<Keyframe> sorted);

    // Most curves have two keys: kept inside the curve, so evaluating one of many
    // animated properties reads no other memory. More keys live in many_.
    Keyframe few_[2];
    uint32_t count_ = 0;
    std::vector<Keyframe> many_;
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
