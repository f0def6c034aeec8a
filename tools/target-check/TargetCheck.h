#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/media/CameraFrame.h"

// How well each target picture of a content folder can be recognised, and what
// the recognition makes of a camera sequence.
namespace targetcheck {

struct TargetScore {
    std::string file;  // name in Targets
    bool loaded = false;
    bool code = false;
    std::string codeText;
    int features = 0;
    float spread = 0;        // share of the picture's cells that hold features, 0-1
    float selfSimilar = 0;   // share of features with a near twin elsewhere in the picture, 0-1
    int score = 0;           // 0-100
    std::string reason;      // why the score is low, or why it cannot be used
    bool usable() const { return loaded && score >= kUsable; }
    static constexpr int kUsable = 30;
};

struct Alike {
    std::string a, b;
    float shared = 0;  // share of the smaller picture's features the other one explains
    bool tooAlike = false;
};

struct Report {
    std::vector<TargetScore> targets;
    std::vector<Alike> alike;  // pairs worth a word, most alike first
};

// `progress` hears (done, of) as the pictures are compared with each other.
using Progress = std::function<void(size_t done, size_t of)>;
Report ScoreTargets(const std::string& contentDir, const Progress& progress = {});

struct Event {
    int64_t frame = 0;
    double seconds = 0;
    std::string target;
    bool found = false;
};

struct Timeline {
    std::vector<Event> events;
    int64_t frames = 0;
    std::string error;  // the source could not be played
};

// Plays a camera source once through (at its own rate), recognising every usable
// target. With `annotateDir`, writes each frame in which a tracked target is
// seen, its outline and name drawn on it.
Timeline RunCamera(const std::string& contentDir, const std::string& source, const std::string& annotateDir);

}  // namespace targetcheck
