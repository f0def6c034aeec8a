#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/services/media/CameraFrame.h"

// Camera frames made from an exhibition's target pictures, with where each
// target lies: the test and benchmark material of the image tracking.
namespace targetframes {

struct Placement {
    std::string picture;    // path of the target picture
    float size = 0.5f;      // its longer side, as a share of the frame's height
    float centreX = 0.5f;   // share of the frame's width
    float centreY = 0.5f;   // share of the frame's height
    float roll = 0;         // degrees, in the picture's plane
    float tiltX = 0;        // degrees, top edge away from the camera
    float tiltY = 0;        // degrees, right edge away from the camera
    float cover = 0;        // share of the picture hidden from its right edge (a hand)
};

struct Shot {
    int width = 640;
    int height = 480;
    std::string background;  // a picture behind the targets; empty: generated clutter
    std::vector<Placement> targets;
    float blur = 0;     // Gaussian sigma, pixels
    float noise = 0;    // standard deviation, grey levels
    float light = 1;    // brightness factor: 0.35 dim, 1.6 bright
    float motion = 0;       // length of a straight motion smear, pixels
    float motionAngle = 0;  // its direction, degrees
    float glare = 0;        // strength of a bright reflection over the first target, 0-1
    int jpegQuality = 0;    // the frame passed through JPEG at this quality; 0: not
    uint32_t seed = 1;  // clutter and noise
};

struct Rendered {
    platform::CameraFrame frame;
    std::vector<platform::Outline> outlines;  // one per placement
};

// Throws std::runtime_error naming a picture that cannot be read.
Rendered Render(const Shot& shot);

// The conditions a gallery puts a target in, by name: "easy" (a handheld camera,
// the target a third to three quarters of the frame) and the hard ones.
const std::vector<std::string>& Conditions();
const std::vector<std::string>& HardConditions();

// One visit: `frames` frames with the pictures in view under a condition (two
// pictures side by side for "side-by-side", else one; the second is ignored).
// A hand covers pictures from the first frame, but a printed code only from the
// third (`code`): a code half hidden before it was ever read cannot be read.
// The last half of the frames are still. Throws std::invalid_argument for an
// unknown condition.
struct VisitFrame {
    Shot shot;
    bool still = false;
};
std::vector<VisitFrame> Visit(const std::string& condition, const std::vector<std::string>& pictures, bool code,
                              const std::string& wall, int frames, uint32_t seed);

// Pictures that are not targets, shown as a camera would see them: "texture:N"
// makes a woven, grained or printed texture (N picks which) instead of a file,
// and a picture with transparency is shown on a screen's dark ground.
std::vector<Shot> Negative(const std::string& picture, const std::string& wall, int frames, uint32_t seed);

// A frame as a picture file, PNG or JPEG by the name's extension; false with the reason.
bool WriteImage(const platform::CameraFrame& frame, const std::string& path, std::string* error = nullptr);

// A frame appended to a YUV4MPEG2 video (4:2:0, studio range), the stream's
// header first when `first`; all frames of one video have the first one's size.
bool WriteY4mFrame(const platform::CameraFrame& frame, int fps, bool first, std::FILE* out);

}  // namespace targetframes
