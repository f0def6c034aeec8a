// The guide as a visitor meets it: the time from process start to the main
// scene's first drawn frame (headless), against starting the same program only
// to print its help; the peak memory of the sample tour, against that of the
// first frame; and every frame of the sample tour played in this process,
// scene loads included, longest and 99th percentile against the median. The
// tour's camera scenes see frames made from the exhibition's own code and
// sticker, as scripts/run makes them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scenes/CameraScenes.h"
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/host/Frontend.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/vision/VisionServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double g_processStartNs = 0;
double g_firstFramePeakMiB = 0;

std::string Program(const char* name) { return (fs::read_symlink("/proc/self/exe").parent_path() / name).string(); }
std::string Guide() { return Program("quillmoor-guide"); }
// QM_BENCH_CONTENT: another exhibition, such as the sample made larger by
// tools/exhibition-scale/scale.py.
std::string Content() {
    const char* other = std::getenv("QM_BENCH_CONTENT");
    return other && *other ? other : std::string(QM_SOURCE_DIR) + "/content";
}

std::string FreshFolder() {
    std::string tmpl = (fs::temp_directory_path() / "qm-bench-tour-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

struct Outcome {
    int status = -1;
    double peakMiB = 0;
};

// Runs the guide with the arguments, its output to /dev/null.
Outcome Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = Guide();
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Outcome out;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        struct rusage usage {};
        if (wait4(pid, &out.status, 0, &usage) == pid) out.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

bool Succeeded(const Outcome& o) { return WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0; }

// The camera frames of the tour, made once per run; empty when they cannot be made.
const std::string& CameraFrames() {
    static const std::string folder = [] {
        std::string dir = FreshFolder();
        if (dir.empty()) return std::string();
        std::string out = dir + "/camera";
        std::string cmd = "'" + Program("quillmoor-target-frames") + "' --content '" + Content() + "' --out '" + out +
                          "' --only QR_AV9_00,Sticker_0 --gap 20 --frames-per-target 50 > /dev/null";
        if (std::system(cmd.c_str()) != 0) return std::string();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::path(CameraFrames()).parent_path(), ec);
        });
        return out;
    }();
    return folder;
}

double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

