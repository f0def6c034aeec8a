#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// Reads the printed code (a QR code) in a picture: the text it holds, or none
// with the reason in `error` (not a picture, no code found, a code that cannot
// be read).
struct CodeReader {
    static std::optional<std::string> Decode(const std::string& path, std::string* error = nullptr);
    static std::optional<std::string> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // False where the build has no reader at all (the browser's): a code can
    // only be looked for there, not read.
    static bool InThisBuild();
};

}  // namespace platform
