// Writes a camera sequence that passes over every target picture of a content
// folder in turn, with empty wall between them, for trying the image tracking
// without a camera (--camera DIR).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TargetFrames.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string content = "content", out, y4m;
    int fps = 10;
    int perTarget = 6, gap = 3;
    std::vector<std::string> only;  // target names to pass over, in this order; empty: all
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillmoor-target-frames: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--content") content = value();
        else if (a == "--out") out = value();
        else if (a == "--y4m") y4m = value();
        else if (a == "--fps") fps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--frames-per-target") perTarget = std::max(1, std::atoi(value().c_str()));
        else if (a == "--gap") gap = std::max(0, std::atoi(value().c_str()));
        else if (a == "--only") {
            std::string list = value();
            for (size_t at = 0; at <= list.size();) {
                size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                if (comma > at) only.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        }
        else if (a == "--help") {
            std::printf("Usage: quillmoor-target-frames --out DIR [--content DIR] [--frames-per-target N] [--gap N]\n"
                        "                              [--only NAME,NAME...] [--y4m FILE [--fps N]]\n"
                        "Writes frame_NNNN.jpg: the camera passes over each picture of CONTENT/Targets in turn\n"
                        "(or only the named ones, in that order), with GAP frames of bare wall before each.\n"
                        "--y4m also writes them as one video (YUV 4:2:0, N frames a second, default 10), as a\n"
                        "browser's fake camera plays it.\n");
            return 0;
        } else {
            std::fprintf(stderr, "quillmoor-target-frames: unknown flag '%s'\n", a.c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "quillmoor-target-frames: --out DIR is needed\n");
        return 2;
    }
    std::vector<std::string> pictures;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(content) / "Targets", ec))
        if (e.path().extension() == ".png") pictures.push_back(e.path().string());
    if (pictures.empty()) {
        std::fprintf(stderr, "quillmoor-target-frames: no target pictures in %s/Targets\n", content.c_str());
        return 1;
    }
    std::sort(pictures.begin(), pictures.end());
    if (!only.empty()) {
        std::vector<std::string> chosen;
        for (const auto& name : only) {
            auto it = std::find_if(pictures.begin(), pictures.end(),
                                   [&](const std::string& p) { return fs::path(p).stem().string() == name; });
            if (it == pictures.end()) {
                std::fprintf(stderr, "quillmoor-target-frames: no target picture '%s' in %s/Targets\n", name.c_str(),
                             content.c_str());
                return 1;
            }
            chosen.push_back(*it);
        }
        pictures = chosen;
    }
    fs::create_directories(out, ec);
    std::vector<std::string> walls;
    // The wall behind: tapestry panels, but not those a sticker was cut from,
    // which the camera would rightly take for the sticker.
    auto number = [](const std::string& stem) {
        auto us = stem.rfind('_');
        return us == std::string::npos ? std::string() : stem.substr(us + 1);
    };
    std::vector<std::string> taken;
    for (auto& p : pictures) taken.push_back(number(fs::path(p).stem().string()));
    for (auto& e : fs::directory_iterator(fs::path(content) / "TapestryImages", ec)) {
        std::string stem = e.path().stem().string();
        if (stem.rfind("Panel_", 0) != 0) continue;
        std::string n = number(stem);
        bool clash = std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
            return !t.empty() && std::atoi(t.c_str()) == std::atoi(n.c_str());
        });
        if (!clash) walls.push_back(e.path().string());
    }
    std::sort(walls.begin(), walls.end());

    std::FILE* video = nullptr;
    if (!y4m.empty() && !(video = std::fopen(y4m.c_str(), "wb"))) {
        std::fprintf(stderr, "quillmoor-target-frames: cannot write %s\n", y4m.c_str());
        return 1;
    }
    int index = 0;
    auto write = [&](const targetframes::Shot& shot) {
        auto r = targetframes::Render(shot);
        if (video && !targetframes::WriteY4mFrame(r.frame, fps, index == 0, video)) {
            std::fprintf(stderr, "quillmoor-target-frames: cannot write %s\n", y4m.c_str());
            std::exit(1);
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.jpg", index++);
        std::string error;
        if (!targetframes::WriteImage(r.frame, (fs::path(out) / name).string(), &error)) {
            std::fprintf(stderr, "quillmoor-target-frames: %s\n", error.c_str());
            std::exit(1);
        }
    };
    for (size_t t = 0; t < pictures.size(); ++t) {
        targetframes::Shot shot;
        if (!walls.empty()) shot.background = walls[t % walls.size()];
        shot.seed = uint32_t(t + 1);
        for (int g = 0; g < gap; ++g) write(shot);
        for (int k = 0; k < perTarget; ++k) {
            float s = float(k) / std::max(1, perTarget - 1);
            targetframes::Placement p;
            p.picture = pictures[t];
            p.size = 0.55f + 0.1f * s;
            p.centreX = 0.42f + 0.16f * s;
            p.roll = -8 + 16 * s;
            p.tiltY = 20 - 30 * s;
            shot.targets = {p};
            write(shot);
        }
        shot.targets.clear();
    }
    if (video && std::fclose(video) != 0) {
        std::fprintf(stderr, "quillmoor-target-frames: cannot write %s\n", y4m.c_str());
        return 1;
    }
    std::printf("%d frames of %zu targets in %s\n", index, pictures.size(), out.c_str());
    return 0;
}
