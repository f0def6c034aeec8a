// A thousand panels in transition at once, each toggle driving four modules
// (rectangle move, scale, image colour, canvas-group alpha), next to a
// hand-written loop doing the same curve evaluations, interpolations and
// property writes. Reports the cost ratio and the heap allocations per frame;
// a running transition must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"

// ---- every heap allocation of this program is counted

namespace {
std::atomic<long long> g_allocations{0};
}

// free() on what malloc() gave: the compiler cannot see that pairing through new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace platform;

namespace {

constexpr int kPanels = 1000;
constexpr float kCycle = 1.0f;
using Clock = std::chrono::steady_clock;

double g_handWrittenNs = 0;

double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

GameObject* MakePanel(int i) {
    GameObject* g = GameObject::Create("Panel" + std::to_string(i));
    g->AddComponent<RectTransform>();
    g->AddComponent<Image>();
    g->AddComponent<CanvasGroup>();
    return g;
}

// What a toggle with those four modules does per frame, written out by hand.
struct HandPanel {
    RectTransform* rect;
    Image* image;
    CanvasGroup* group;
    float elapsed = 0;
    // Each panel's own length, as each toggle has its `time`: the division by it
    // is real work the compiler must not fold away.
    float cycle = kCycle;
};

void BM_Baseline_HandWrittenLoop(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    rt.UseFixedClock(1.0 / 60.0);
    AnimationCurve curve;  // the modules' default ease-in-out
    // Its keys come from data in real code: the compiler must not fold them into
    // the loop or merge the four evaluations of one frame into one.
    benchmark::DoNotOptimize(curve);
    const Vector2 moveOff{0, -400}, moveOn{0, 0};
    const Vector3 scaleOff{0.8f, 0.8f, 1}, scaleOn{1, 1, 1};
    const Color colorOff{1, 1, 1, 1}, colorOn{0.9f, 0.8f, 0.6f, 1};
    std::vector<HandPanel> panels;
    for (int i = 0; i < kPanels; ++i) {
        GameObject* g = MakePanel(i);
        panels.push_back({static_cast<RectTransform*>(g->transform()), g->GetComponent<Image>(),
                          g->GetComponent<CanvasGroup>(), kCycle * static_cast<float>(i) / kPanels, kCycle});
    }
    const float dt = 1.0f / 60.0f;
    long long allocations = g_allocations.load();
    auto start = Clock::now();
    for (auto _ : state) {
        for (HandPanel& p : panels) {
            p.elapsed += dt;
            if (p.elapsed >= p.cycle) p.elapsed = 0;
            float progress = p.elapsed / p.cycle;
            float c = curve.Evaluate(progress);
            p.rect->SetAnchoredPosition(Vector2::LerpUnclamped(moveOff, moveOn, c));
            c = curve.Evaluate(progress);
            p.rect->SetLocalScale(Vector3::LerpUnclamped(scaleOff, scaleOn, c));
            c = curve.Evaluate(progress);
            p.image->SetColor(Color::LerpUnclamped(colorOff, colorOn, c));
            c = curve.Evaluate(progress);
            p.group->SetAlpha(0 + (1 - 0) * c);
        }
        benchmark::ClobberMemory();
    }
    g_handWrittenNs = NsPerIteration(start, state);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kPanels);
}
BENCHMARK(BM_Baseline_HandWrittenLoop)->Unit(benchmark::kMicrosecond);

// The same panels as toggles in endless loops, stepped as the runtime's frames.
void BM_TogglesInTransition(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    rt.UseFixedClock(1.0 / 60.0);
    rt.Step();
    std::vector<KToggle*> toggles;
    for (int i = 0; i < kPanels; ++i) {
        GameObject* g = MakePanel(i);
        KToggle* t = g->AddComponent<KToggle>();
        t->time = kCycle;
        auto move = std::make_unique<TM_RcT_Move>();
        move->moveOff = {0, -400, 0};
        t->AddModule(std::move(move));
        auto scale = std::make_unique<TM_TR_Scale>();
        scale->scaleOff = {0.8f, 0.8f, 1};
        scale->scaleOn = {1, 1, 1};
        t->AddModule(std::move(scale));
        auto colour = std::make_unique<TM_Img_ColorChangeRGBA>();
        colour->colorChangeOff = Color::white();
        colour->colorChangeOn = {0.9f, 0.8f, 0.6f, 1};
        t->AddModule(std::move(colour));
        auto alpha = std::make_unique<TM_UI_CanvasGroup>();
        alpha->canvasGroupOn = 1;
        t->AddModule(std::move(alpha));
        t->Link();
        toggles.push_back(t);
    }
    // Staggered starts, so cycle ends are spread over the frames as in the baseline.
    for (int i = 0; i < kPanels; ++i) {
        if (i % 60 == 0) rt.Step();
        toggles[static_cast<size_t>(i)]->StartLoop();
    }
    rt.StepFrames(120);
    long long allocations = g_allocations.load();
    auto start = Clock::now();
    for (auto _ : state) rt.Step();
    double ns = NsPerIteration(start, state);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
    if (g_handWrittenNs > 0) state.counters["ratio_to_hand_written"] = ns / g_handWrittenNs;
    int running = 0;
    for (KToggle* t : toggles) running += t->isRunning();
    if (running != kPanels) state.SkipWithError("a toggle stopped running");
    state.SetItemsProcessed(state.iterations() * kPanels);
}
BENCHMARK(BM_TogglesInTransition)->Unit(benchmark::kMicrosecond);

}  // namespace
