#pragma once

#include <functional>
#include <string>

// The recorder's two clocks: a monotonic one for lengths and timers (a change of
// the wall clock never makes a timer jump), and the local wall clock for the
// stamps people read. Tests put their own in place.
struct KAnalyticsClock {
    // Seconds on a monotonic clock.
    static double Monotonic();
    // Local time now as "yyyy-MM-dd HH:mm:ss".
    static std::string Stamp();

    static void SetForTests(std::function<double()> monotonic, std::function<std::string()> stamp);
    static void Reset();
};
