/*
 * Stateless scalar maths on floats: clamping and interpolation, wrapping of lengths and degrees,
 * bounded steps towards a target, and a damped spring. The angle helpers build on one another:
 * Repeat wraps a value, DeltaAngle turns the wrapped difference into a signed one, and LerpAngle
 * and MoveTowardsAngle add that difference to the current angle. Their results are therefore not
 * wrapped back into one turn. Nothing is stored here; the spring's velocity lives with the caller.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Scalar helpers. Lerp and InverseLerp clamp their parameter; the animation
// toolkit's end values depend on that being exact.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = std::numeric_limits<float>::epsilon();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v) {
        // Equal ends would divide by zero, so such a range reads as its start.
        if (a == b) return 0.0f;
        return Clamp01((v - a) / (b - a));
    }

    static float Repeat(float t, float length) {
        // floor rounds down, so negative input wraps upwards: Repeat(-30, 360) is -30 + 360 = 330.
        // The clamp catches rounding that would land just outside the range.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        // With length 3, t = 4 lies past the turning point and gives 3 - |4 - 3| = 2.
        return length - std::fabs(t - length);
    }
    // Shortest signed difference between two angles in degrees, in [-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        // From 10 to 350 the wrapped difference is 340, which becomes -20; from 350 to 10 it is 20
        // already.
        if (d > 180.0f) d -= 360.0f;
        return d;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowards(float current, float target, float maxDelta) {
        // Returning the target itself prevents overshoot and lets callers compare for arrival.
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float d = DeltaAngle(current, target);
        // Returns the target as given, which may be whole turns away from current + d.
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static bool Approximately(float a, float b) {
        // The tolerance grows with the larger magnitude; the fixed floor keeps comparisons near
        // zero from demanding equality.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The slope is zero at both ends; t = 0.25 becomes 0.1875 - 0.03125 = 0.15625.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // Critically damped spring towards target (time constant smoothTime).
    // velocity is carried by the caller between frames.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
    }
    // The same, taking the shorter way about the circle (degrees).
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
        return SmoothDampAngle(current, target, velocity, smoothTime, Infinity, deltaTime);
    }
};

}  // namespace platform
