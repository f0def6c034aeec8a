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

// Parses the flags, collects target pictures and wall pictures from the content folder, then
// renders a numbered run of frames by one of two routes. If conditions or negatives were asked
// for, it makes visits and logs each frame in truth.csv; otherwise it makes one plain pass over
// the targets. Both routes send their shots through the same lambda, which renders, appends to the
// video if there is one, saves the picture and advances the shared frame index. File names, the
// video header and the truth rows all hang on that index, so the order of calls matters. Bad flags
// end with 2, trouble with pictures or files with 1.
int main(int argc, char** argv) {
    std::string content = "content", out, y4m;
    int fps = 10;
    int perTarget = 6, gap = 3;
    std::vector<std::string> only;  // target names to pass over, in this order; empty: all
    std::vector<std::string> conditions;  // --conditions: visits under each of these instead
    bool negatives = false;
    std::string extension = ".jpg";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current flag and moves i onto it, so the main loop does not
        // read the value as a flag of its own.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillmoor-target-frames: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // The numeric flags go through atoi, which gives 0 for text without digits, and are then
        // clamped: "--fps abc" becomes 1 and "--gap -2" becomes 0.
        if (a == "--content") content = value();
        else if (a == "--out") out = value();
        else if (a == "--y4m") y4m = value();
        else if (a == "--fps") fps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--frames-per-target") perTarget = std::max(1, std::atoi(value().c_str()));
        else if (a == "--gap") gap = std::max(0, std::atoi(value().c_str()));
        else if (a == "--only") {
            std::string list = value();
            // Splits at commas and drops empty pieces: "a,,b" gives a and b. With no comma left,
            // the end of the list stands in for one, and the step past it ends the loop.
            for (size_t at = 0; at <= list.size();) {
                size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                if (comma > at) only.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        }
        else if (a == "--conditions") {
            std::string list = value();
            // Only a list that is exactly "all" is expanded here; the pieces of a longer list are
            // looked up one by one below.
            if (list == "all") list = "easy,hard";
            for (size_t at = 0; at <= list.size();) {
                size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                std::string c = list.substr(at, comma - at);
                // "hard" is replaced in place by the whole hard list, so the visits keep the order
                // of the flag. Repeated names are kept and visited again.
                if (c == "hard") conditions.insert(conditions.end(), targetframes::HardConditions().begin(),
                                                   targetframes::HardConditions().end());
                else if (std::find(targetframes::Conditions().begin(), targetframes::Conditions().end(), c) !=
                         targetframes::Conditions().end())
                    conditions.push_back(c);
                else if (!c.empty()) {
                    std::fprintf(stderr, "quillmoor-target-frames: unknown condition '%s'\n", c.c_str());
                    return 2;
                }
                at = comma + 1;
            }
        } else if (a == "--negatives") negatives = true;
        else if (a == "--png") extension = ".png";
        else if (a == "--help") {
            std::printf("Usage: quillmoor-target-frames --out DIR [--content DIR] [--frames-per-target N] [--gap N]\n"
                        "                              [--only NAME,NAME...] [--y4m FILE [--fps N]]\n"
                        "                              [--conditions LIST] [--negatives] [--png]\n"
                        "Writes frame_NNNN.jpg: the camera passes over each picture of CONTENT/Targets in turn\n"
                        "(or only the named ones, in that order), with GAP frames of bare wall before each.\n"
                        "--y4m also writes them as one video (YUV 4:2:0, N frames a second, default 10), as a\n"
                        "browser's fake camera plays it.\n"
                        "--conditions visits every target under each condition of LIST (comma-separated; 'hard'\n"
                        "for all hard ones, 'all' for these and 'easy'):\n  ");
            for (auto& c : targetframes::Conditions()) std::printf("%s ", c.c_str());
            std::printf("\n--negatives adds visits of every other picture of the exhibition and of textures.\n"
                        "With either, truth.csv names what each frame shows. --png writes PNG frames, not JPEG.\n");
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
    // With the error code passed in, a folder that cannot be opened yields an empty loop instead
    // of an exception, and so ends in the message below.
    for (auto& e : fs::directory_iterator(fs::path(content) / "Targets", ec))
        if (e.path().extension() == ".png") pictures.push_back(e.path().string());
    if (pictures.empty()) {
        std::fprintf(stderr, "quillmoor-target-frames: no target pictures in %s/Targets\n", content.c_str());
        return 1;
    }
    // Directory order is unspecified. Sorting fixes which target comes when, and with it the wall
    // and seed each one gets.
    std::sort(pictures.begin(), pictures.end());
    if (!only.empty()) {
        std::vector<std::string> chosen;
        for (const auto& name : only) {
            // Names are compared with the file name without folder or extension, and must match in
            // full. A name given twice puts its target in the sequence twice.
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
        // The part after the last underscore: "Panel_07" gives "07", and a name without an
        // underscore gives an empty string.
        auto us = stem.rfind('_');
        return us == std::string::npos ? std::string() : stem.substr(us + 1);
    };
    std::vector<std::string> taken;
    // Built after --only has been applied, so only the targets really shown rule out wall panels.
    for (auto& p : pictures) taken.push_back(number(fs::path(p).stem().string()));
    for (auto& e : fs::directory_iterator(fs::path(content) / "TapestryImages", ec)) {
        std::string stem = e.path().stem().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (stem.rfind("Panel_", 0) != 0) continue;
        std::string n = number(stem);
        // Compared as numbers, so "07" and "7" clash despite the different padding. Targets
        // without a suffix rule out nothing.
        bool clash = std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
            return !t.empty() && std::atoi(t.c_str()) == std::atoi(n.c_str());
        });
        if (!clash) walls.push_back(e.path().string());
    }
    std::sort(walls.begin(), walls.end());

    // Stays null without --y4m; the later writes and closes test it for that reason.
    std::FILE* video = nullptr;
    if (!y4m.empty() && !(video = std::fopen(y4m.c_str(), "wb"))) {
        std::fprintf(stderr, "quillmoor-target-frames: cannot write %s\n", y4m.c_str());
        return 1;
    }
    int index = 0;
    auto write = [&](const targetframes::Shot& shot) {
        targetframes::Rendered r;
        try {
            r = targetframes::Render(shot);
        } catch (const std::exception& e) {
            // A picture that cannot be read (a FIFO, a device, a broken file): said, not an abort.
            std::fprintf(stderr, "quillmoor-target-frames: %s\n", e.what());
            std::exit(1);
        }
        // Has to come before the index is advanced below: index 0 is what makes the first frame
        // bring the stream header with it.
        if (video && !targetframes::WriteY4mFrame(r.frame, fps, index == 0, video)) {
            std::fprintf(stderr, "quillmoor-target-frames: cannot write %s\n", y4m.c_str());
            std::exit(1);
        }
        char name[32];
        // Pads to at least four digits, so index 12 gives frame_0012 and 10000 simply grows to
        // five. The index moves on here, once per frame.
        std::snprintf(name, sizeof name, "frame_%04d%s", index++, extension.c_str());
        std::string error;
        if (!targetframes::WriteImage(r.frame, (fs::path(out) / name).string(), &error)) {
            std::fprintf(stderr, "quillmoor-target-frames: %s\n", error.c_str());
            std::exit(1);
        }
    };
    if (!conditions.empty() || negatives) {
        // Each target under each condition, then the negatives; what every frame
        // shows goes to truth.csv (frame, condition, targets separated by '+').
        FILE* truth = std::fopen((fs::path(out) / "truth.csv").string().c_str(), "w");
        if (!truth) {
            std::fprintf(stderr, "quillmoor-target-frames: cannot write %s/truth.csv\n", out.c_str());
            return 1;
        }
        std::fprintf(truth, "frame,condition,targets\n");
        auto stemOf = [](const std::string& p) { return fs::path(p).stem().string(); };
        // Logs the index of the frame about to be written, so it must be called just before write;
        // called after it, each row would name the following frame.
        auto mark = [&](const std::string& condition, const std::string& what) {
            std::fprintf(truth, "%d,%s,%s\n", index, condition.c_str(), what.c_str());
        };
        // Goes up by one per visit, for targets and negatives alike, and also picks the wall: with
        // five walls, seed 7 takes walls[2].
        uint32_t seed = 1;
        for (const auto& c : conditions)
            for (size_t t = 0; t < pictures.size(); ++t) {
                // The neighbour wraps round: three pictures give the pairs 0-1, 1-2 and 2-0. A
                // lone picture would be paired with itself, hence the skip for side-by-side.
                std::vector<std::string> pair = {pictures[t], pictures[(t + 1) % pictures.size()]};
                if (c == "side-by-side" && pictures.size() < 2) continue;
                targetframes::Shot wall;
                if (!walls.empty()) wall.background = walls[seed % walls.size()];
                wall.seed = seed;
                // The comma operator keeps both calls inside the loop. Bare wall frames carry the
                // condition's name but an empty targets column.
                for (int g = 0; g < gap; ++g) mark(c, ""), write(wall);
                bool code = stemOf(pictures[t]).rfind("QR_", 0) == 0;
                // The visit gets the same wall and seed as the bare frames before it. The seed is
                // raised only after its old value has been passed.
                for (auto& vf : targetframes::Visit(c, pair, code, wall.background, perTarget, seed++)) {
                    mark(c, stemOf(pictures[t]) + (c == "side-by-side" ? "+" + stemOf(pair[1]) : ""));
                    write(vf.shot);
                }
            }
        if (negatives) {
            std::vector<std::string> others;
            for (const char* folder : {"TapestryImages", "CollectableImages", "RegularAV9Images"})
                for (auto& e : fs::directory_iterator(fs::path(content) / folder, ec))
                    if (e.path().extension() == ".png") others.push_back(e.path().string());
            std::sort(others.begin(), others.end());
            // Added after the sort, so the four textures come last, in the order 0 to 3.
            for (int k = 0; k < 4; ++k) others.push_back("texture:" + std::to_string(k));
            for (const auto& p : others) {
                // Without any wall panels the background stays empty, which a shot takes as a
                // request for generated clutter.
                std::string bg = walls.empty() ? std::string() : walls[seed % walls.size()];
                for (auto& shot : targetframes::Negative(p, bg, perTarget, seed++)) {
                    mark("negative", "");
                    write(shot);
                }
            }
        }
        // Buffered data may reach the disk only on closing, so a full disk can first show up here.
        if (std::fclose(truth) != 0 || (video && std::fclose(video) != 0)) {
            std::fprintf(stderr, "quillmoor-target-frames: cannot finish writing into %s\n", out.c_str());
            return 1;
        }
        std::printf("%d frames of %zu targets in %zu conditions%s in %s\n", index, pictures.size(), conditions.size(),
                    negatives ? " and negatives" : "", out.c_str());
        return 0;
    }
    for (size_t t = 0; t < pictures.size(); ++t) {
        targetframes::Shot shot;
        if (!walls.empty()) shot.background = walls[t % walls.size()];
        shot.seed = uint32_t(t + 1);
        // The shot has no targets yet, so these frames show the background alone; the same shot
        // then serves the pass.
        for (int g = 0; g < gap; ++g) write(shot);
        for (int k = 0; k < perTarget; ++k) {
            // Runs from 0 to 1 over the pass: six frames give 0, 0.2, 0.4 and so on to 1. The
            // lower bound of 1 avoids dividing by zero for a single frame, which then gets 0.
            float s = float(k) / std::max(1, perTarget - 1);
            targetframes::Placement p;
            p.picture = pictures[t];
            // Size, position, roll and tilt all change linearly with s, like a slow camera sweep.
            // At s = 0.4 the size is 0.59, the centre 0.484, the roll -1.6 degrees and the tilt 8
            // degrees.
            p.size = 0.55f + 0.1f * s;
            p.centreX = 0.42f + 0.16f * s;
            p.roll = -8 + 16 * s;
            p.tiltY = 20 - 30 * s;
            // Replaces the list rather than adding to it, so each frame holds one placement.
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
