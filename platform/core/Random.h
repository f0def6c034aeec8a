#pragma once

#include <cstdint>

#include "platform/core/Vector.h"

namespace platform {

// One process-wide uniform source; seedable so headless runs repeat.
struct Random {
    static void InitState(uint32_t seed);
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max] inclusive.
    static float Range(float min, float max);
    // Float in [0, 1] inclusive.
    static float value();
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
};

}  // namespace platform
