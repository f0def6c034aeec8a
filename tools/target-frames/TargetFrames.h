#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vision/CameraFrame.h"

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
    uint32_t seed = 1;  // clutter and noise
};

struct Rendered {
    platform::CameraFrame frame;
    std::vector<platform::Outline> outlines;  // one per placement
};

// Throws std::runtime_error naming a picture that cannot be read.
Rendered Render(const Shot& shot);

// A frame as a picture file, PNG or JPEG by the name's extension; false with the reason.
bool WriteImage(const platform::CameraFrame& frame, const std::string& path, std::string* error = nullptr);

// A frame appended to a YUV4MPEG2 video (4:2:0, studio range), the stream's
// header first when `first`; all frames of one video have the first one's size.
bool WriteY4mFrame(const platform::CameraFrame& frame, int fps, bool first, std::FILE* out);

}  // namespace targetframes
