#pragma once

#include <cstdint>

namespace platform {

// Frame time of the running runtime. deltaTime is scaled by timeScale.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();          // scaled seconds since start
    static double unscaledTime();  // unscaled seconds since start
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static uint64_t frameCount();
    // Seconds of wall-clock time since the runtime started (not the frame clock).
    static double realtimeSinceStartup();
};

}  // namespace platform
