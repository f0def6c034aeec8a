#pragma once

// Internal to platform/: small SDL helpers shared by the renderer, textures,
// fonts and input. Never included from a public header.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/render/Texture.h"

namespace platform::sdl {

// PNG file bytes of top-down RGBA pixels.
std::vector<uint8_t> EncodePNG(const Color32* topDownPixels, int width, int height);

// Starts SDL's video and event subsystems for a window; false (with the reason)
// when there is no display.
bool InitVideo(std::string* error);
bool videoReady();

// Fonts: SDL_ttf is started once for the process.
bool InitFonts(std::string* error);

}  // namespace platform::sdl