void BM_Baseline_ProcessStart(benchmark::State& state) {
    auto start = Clock::now();
    for (auto _ : state)
        if (!Succeeded(Run({"--help"}))) {
            state.SkipWithError("the guide did not start");
            return;
        }
    g_processStartNs = NsPerIteration(start, state);
}
BENCHMARK(BM_Baseline_ProcessStart)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartToMainSceneFirstFrame(benchmark::State& state) {
    std::string data = FreshFolder();
    double peak = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        Outcome o = Run({"--headless", "--scene", "1", "--frames", "1", "--content", Content(), "--data-dir", data});
        if (!Succeeded(o)) {
            state.SkipWithError("the guide failed");
            break;
        }
        peak = std::max(peak, o.peakMiB);
    }
    double ns = NsPerIteration(start, state);
    g_firstFramePeakMiB = peak;
    state.counters["start_ms"] = ns / 1e6;
    state.counters["peak_MiB"] = peak;
    if (g_processStartNs > 0) state.counters["ratio_to_process_start"] = ns / g_processStartNs;
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartToMainSceneFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SampleTourPeakMemory(benchmark::State& state) {
    if (CameraFrames().empty()) {
        state.SkipWithError("cannot make the camera frames");
        return;
    }
    Outcome o;
    for (auto _ : state) {
        std::string data = FreshFolder();
        o = Run({"--headless", "--script", Content() + "/Tour.txt", "--content", Content(), "--data-dir", data,
                 "--camera", CameraFrames()});
        std::error_code ec;
        fs::remove_all(data, ec);
        if (!Succeeded(o)) {
            state.SkipWithError("the sample tour failed");
            return;
        }
    }
    state.counters["peak_MiB"] = o.peakMiB;
    if (g_firstFramePeakMiB > 0) state.counters["ratio_to_first_frame"] = o.peakMiB / g_firstFramePeakMiB;
}
BENCHMARK(BM_SampleTourPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double Percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The tour as the headless guide plays it, screenshots left out (their frames
// encode files, which is not what a visitor waits for), pictures drawn as in a
// window.
void BM_SampleTourFrames(benchmark::State& state) {
    if (CameraFrames().empty()) {
        state.SkipWithError("cannot make the camera frames");
        return;
    }
    std::vector<double> frames, cpuFrames, loadFrames;
    bool tourOk = true;
    // The main thread's own time as well: on a loaded machine a frame's wall
    // time also holds the time the thread waited for a core.
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        platform::Debug::SetPrintEnabled(false);
        std::string data = FreshFolder();
        platform::Application::SetHeadless(true);
        platform::Application::SetContentPath(Content());
        platform::Application::SetPersistentDataPath(data);
        platform::Resources::ClearCache();
        app::Data_Controller::ResetForTests();
        {
            platform::Runtime rt;
            rt.UseFixedClock(1.0 / 60.0);
            rt.SetBuildList({{"Splash", app::BuildSplashScene},
                             {"Main", app::BuildMainScene},
                             {"CameraCode", app::BuildCameraCodeScene},
                             {"StickerCamera", app::BuildStickerCameraScene},
                             {"Feedback", app::BuildFeedbackScene}});
            platform::FrontendOptions frontend;
            frontend.headless = true;
            frontend.scriptPath = Content() + "/Tour.txt";
            if (platform::InstallFrontend(rt, frontend, "bench_tour") != 0) {
                state.SkipWithError("no frontend");
                return;
            }
            // Frames as a window draws them: a picture not decoded yet is a
            // placeholder rather than a wait, and camera frames are recognised
            // while frames go on (headless runs otherwise wait for both, so that
            // their screenshots repeat).
            if (auto* render = rt.GetSubsystem<platform::RenderSystem>()) render->SetPicturesWait(false);
            platform::VisionServer::SetSourceOverride(CameraFrames());
            platform::VisionServer::SetResultsWait(false);
            app::RegisterTemplates();
            bool loaded = false;
            auto id = platform::SceneManager::sceneLoaded().AddListener([&](platform::Scene*) { loaded = true; });
            rt.LoadSceneNow(0);
            int sinceLoad = 0;
            while (!rt.quitRequested() && rt.frameCount() < 60 * 600) {
                loaded = false;
                auto start = Clock::now();
                double cpuStart = cpuMs();
                rt.Step();
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                frames.push_back(ms);
                cpuFrames.push_back(cpuMs() - cpuStart);
                // The frame a scene was built in and the next few, while its
                // pictures and targets arrive.
                if (loaded) sinceLoad = 0;
                if (sinceLoad++ < 10) loadFrames.push_back(ms);
            }
            platform::SceneManager::sceneLoaded().RemoveListener(id);
            // A tour that stops early (at a larger exhibition the sticker scene's
            // targets may still be building when the script taps its found card)
            // still tells its frames up to there.
            tourOk = tourOk && rt.exitCode() == 0;
            rt.Shutdown();
        }
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    double median = Percentile(frames, 0.5);
    double longest = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["tour_completed"] = tourOk ? 1 : 0;
    state.counters["median_frame_ms"] = median;
    state.counters["p99_frame_ms"] = Percentile(frames, 0.99);
    state.counters["longest_frame_ms"] = longest;
    if (median > 0) state.counters["ratio_longest_to_median"] = longest / median;
    state.counters["longest_scene_change_ms"] =
        loadFrames.empty() ? 0 : *std::max_element(loadFrames.begin(), loadFrames.end());
    double cpuMedian = Percentile(cpuFrames, 0.5);
    double cpuLongest = cpuFrames.empty() ? 0 : *std::max_element(cpuFrames.begin(), cpuFrames.end());
    state.counters["median_frame_cpu_ms"] = cpuMedian;
    state.counters["p99_frame_cpu_ms"] = Percentile(cpuFrames, 0.99);
    state.counters["longest_frame_cpu_ms"] = cpuLongest;
    if (cpuMedian > 0) state.counters["ratio_longest_cpu_to_median"] = cpuLongest / cpuMedian;
}
BENCHMARK(BM_SampleTourFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
