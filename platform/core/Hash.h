#pragma once

#include <atomic>
#include <memory>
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

// SHA-256 of bytes that come a piece at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(std::string_view bytes);
    // Ends it: 64 lower-case hex digits.
    std::string Hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
