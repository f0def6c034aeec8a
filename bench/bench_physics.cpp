// Trigger checks of the physics step for a trail of pins: 1,000 pins against 10,
// and the 1,000 against a plain loop over every pair of their boxes (what the step
// did before its broad phase). Reports ratio_per_pin_1000_to_10 (cost per pin;
// near 1 when the work grows with the pins near each other, 100 when it grows
// with every pair) and ratio_to_all_pairs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/world/Collider2D.h"
#include "platform/world/Physics.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
double g_tenNsPerPin = 0;
double g_allPairsNs = 0;

// Pins along the strip, a trigger each, and a finger's trigger passing over them.
struct Trail {
    std::vector<BoxCollider2D*> pins;
    CircleCollider2D* finger = nullptr;
    explicit Trail(int n) {
        for (int i = 0; i < n; ++i) {
            auto* pin = GameObject::Create("Pin")->AddComponent<BoxCollider2D>();
            pin->isTrigger = true;
            pin->size = {0.6f, 0.6f};
            pin->transform()->SetPosition({static_cast<float>(i), static_cast<float>(i % 3) * 0.5f, 0});
            pins.push_back(pin);
        }
        finger = GameObject::Create("Finger")->AddComponent<CircleCollider2D>();
        finger->isTrigger = true;
    }
    void Move(uint64_t frame) {
        finger->transform()->SetPosition({static_cast<float>(frame % pins.size()), 0.5f, 0});
    }
};

double NsPerPin(Clock::time_point start, const benchmark::State& state, int pins) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(state.iterations()) /
           pins;
}

void BM_TriggerStepTenPins(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    rt.AddSubsystem(std::make_unique<PhysicsSystem>());
    Trail trail(10);
    rt.Step();
    uint64_t frame = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        trail.Move(frame++);
        rt.Step();
    }
    g_tenNsPerPin = NsPerPin(start, state, 10);
}

void BM_AllPairsOfAThousandBoxes(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    Trail trail(1000);
    std::vector<Collider2D*> all(trail.pins.begin(), trail.pins.end());
    all.push_back(trail.finger);
    int64_t overlaps = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Bounds a = all[i]->bounds(), b = all[j]->bounds();
                overlaps += !(a.max().x < b.min().x || b.max().x < a.min().x || a.max().y < b.min().y || b.max().y < a.min().y);
            }
        benchmark::DoNotOptimize(overlaps);
    }
    g_allPairsNs = NsPerPin(start, state, 1);  // the whole loop
}

void BM_TriggerStepThousandPins(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    rt.AddSubsystem(std::make_unique<PhysicsSystem>());
    Trail trail(1000);
    rt.Step();
    uint64_t frame = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        trail.Move(frame++);
        rt.Step();
    }
    double perPin = NsPerPin(start, state, 1000);
    if (g_tenNsPerPin > 0) state.counters["ratio_per_pin_1000_to_10"] = perPin / g_tenNsPerPin;
    if (g_allPairsNs > 0) state.counters["ratio_to_all_pairs"] = perPin * 1000 / g_allPairsNs;
}

}  // namespace

BENCHMARK(BM_TriggerStepTenPins);
BENCHMARK(BM_AllPairsOfAThousandBoxes);
BENCHMARK(BM_TriggerStepThousandPins);
