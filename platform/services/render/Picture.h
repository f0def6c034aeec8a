#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/render/Texture.h"

namespace platform {

// A PNG or JPEG picture as 8-bit RGBA, rows top-down: the decoder textures use,
// for the platform's other readers of pictures (camera frames, target pictures).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

// Any thread. None, with the reason in error, for bytes that are not a whole PNG
// or JPEG of at most Texture2D::kMaxPictureSide a side.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, std::string* error = nullptr);
// The file read whole, then decoded; a missing file says so in error.
std::optional<Picture> LoadPicture(const std::string& path, std::string* error = nullptr);
// The decoder keeps its error texts per thread: a thread of our own that
// decoded pictures calls this before it ends.
void PictureThreadEnds();

}  // namespace platform
