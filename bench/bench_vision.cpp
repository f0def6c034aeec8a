// Image recognition on one core: 640 x 480 frames from the frame generator, 20
// targets loaded together as the guide loads its target pictures (the eight
// stickers, the six printed codes and six tapestry panels, which share their
// border and caption layout). Per condition (see the generator), the kit beside
// a plain pipeline as a user of OpenCV would write it: ORB on every frame,
// brute-force matching with the ratio test and a RANSAC homography per picture
// target, and the code reader on the whole frame; both with the same
// hysteresis (found on the second sighting, lost on the third miss).
// Figures: recall (frames in view, from each visit's second frame, where every
// target in view is tracked), false founds (a target found while it is not in
// view, per frame without it) and frames per second; the negatives are every
// other picture of the exhibition and textures. QM_BENCH_VISION_MISSES=1 lists
// every miss and false found on standard error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/wechat_qrcode.hpp>
#include <set>
#include <string>
#include <vector>

#include "TargetFrames.h"
#include "platform/services/media/Recognizer.h"

using platform::Recognizer;

namespace {

namespace fs = std::filesystem;
const std::string kContent = QM_SOURCE_DIR "/content";

std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (const char* s : {"0", "4", "7", "10", "12", "15", "18", "22"}) n.push_back(std::string("Targets/Sticker_") + s);
    for (const char* s : {"00", "06", "08", "11", "17", "23"}) n.push_back(std::string("Targets/QR_AV9_") + s);
    for (const char* s : {"01", "02", "05", "06", "08", "09"}) n.push_back(std::string("TapestryImages/Panel_") + s);
    return n;
}

struct Material {
    std::vector<platform::CameraFrame> frames;
    std::vector<std::set<int>> inView;  // target indices per frame
    std::vector<bool> firstOfVisit;
};

const std::vector<platform::TargetPtr>& Targets() {
    static std::vector<platform::TargetPtr> t = [] {
        std::vector<platform::TargetPtr> out;
        for (auto& n : Names()) out.push_back(platform::TargetModel::Load(kContent + "/" + n + ".png", n));
        return out;
    }();
    return t;
}

const std::vector<std::string> kWalls = {kContent + "/TapestryImages/Panel_03.png", kContent + "/TapestryImages/Panel_20.png",
                                         kContent + "/TapestryImages/Panel_21.png", ""};

// The exhibition's own targets, visited in turn (the panels are loaded beside
// them, as more to tell apart, but not visited). Each visit: two frames of wall,
// then eight with the target in view.
constexpr size_t kVisited = 14;
Material Visits(const std::string& condition) {
    Material m;
    auto names = Names();
    uint32_t seed = 1;
    for (size_t t = 0; t < kVisited; ++t) {
        std::string wall = kWalls[seed % kWalls.size()];
        targetframes::Shot bare;
        bare.background = wall;
        bare.seed = seed;
        for (int k = 0; k < 2; ++k) {
            m.frames.push_back(targetframes::Render(bare).frame);
            m.inView.push_back({});
            m.firstOfVisit.push_back(false);
        }
        size_t other = (t + 1) % kVisited;
        std::vector<std::string> pictures = {kContent + "/" + names[t] + ".png", kContent + "/" + names[other] + ".png"};
        bool code = names[t].find("QR_") != std::string::npos;
        auto visit = targetframes::Visit(condition, pictures, code, wall, 8, seed++);
        for (size_t k = 0; k < visit.size(); ++k) {
            m.frames.push_back(targetframes::Render(visit[k].shot).frame);
            std::set<int> in = {int(t)};
            if (condition == "side-by-side") in.insert(int(other));
            m.inView.push_back(in);
            m.firstOfVisit.push_back(k == 0);
        }
    }
    return m;
}

Material Negatives() {
    Material m;
    // Not the pictures of a panel loaded as a target (its zoom, its picture on the wall).
    std::set<std::string> targets;
    for (auto& n : Names()) {
        std::string stem = fs::path(n).filename().string();
        targets.insert(stem);
        if (stem.rfind("Panel_", 0) == 0) targets.insert("Zoom_" + stem.substr(6)), targets.insert("AV9_" + stem.substr(6));
    }
    std::vector<std::string> pictures;
    for (const char* folder : {"TapestryImages", "CollectableImages", "RegularAV9Images"})
        for (auto& e : fs::directory_iterator(kContent + "/" + folder))
            if (e.path().extension() == ".png" && !targets.count(e.path().stem().string())) pictures.push_back(e.path().string());
    std::sort(pictures.begin(), pictures.end());
    for (int k = 0; k < 4; ++k) pictures.push_back("texture:" + std::to_string(k));
    uint32_t seed = 500;
    for (auto& p : pictures) {
        for (auto& shot : targetframes::Negative(p, kWalls[seed % kWalls.size()], 6, seed)) {
            m.frames.push_back(targetframes::Render(shot).frame);
            m.inView.push_back({});
            m.firstOfVisit.push_back(false);
        }
        ++seed;
    }
    return m;
}

