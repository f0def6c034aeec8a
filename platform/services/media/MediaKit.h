#pragma once

// Inside the media module: what its entry point hands out.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/services/media/MediaModule.h"

namespace platform::media {

// The program's functions, as it handed them over at load.
const MediaHost& Host();

std::unique_ptr<CameraSource> OpenCamera(const std::string& spec, bool loop);
std::optional<std::string> DecodeCode(std::span<const uint8_t> bytes, std::string* error);
std::unique_ptr<VideoFrames> OpenVideo(const std::string& path, VideoFrames::Pixels pixels, std::string* error);
bool ReadVideoSound(const std::string& path, VideoSound* sound);

}  // namespace platform::media
