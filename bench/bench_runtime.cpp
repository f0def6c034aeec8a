// Per-frame cost of the runtime's component and frame-task loops, next to a
// plain loop of virtual calls over the same number of objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/FrameTask.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

using namespace platform;

namespace {

int g_sink = 0;

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain : PlainBase {
    int n = 0;
    void Update() override { g_sink += ++n; }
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

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(std::make_unique<Plain>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComponentUpdates(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("T")->AddComponent<Ticker>();
    rt.Step();
    for (auto _ : state) rt.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameTasks(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("H")->AddComponent<Host>()->StartCoroutine(Forever(&counter));
    rt.Step();
    for (auto _ : state) rt.Step();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ComponentUpdates)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameTasks)->Arg(1000)->Arg(10000);

}  // namespace