const Material& MaterialOf(const std::string& condition) {
    static std::map<std::string, Material> made;
    auto it = made.find(condition);
    if (it == made.end()) it = made.emplace(condition, condition == "negatives" ? Negatives() : Visits(condition)).first;
    return it->second;
}

// The plain pipeline, with the kit's hysteresis so the figures compare.
class Plain {
public:
    // Each picture read from its file: one with a readable code is a code.
    Plain() : orb_(cv::ORB::create(1500)), states_(Names().size()) {
        for (auto& n : Names()) {
            Entry e;
            e.name = n;
            cv::Mat picture = cv::imread(kContent + "/" + n + ".png", cv::IMREAD_GRAYSCALE);
            for (auto& text : reader_.detectAndDecode(picture))
                if (!text.empty()) e.code = true, e.text = text;
            if (!e.code) {
                double s = 480.0 / std::max(picture.cols, picture.rows);
                cv::resize(picture, picture, cv::Size(), s, s, cv::INTER_AREA);
                orb_->detectAndCompute(picture, cv::noArray(), e.keypoints, e.descriptors);
            }
            entries_.push_back(std::move(e));
        }
    }
    const std::vector<Recognizer::State>& Process(const platform::CameraFrame& f) {
        cv::Mat rgb(f.height, f.width, CV_8UC3, const_cast<uint8_t*>(f.rgb.data())), gray;
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb_->detectAndCompute(gray, cv::noArray(), kps, desc);
        std::vector<std::string> texts = reader_.detectAndDecode(gray);
        for (size_t t = 0; t < entries_.size(); ++t) {
            const Entry& e = entries_[t];
            bool seen = false;
            if (e.code) {
                seen = std::find(texts.begin(), texts.end(), e.text) != texts.end();
            } else if (!desc.empty() && !e.descriptors.empty()) {
                std::vector<std::vector<cv::DMatch>> knn;
                matcher_.knnMatch(e.descriptors, desc, knn, 2);
                std::vector<cv::Point2f> a, b;
                for (auto& k : knn)
                    if (k.size() == 2 && k[0].distance < 0.75f * k[1].distance) {
                        a.push_back(e.keypoints[size_t(k[0].queryIdx)].pt);
                        b.push_back(kps[size_t(k[0].trainIdx)].pt);
                    }
                if (a.size() >= 15) {
                    std::vector<uint8_t> mask;
                    cv::Mat h = cv::findHomography(a, b, cv::RANSAC, 4.0, mask);
                    seen = !h.empty() && std::count(mask.begin(), mask.end(), 1) >= 15;
                }
            }
            auto& s = states_[t];
            s.seen = seen;
            streak_.resize(entries_.size());
            auto& [hits, misses] = streak_[t];
            if (seen) hits++, misses = 0;
            else misses++, hits = 0;
            if (hits >= 2) s.tracked = true;
            if (misses >= 3) s.tracked = false;
        }
        return states_;
    }

private:
    struct Entry {
        std::string name, text;
        bool code = false;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
    };
    cv::Ptr<cv::ORB> orb_;
    cv::BFMatcher matcher_{cv::NORM_HAMMING};
    cv::wechat_qrcode::WeChatQRCode reader_;
    std::vector<Entry> entries_;
    std::vector<Recognizer::State> states_;
    std::vector<std::pair<int, int>> streak_;
};

// The handheld visits the browser's run of the same kit compares with (bench/web):
// the eight stickers and twelve panels as picture targets, each visited in turn.
// QM_BENCH_VISION_DUMP=DIR writes them for it.
namespace handheld {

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

}  // namespace handheld

