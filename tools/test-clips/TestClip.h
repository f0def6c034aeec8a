#pragma once

#include <string>

// Small video files for the video player's tests: MPEG-4 pictures of one flat
// colour per second (red, green, blue, then again) over a PCM tone, in Matroska.
namespace testclips {

struct ClipSpec {
    int width = 64;
    int height = 48;
    int fps = 10;
    double seconds = 2;
    bool sound = true;
    int sampleRate = 22050;
};

// The colour of second `s` of a clip: 0 red, 1 green, 2 blue, repeating.
inline void ColourOfSecond(int s, unsigned char rgb[3]) {
    rgb[0] = s % 3 == 0 ? 220 : 0;
    rgb[1] = s % 3 == 1 ? 200 : 0;
    rgb[2] = s % 3 == 2 ? 220 : 0;
}

// False, with the reason, when the file cannot be written.
bool WriteClip(const std::string& path, const ClipSpec& spec, std::string* error = nullptr);

}  // namespace testclips
