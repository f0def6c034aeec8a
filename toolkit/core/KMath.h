/*
 * Offers stateless formulas for stepping indexes, geometry, random picks and curves. The random
 * helpers draw from platform::Random, so equal arguments can give different results.
 */
#pragma once

#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Vector.h"

namespace Kest {

// Small formulas shared by the toolkit.
struct KMath {
    // Steps past the end restart at 0 and lose the overshoot: 4 + 3 with a length of 5 gives 0,
    // not 2. Negative results are returned as they are.
    static int GetNextLooped(int val, int lengh, int incrementValue) {
        int next = val + incrementValue;
        return next < lengh ? next : 0;
    }
    static platform::Vector3 GetClosestPointOnEdge(platform::Vector3 point, platform::Vector3 _v1,
                                                   platform::Vector3 _v2) {
        platform::Vector3 edge = _v2 - _v1;
        float len2 = edge.sqrMagnitude();
        if (len2 <= 0) return _v1;
        // Clamping keeps the result between the two ends: a point beyond _v2 gives _v2.
        float t = platform::Mathf::Clamp01(platform::Vector3::Dot(point - _v1, edge) / len2);
        return _v1 + edge * t;
    }
    // Upper bound exclusive.
    static int Random(platform::Vector2Int range) { return platform::Random::Range(range.x, range.y); }
    static float Random(platform::Vector2 range) { return platform::Random::Range(range.x, range.y); }
    static float Lerp(platform::Vector2 range, float t) {
        return range.x + (range.y - range.x) * platform::Mathf::Clamp01(t);
    }
    // `probability` holds rising cumulative thresholds.
    static int GetWeightedRandom(const std::vector<float>& probability) {
        // Each entry's chance is its gap to the previous threshold: with 0.2, 0.5 and 1, a draw of
        // 0.3 picks index 1. An empty list, or a draw no threshold exceeds, gives 0.
        float r = platform::Random::value();
        for (size_t i = 0; i < probability.size(); ++i)
            if (r < probability[i]) return static_cast<int>(i);
        return 0;
    }
    static float Parabola(float x, float a, float b, float c, float d, float t) {
        return a * std::pow(x + t, d) + b * x + c;
    }
    static float Exponential(float x, float a, float b, float c, float d) { return a * std::pow(b, x + d) + c; }
    static bool DidThisHappened(float probability) { return platform::Random::value() < probability; }
    // Skips the square root, so compare it with a squared range: an offset of (3, 4, 0) gives 25.
    static float SqrDistance(platform::Vector3 a, platform::Vector3 b) { return (a - b).sqrMagnitude(); }
};

}  // namespace Kest
