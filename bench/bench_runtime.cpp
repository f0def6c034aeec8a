// Per-frame cost of the runtime's component and frame-task loops, next to a
// plain loop of virtual calls over the same number of objects. The plain loop
// makes a real indirect call per object: two kinds behind the base, pointers
// the compiler cannot see through, so nothing is devirtualised or inlined.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

int g_sink = 0;
std::map<int64_t, double> g_plainNs;  // per object count

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain : PlainBase {
    int n = 0;
    void Update() override { g_sink += ++n; }
};
struct PlainOther : PlainBase {
    int n = 0;
    void Update() override { g_sink -= ++n; }
};

class Ticker : public Component {
public:
    int n = 0;

protected:
    void Update() override { g_sink += ++n; }
};

class Host : public Component {};

FrameTask Forever(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

void Ratio(benchmark::State& state, double ns) {
    auto it = g_plainNs.find(state.range(0));
    if (it != g_plainNs.end() && it->second > 0) state.counters["ratio_to_plain_virtual"] = ns / it->second;
}

void BM_Baseline_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2) objects.push_back(std::make_unique<PlainOther>());
        else objects.push_back(std::make_unique<Plain>());
    }
    auto start = Clock::now();
    for (auto _ : state) {
        for (auto& o : objects) {
            PlainBase* p = o.get();
            benchmark::DoNotOptimize(p);  // the kind is unknown here: an indirect call
            p->Update();
        }
        benchmark::DoNotOptimize(g_sink);
    }
    g_plainNs[state.range(0)] = NsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComponentUpdates(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("T")->AddComponent<Ticker>();
    rt.Step();
    auto start = Clock::now();
    for (auto _ : state) rt.Step();
    Ratio(state, NsPerIteration(start, state));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameTasks(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("H")->AddComponent<Host>()->StartCoroutine(Forever(&counter));
    rt.Step();
    auto start = Clock::now();
    for (auto _ : state) rt.Step();
    Ratio(state, NsPerIteration(start, state));
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baselines first: each ratio uses the baseline of the same object count.
BENCHMARK(BM_Baseline_PlainVirtualLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ComponentUpdates)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameTasks)->Arg(1000)->Arg(10000);

}  // namespace
