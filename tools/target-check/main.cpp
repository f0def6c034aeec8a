// quillmoor-target-check [--content DIR] [--camera SOURCE [--annotate DIR]]:
// how well each target picture can be recognised, and what a camera sees.
// Exit 0 all usable, 1 a target is unusable (or the camera cannot play), 2 bad usage.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "tools/target-check/TargetCheck.h"

namespace {

constexpr const char* kName = "quillmoor-target-check";

// The stream is a parameter because requested help goes to standard output, while help after a
// mistake goes to the error stream.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s [--content DIR] [--camera SOURCE] [--annotate DIR]\n"
                 "  --content DIR    the exhibition content folder (default the sample exhibition)\n"
                 "  --camera SOURCE  also play a camera source once through: /dev/videoN or N, a video\n"
                 "                   file, or a folder of pictures (DIR or DIR@FPS); prints when each\n"
                 "                   target is found and lost\n"
                 "  --annotate DIR   with --camera: write the frames with targets, outlined, into DIR\n"
                 "  --help           show this help and exit\n"
                 "Scores every picture in Targets from 0 to 100 (features, their spread, repeats) and\n"
                 "warns of pictures too alike to tell apart. Exit status: 0 all usable, 1 a target\n"
                 "is unusable or the camera cannot be played, 2 bad usage.\n",
                 kName);
}

// Returns the exit status, so that main can report and leave in one statement.
int BadUsage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    Usage(stderr);
    return 2;
}

}  // namespace

// Reads all arguments before checking how they fit together, then scores the targets and last
// plays the camera. Unusable targets do not stop the camera run; they only settle the exit status.
int main(int argc, char** argv) {
    std::string content = platform::Application::DefaultContentPath(), camera, annotate;
    bool hasCamera = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves i past the value it takes, so the loop does not read it again as an option. An
        // empty value counts as a missing one.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return !into.empty();
        };
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--content") {
            if (!value(content)) return BadUsage("--content needs a folder");
        } else if (arg == "--camera") {
            if (!value(camera)) return BadUsage("--camera needs a source");
            hasCamera = true;
        } else if (arg == "--annotate") {
            if (!value(annotate)) return BadUsage("--annotate needs a folder");
        } else {
            return BadUsage("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (!platform::Files::DirectoryExists(content)) return BadUsage("no content folder '" + content + "'");
    // Checked after the loop, so that --annotate may stand before --camera.
    if (!annotate.empty() && !hasCamera) return BadUsage("--annotate needs --camera");

    // Many targets take a while: where each stands, on the error stream, when someone watches.
    const bool watched = ::isatty(2);
    targetcheck::Report report = targetcheck::ScoreTargets(content, [watched](size_t done, size_t of) {
        // Below 20 pictures nothing is shown. The carriage return rewrites one line in place, and
        // the line feed at the last picture frees it for what follows.
        if (!watched || of < 20) return;
        std::fprintf(stderr, "\rcomparing the pictures: %zu of %zu", done, of);
        if (done == of) std::fprintf(stderr, "\n");
    });
    if (report.targets.empty()) {
        std::printf("%s/Targets: no target pictures\n", content.c_str());
        // A folder without pictures counts as a failure, and a requested camera is not played.
        return 1;
    }
    int unusable = 0;
    for (const auto& t : report.targets) {
        if (!t.loaded) {
            // Names are padded to 22 columns so the scores line up. The tests look for this exact
            // spacing, so a change here must be made there too.
            std::printf("%-22s unusable: %s\n", t.file.c_str(), t.reason.c_str());
        } else if (t.code) {
            std::printf("%-22s %3d  printed code \"%s\"\n", t.file.c_str(), t.score, t.codeText.c_str());
        } else {
            // The reason follows the figures even for a usable picture, as a hint for improving
            // it.
            std::printf("%-22s %3d  %d features, spread %d %%, repeats %d %%%s%s\n", t.file.c_str(), t.score, t.features,
                        int(t.spread * 100), int(t.selfSimilar * 100), t.reason.empty() ? "" : ": ", t.reason.c_str());
            if (!t.usable()) std::printf("%-22s unusable: score below %d\n", t.file.c_str(), targetcheck::TargetScore::kUsable);
        }
        // Adds 1 for a target that did not load or scored too low, and 0 otherwise.
        unusable += !t.usable();
    }
    for (const auto& a : report.alike) {
        // Both kinds of line are advice only: neither changes the exit status.
        if (a.tooAlike)
            std::printf("warning: %s and %s are too alike to tell apart (%d %% shared)\n", a.a.c_str(), a.b.c_str(),
                        int(a.shared * 100));
        else
            std::printf("note: %s and %s share %d %% of their features\n", a.a.c_str(), a.b.c_str(), int(a.shared * 100));
    }
    int code = unusable ? 1 : 0;
    if (hasCamera) {
        targetcheck::Timeline tl = targetcheck::RunCamera(content, camera, annotate);
        // An error can come after part of the source has played, so the events and totals below
        // are printed all the same.
        if (!tl.error.empty()) {
            std::printf("camera '%s': %s\n", camera.c_str(), tl.error.c_str());
            code = 1;
        }
        for (const auto& e : tl.events)
            std::printf("%8.2f s  frame %5lld  %-5s %s\n", e.seconds, static_cast<long long>(e.frame),
                        e.found ? "found" : "lost", e.target.c_str());
        std::printf("camera '%s': %lld frames, %zu events\n", camera.c_str(), static_cast<long long>(tl.frames), tl.events.size());
    }
    return code;
}
