// Image recognition on one core: 640 x 480 frames against 20 picture targets (the
// eight stickers and twelve tapestry panels, which share their border and caption
// layout, so they are hard to tell apart), the kit (search, then follow a
// found target from frame to frame) beside a plain pipeline that detects,
// matches and solves on every frame, over the same generated visits. Also
// printed: recall (frames in view where the right target is tracked, from each
// visit's second frame, as a found needs two sightings) and false founds (a
// target found while it is not in view, per frame without any target).
// The same for the six printed codes the code camera scene looks for.
// QM_BENCH_VISION_MISSES=1 lists every miss and false found on standard error;
// QM_BENCH_VISION_DUMP=DIR writes the targets' frames for the browser's run (bench/web).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TargetFrames.h"
#include "platform/vision/Recognizer.h"

using platform::Recognizer;

namespace {

const std::string kContent = QM_SOURCE_DIR "/content";


struct Visit {
    std::vector<platform::CameraFrame> frames;
    std::vector<int> inView;  // target index per frame, -1 for none
};

struct Material {
    std::vector<std::string> pictures;
    std::vector<platform::TargetPtr> targets;
    std::vector<platform::CameraFrame> frames;
    std::vector<int> inView;
};

// Visits of each target in turn: five frames of wall, then fifteen with the
// target in view.
Material MakeSet(const std::vector<std::string>& names) {
    Material out;
    for (auto& n : names) {
        out.pictures.push_back(kContent + "/" + n + ".png");
        out.targets.push_back(platform::TargetModel::Load(out.pictures.back(), n));
    }
    // Walls that are neither targets nor the panels the stickers were cut from.
    std::vector<std::string> walls = {kContent + "/TapestryImages/Panel_03.png", kContent + "/TapestryImages/Panel_20.png",
                                      kContent + "/TapestryImages/Panel_21.png", ""};
    uint32_t seed = 1;
    for (size_t t = 0; t < names.size(); ++t) {
        targetframes::Shot shot;
        shot.background = walls[t % walls.size()];
        shot.seed = seed++;
        for (int k = 0; k < 5; ++k) {
            out.frames.push_back(targetframes::Render(shot).frame);
            out.inView.push_back(-1);
        }
        // A handheld camera: the picture drifts, turns and tilts a little each
        // frame; some visits in a dim room, some blurred or noisy.
        float size = 0.3f + 0.5f * float(t % 5) / 4;
        for (int k = 0; k < 15; ++k) {
            targetframes::Placement p;
            p.picture = out.pictures[t];
            p.size = size * (1 + 0.01f * k);
            p.centreX = 0.45f + 0.01f * k;
            p.centreY = 0.5f - 0.005f * k;
            p.roll = -10 + 1.5f * k + float(t);
            p.tiltX = 15 - 2.0f * k;
            p.tiltY = float(int(t * 7) % 30) - 15;
            shot.targets = {p};
            shot.light = t % 4 == 1 ? 0.45f : t % 4 == 3 ? 1.4f : 1;
            shot.blur = t % 3 == 2 ? 1.2f : 0;
            shot.noise = t % 3 == 1 ? 6 : 2;
            out.frames.push_back(targetframes::Render(shot).frame);
            out.inView.push_back(int(t));
        }
        shot.targets.clear();
    }
    return out;
}

// The material for the browser's run of the same kit (bench/web): the frames
// as raw RGB files, and a manifest naming the target pictures and what is in view.
void Dump(const Material& m, const std::vector<std::string>& names, const std::string& dir) {
    std::filesystem::create_directories(dir + "/frames");
    std::FILE* manifest = std::fopen((dir + "/manifest.json").c_str(), "w");
    if (!manifest) return;
    std::fprintf(manifest, "{\"width\": %d, \"height\": %d, \"targets\": [", m.frames[0].width, m.frames[0].height);
    for (size_t t = 0; t < names.size(); ++t) std::fprintf(manifest, "%s\"%s\"", t ? ", " : "", names[t].c_str());
    std::fprintf(manifest, "], \"inView\": [");
    for (size_t f = 0; f < m.frames.size(); ++f) {
        std::fprintf(manifest, "%s%d", f ? ", " : "", m.inView[f]);
        char name[64];
        std::snprintf(name, sizeof name, "/frames/%04zu.rgb", f);
        if (std::FILE* out = std::fopen((dir + name).c_str(), "wb")) {
            std::fwrite(m.frames[f].rgb.data(), 1, m.frames[f].rgb.size(), out);
            std::fclose(out);
        }
    }
    std::fprintf(manifest, "]}\n");
    std::fclose(manifest);
}

// The eight stickers and twelve panels.
const Material& Set() {
    static Material m = [] {
        std::vector<std::string> names = {"Targets/Sticker_0",  "Targets/Sticker_4",  "Targets/Sticker_7",
                                          "Targets/Sticker_10", "Targets/Sticker_12", "Targets/Sticker_15",
                                          "Targets/Sticker_18", "Targets/Sticker_22"};
        for (const char* n : {"01", "02", "05", "06", "08", "09", "11", "13", "14", "16", "17", "19"})
            names.push_back(std::string("TapestryImages/Panel_") + n);
        Material made = MakeSet(names);
        if (const char* dir = std::getenv("QM_BENCH_VISION_DUMP")) Dump(made, names, dir);
        return made;
    }();
    return m;
}

// The exhibition's printed codes, as the code camera scene looks for them.
const Material& Codes() {
    static Material m = [] {
        std::vector<std::string> names;
        for (const char* n : {"00", "06", "08", "11", "17", "23"}) names.push_back(std::string("Targets/QR_AV9_") + n);
        return MakeSet(names);
    }();
    return m;
}

struct Outcome {
    double seconds = 0;
    int inView = 0, recalled = 0;
    int empty = 0, falseFound = 0;
};

Outcome Play(const Material& m, bool follow) {
    Recognizer::Options o;
    o.followBetweenFrames = follow;
    Recognizer r(o);
    r.SetTargets(m.targets);
    Outcome out;
    std::vector<bool> was(m.targets.size(), false);
    for (size_t f = 0; f < m.frames.size(); ++f) {
        auto start = std::chrono::steady_clock::now();
        const auto& states = r.Process(m.frames[f]);
        out.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int truth = m.inView[f];
        bool firstOfVisit = truth >= 0 && (f == 0 || m.inView[f - 1] != truth);
        if (truth >= 0 && !firstOfVisit) {
            ++out.inView;
            out.recalled += states[size_t(truth)].tracked;
            if (std::getenv("QM_BENCH_VISION_MISSES") && !states[size_t(truth)].tracked)
                std::fprintf(stderr, "%s: missed %s in frame %zu\n", follow ? "kit" : "plain", m.targets[size_t(truth)]->name().c_str(), f);
        }
        if (truth < 0) ++out.empty;
        for (size_t t = 0; t < states.size(); ++t) {
            bool found = states[t].tracked && !was[t];
            if (found && int(t) != truth) {
                ++out.falseFound;
                if (std::getenv("QM_BENCH_VISION_MISSES"))
                    std::fprintf(stderr, "%s: false found %s in frame %zu (in view: %d)\n", follow ? "kit" : "plain",
                                 m.targets[t]->name().c_str(), f, truth);
            }
            was[t] = states[t].tracked;
        }
    }
    return out;
}

double g_plainFps = 0, g_plainCodesFps = 0;

void Report(benchmark::State& state, const Material& m, const Outcome& o) {
    double fps = double(m.frames.size()) / o.seconds;
    state.counters["fps"] = fps;
    state.counters["recall_pct"] = 100.0 * o.recalled / std::max(1, o.inView);
    state.counters["false_found_pct"] = 100.0 * o.falseFound / std::max(1, o.empty);
    state.SetItemsProcessed(int64_t(m.frames.size()) * int64_t(state.iterations()));
}

void BM_Baseline_PlainPipelineEveryFrame(benchmark::State& state) {
    Recognizer::SetThreadCount(1);
    const Material& m = Set();
    Outcome o;
    for (auto _ : state) o = Play(m, false);
    g_plainFps = double(m.frames.size()) / o.seconds;
    Report(state, m, o);
}
BENCHMARK(BM_Baseline_PlainPipelineEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KitSearchThenFollow(benchmark::State& state) {
    Recognizer::SetThreadCount(1);
    const Material& m = Set();
    Outcome o;
    for (auto _ : state) o = Play(m, true);
    Report(state, m, o);
    if (g_plainFps > 0) state.counters["ratio_fps_to_plain"] = (double(m.frames.size()) / o.seconds) / g_plainFps;
}
BENCHMARK(BM_KitSearchThenFollow)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the six printed codes: reading a code on every frame against
// the kit.
void BM_Codes_Baseline_ReadEveryFrame(benchmark::State& state) {
    Recognizer::SetThreadCount(1);
    const Material& m = Codes();
    Outcome o;
    for (auto _ : state) o = Play(m, false);
    g_plainCodesFps = double(m.frames.size()) / o.seconds;
    Report(state, m, o);
}
BENCHMARK(BM_Codes_Baseline_ReadEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Codes_Kit(benchmark::State& state) {
    Recognizer::SetThreadCount(1);
    const Material& m = Codes();
    Outcome o;
    for (auto _ : state) o = Play(m, true);
    Report(state, m, o);
    if (g_plainCodesFps > 0)
        state.counters["ratio_fps_to_plain"] = (double(m.frames.size()) / o.seconds) / g_plainCodesFps;
}
BENCHMARK(BM_Codes_Kit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
