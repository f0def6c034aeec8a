#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// SHA-256 as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// The file's, read in pieces; none with the reason when it cannot be read or
// `cancel` is set meanwhile.
std::optional<std::string> Sha256OfFile(const std::string& path, std::string* error = nullptr,
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace platform
