#pragma once

#include <vector>

#include "platform/services/audio/AudioClip.h"

namespace platform {

// Plays a clip faster or slower without changing its pitch (WSOLA): the output
// is built from overlapping windowed grains of the clip, each taken where it
// best continues the one before (a cross-correlation search near the place the
// speed asks for), so speech keeps its voice at 0.75x or 1.5x.
class TimeStretch {
public:
    // Mixes `frames` stereo frames of `clip` into `out` (added, times `gain`)
    // from `position` (clip frames), which advances `speed` times as fast as at
    // the normal rate. False once the clip has ended.
    bool Mix(const AudioClip& clip, double& position, double speed, int outputRate, float gain, float* out,
             int frames);
    // Forget the grains: after a seek, a new clip or a change of speed.
    void Reset();

private:
    void NextGrain(const AudioClip& clip, double speed, int outputRate);
    // The clip resampled to the output rate from `at` (clip frames), `count` frames.
    void Read(const AudioClip& clip, double at, double step, int count, std::vector<float>& into) const;

    int grain_ = 0;              // output frames in a grain (two hops)
    int hop_ = 0;
    int search_ = 0;             // output frames searched either side
    int rate_ = 0;
    std::vector<float> tail_;    // stereo: the second half of the last grain, windowed
    std::vector<float> ready_;   // stereo: one hop of finished output
    int readyAt_ = 0;            // frames of ready_ already mixed
    double nominal_ = 0;         // where the speed says the next grain starts (clip frames)
    double hopStart_ = 0;        // the nominal place of the hop being played
    double lastGrain_ = -1;      // where the last grain was taken from; < 0: none yet
    double expected_ = -1;       // the position this stretcher last wrote; another one is a seek
    std::vector<float> scratch_, reference_, candidates_;
};

}  // namespace platform
