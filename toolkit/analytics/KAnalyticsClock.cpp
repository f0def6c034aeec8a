/*
 * Supplies monotonic seconds and a readable local time string, each replaceable by a function held
 * in file-level state. Both readers try their override first, so an empty std::function means the
 * real clock.
 */
#include "toolkit/analytics/KAnalyticsClock.h"

#include <chrono>
#include <ctime>

namespace {
std::function<double()> g_monotonic;
std::function<std::string()> g_stamp;
}  // namespace

double KAnalyticsClock::Monotonic() {
    if (g_monotonic) return g_monotonic();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string KAnalyticsClock::Stamp() {
    if (g_stamp) return g_stamp();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The format yields 19 characters and a terminator, so 32 bytes hold it.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void KAnalyticsClock::SetForTests(std::function<double()> monotonic, std::function<std::string()> stamp) {
    g_monotonic = std::move(monotonic);
    g_stamp = std::move(stamp);
}

void KAnalyticsClock::Reset() {
    g_monotonic = nullptr;
    g_stamp = nullptr;
}