void BM_KitSearchThenFollow(benchmark::State& state) {
    Recognizer::SetThreadCount(1);
    const handheld::Material& m = handheld::Set();
    double seconds = 0;
    int inView = 0, recalled = 0;
    for (auto _ : state) {
        Recognizer kit;
        kit.SetTargets(m.targets);
        seconds = 0, inView = 0, recalled = 0;
        for (size_t f = 0; f < m.frames.size(); ++f) {
            auto start = std::chrono::steady_clock::now();
            const auto& states = kit.Process(m.frames[f]);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bool first = m.inView[f] >= 0 && (f == 0 || m.inView[f - 1] != m.inView[f]);
            if (m.inView[f] >= 0 && !first) ++inView, recalled += states[size_t(m.inView[f])].tracked;
        }
    }
    state.counters["fps"] = double(m.frames.size()) / seconds;
    state.counters["recall_pct"] = 100.0 * recalled / std::max(1, inView);
}
BENCHMARK(BM_KitSearchThenFollow)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loading the eight stickers as the sticker scene does (told they are pictures)
// beside loading them with their kind found out (a search for a code in each).
double g_loadFoundOut = 0;
void LoadStickers(benchmark::State& state, std::optional<platform::TargetKind> kind) {
    Recognizer::SetThreadCount(1);
    std::vector<std::string> stickers;
    for (auto& n : Names())
        if (n.find("Sticker_") != std::string::npos) stickers.push_back(kContent + "/" + n + ".png");
    for (auto _ : state)
        for (auto& path : stickers) benchmark::DoNotOptimize(platform::TargetModel::Load(path, path, nullptr, kind));
}
// Processor time, not the wall's: a shared machine stretches the wall's unevenly.
void BM_LoadStickers_KindFoundOut(benchmark::State& state) {
    std::clock_t start = std::clock();
    LoadStickers(state, std::nullopt);
    g_loadFoundOut = double(std::clock() - start) / double(state.iterations());
}
void BM_LoadStickers_KnownPictures(benchmark::State& state) {
    std::clock_t start = std::clock();
    LoadStickers(state, platform::TargetKind::Picture);
    double known = double(std::clock() - start) / double(state.iterations());
    if (g_loadFoundOut > 0) state.counters["ratio_cpu_to_kind_found_out"] = known / g_loadFoundOut;
}
BENCHMARK(BM_LoadStickers_KindFoundOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadStickers_KnownPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Outcome {
    double seconds = 0;
    int frames = 0, inView = 0, recalled = 0;
    int empty = 0, falseFound = 0;
};

template <typename Engine>
Outcome Play(const Material& m, Engine& engine, const char* who) {
    Outcome out;
    size_t n = Targets().size();
    std::vector<bool> was(n, false);
    for (size_t f = 0; f < m.frames.size(); ++f) {
        auto start = std::chrono::steady_clock::now();
        const auto& states = engine.Process(m.frames[f]);
        out.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++out.frames;
        const auto& truth = m.inView[f];
        if (!truth.empty() && !m.firstOfVisit[f]) {
            ++out.inView;
            bool all = true;
            for (int t : truth) all &= states[size_t(t)].tracked;
            out.recalled += all;
            if (!all && std::getenv("QM_BENCH_VISION_MISSES"))
                std::fprintf(stderr, "%s: missed %s in frame %zu\n", who, Targets()[size_t(*truth.begin())]->name().c_str(), f);
        }
        if (truth.empty()) ++out.empty;
        for (size_t t = 0; t < n; ++t) {
            bool found = states[t].tracked && !was[t];
            if (found && !truth.count(int(t))) {
                ++out.falseFound;
                if (std::getenv("QM_BENCH_VISION_MISSES"))
                    std::fprintf(stderr, "%s: false found %s in frame %zu\n", who, Targets()[t]->name().c_str(), f);
            }
            was[t] = states[t].tracked;
        }
    }
    return out;
}

void Report(benchmark::State& state, const Outcome& o) {
    state.counters["fps"] = o.frames / o.seconds;
    if (o.inView) state.counters["recall_pct"] = 100.0 * o.recalled / o.inView;
    state.counters["false_found_pct"] = 100.0 * o.falseFound / std::max(1, o.empty);
    state.SetItemsProcessed(int64_t(o.frames) * int64_t(state.iterations()));
}

std::map<std::string, double> g_plainFps;
Outcome g_hard;  // the kit over every hard condition

void BM_Plain(benchmark::State& state, std::string condition) {
    Recognizer::SetThreadCount(1);
    const Material& m = MaterialOf(condition);
    Outcome o;
    for (auto _ : state) {
        Plain plain;
        o = Play(m, plain, "plain");
    }
    g_plainFps[condition] = o.frames / o.seconds;
    Report(state, o);
}

void BM_Kit(benchmark::State& state, std::string condition) {
    Recognizer::SetThreadCount(1);
    const Material& m = MaterialOf(condition);
    Outcome o;
    for (auto _ : state) {
        Recognizer kit;
        kit.SetTargets(Targets());
        o = Play(m, kit, "kit");
    }
    Report(state, o);
    if (g_plainFps.count(condition)) state.counters["ratio_fps_to_plain"] = (o.frames / o.seconds) / g_plainFps[condition];
    const auto& hard = targetframes::HardConditions();
    if (std::find(hard.begin(), hard.end(), condition) != hard.end()) {
        g_hard.seconds += o.seconds;
        g_hard.frames += o.frames;
        g_hard.inView += o.inView;
        g_hard.recalled += o.recalled;
        g_hard.empty += o.empty;
        g_hard.falseFound += o.falseFound;
    }
}

// The hard conditions together, from the kit's runs above.
void BM_Kit_HardConditionsTogether(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_hard.frames);
    Report(state, g_hard);
}

const bool registered = [] {
    std::vector<std::string> all = targetframes::Conditions();
    all.push_back("negatives");
    for (const auto& c : all) {
        benchmark::RegisterBenchmark(("Plain/" + c).c_str(), BM_Plain, c)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("Kit/" + c).c_str(), BM_Kit, c)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    benchmark::RegisterBenchmark("Kit/hard-conditions-together", BM_Kit_HardConditionsTogether)->Iterations(1);
    return true;
}();

}  // namespace
