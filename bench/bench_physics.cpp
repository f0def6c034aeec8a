// Trigger checks of the physics step for a trail of pins: 1,000 pins against 10,
// and the 1,000 against a plain sort-and-sweep as one would write it by hand
// (every box computed once a frame, sorted by its left edge, swept, and the
// overlapping pairs compared with the last frame's for enters and exits).
// Reports ratio_per_pin_1000_to_10 (cost per pin; near 1 when the work grows
// with the pins near each other, 100 when it grows with every pair) and
// ratio_to_sort_and_sweep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/world/Collider2D.h"
#include "platform/scene/world/Physics.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
double g_tenNsPerPin = 0;
double g_sweepNs = 0;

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

void BM_PlainSortAndSweepOfAThousandBoxes(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    Trail trail(1000);
    std::vector<Collider2D*> all(trail.pins.begin(), trail.pins.end());
    all.push_back(trail.finger);
    struct Box {
        float minX, minY, maxX, maxY;
        int id;
    };
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> pairs, last;
    int64_t changes = 0;
    uint64_t frame = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        trail.Move(frame++);
        boxes.clear();
        for (size_t i = 0; i < all.size(); ++i) {
            Bounds b = all[i]->bounds();
            boxes.push_back({b.min().x, b.min().y, b.max().x, b.max().y, static_cast<int>(i)});
        }
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.minX < b.minX; });
        pairs.clear();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && boxes[j].minX <= boxes[i].maxX; ++j)
                if (boxes[i].minY <= boxes[j].maxY && boxes[j].minY <= boxes[i].maxY)
                    pairs.emplace_back(std::min(boxes[i].id, boxes[j].id), std::max(boxes[i].id, boxes[j].id));
        // Enters and exits: the pairs that differ from the last frame's.
        std::sort(pairs.begin(), pairs.end());
        std::vector<std::pair<int, int>> changed;
        std::set_symmetric_difference(pairs.begin(), pairs.end(), last.begin(), last.end(), std::back_inserter(changed));
        changes += static_cast<int64_t>(changed.size());
        std::swap(pairs, last);
        benchmark::DoNotOptimize(changes);
    }
    g_sweepNs = NsPerPin(start, state, 1);  // the whole frame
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
    if (g_sweepNs > 0) state.counters["ratio_to_sort_and_sweep"] = perPin * 1000 / g_sweepNs;
}

}  // namespace

BENCHMARK(BM_TriggerStepTenPins);
BENCHMARK(BM_PlainSortAndSweepOfAThousandBoxes);
BENCHMARK(BM_TriggerStepThousandPins);
