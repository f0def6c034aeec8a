// The main scene's whole frame: the toolkit's steps, the layout of the list,
// the touch and camera updates and the drawing into the headless surface, on
// the fixed clock. The scenario: every two seconds the 24 cards and pins of the panel
// trail appear one after another while the map camera glides to a new zoom
// and place. The baseline is the same scene at rest, drawn every frame,
// measured in this run.
// Reports the median frame cost, its share of the 16.7 ms of a frame at 60
// frames per second, the 99th percentile and the longest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/input/InputSystem.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Physics.h"
#include "toolkit/touch/OrbitCamera.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kCycleFrames = 120;

double g_restMedianMs = 0;

// The main scene of a returning visitor (no prompts in the way), in the map view.
struct MainScene {
    platform::Runtime rt;
    app::TapastryListCanvas* list = nullptr;
    Kest::OrbitCamera* camera = nullptr;
    std::string data;

    MainScene() {
        platform::Debug::SetPrintEnabled(false);
        rt.UseFixedClock(1.0 / 60.0);
        platform::Screen::SetResolution(1080, 1920);
        platform::Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        std::string tmpl = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        data = mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
        platform::Application::SetPersistentDataPath(data);
        app::Data_Controller::ResetForTests();
        app::AppData& d = app::AppData::Data();
        d.ArrowsPrompted = d.PinchZoomPrompted = d.AV9TutotialViewed = d.AV10TutotialViewed = d.AV11TutotialViewed =
            true;
        app::AppData::SaveData();
        rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::PhysicsSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        rt.AddSubsystem(platform::RenderSystem::CreateHeadless(std::make_unique<platform::SceneRenderer>(), 540, 960));
        app::RegisterTemplates();
        rt.SetBuildList({{"Splash", app::BuildSplashScene}, {"Main", app::BuildMainScene}});
        rt.LoadSceneNow(1);
        rt.StepFrames(2);
        for (platform::Scene* s : rt.loadedScenes())
            for (platform::GameObject* g : s->GetRootGameObjects()) {
                if (auto* l = g->GetComponent<app::TapastryListCanvas>()) list = l;
                if (auto* c = g->GetComponent<Kest::OrbitCamera>()) camera = c;
            }
        if (list) list->toggleListView(false);
        rt.StepFrames(120);
    }
    ~MainScene() {
        rt.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

// The value below which `share` of the frames lie.
double Percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void Report(benchmark::State& state, const std::vector<double>& frameMs, double& median) {
    median = Percentile(frameMs, 0.5);
    state.counters["median_frame_ms"] = median;
    state.counters["p99_frame_ms"] = Percentile(frameMs, 0.99);
    state.counters["longest_frame_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["budget_share"] = median / kFrameBudgetMs;
}

void BM_Baseline_MainSceneAtRest(benchmark::State& state) {
    MainScene scene;
    if (!scene.list || !scene.camera) {
        state.SkipWithError("the main scene has no trail list or camera");
        return;
    }
    // At rest nothing changes, so nothing would be drawn: the baseline draws
    // every frame, the same drawing the moving scene does.
    auto* render = scene.rt.GetSubsystem<platform::RenderSystem>();
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = Clock::now();
        render->Invalidate();
        scene.rt.Step();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Report(state, frames, g_restMedianMs);
}
BENCHMARK(BM_Baseline_MainSceneAtRest)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_PanelTrailAppearsWhileTheMapCameraGlides(benchmark::State& state) {
    MainScene scene;
    if (!scene.list || !scene.camera) {
        state.SkipWithError("the main scene has no trail list or camera");
        return;
    }
    std::vector<double> frames;
    int frame = 0, cycle = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (frame % kCycleFrames == 0) {
            // Clear, then the panel trail's cards and pins appear one after another.
            scene.list->FillData(-1);
            scene.list->FillData(1);
            scene.camera->GoTo(cycle % 2 ? 30.0f : 8.0f);
            scene.camera->targetPosition = {cycle % 2 ? 10.0f : 60.0f, 0, 0};
            ++cycle;
        }
        scene.rt.Step();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++frame;
    }
    double median = 0;
    Report(state, frames, median);
    if (g_restMedianMs > 0) state.counters["ratio_to_rest"] = median / g_restMedianMs;
    if (scene.list->tapestryPlectrumList.size() != 24) state.SkipWithError("the panel trail has not 24 pins");
}
BENCHMARK(BM_PanelTrailAppearsWhileTheMapCameraGlides)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
