#pragma once

// Shared by the fuzz targets: the same entry point runs under libFuzzer (the
// fuzz preset) and over the saved inputs in the normal tests (Replay.cpp).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/core/Log.h"

namespace fuzz {

// The log would print every rejected input; the readers still log as usual.
inline void Quiet() {
    static bool once = [] {
        platform::Debug::SetPrintEnabled(false);
        return true;
    }();
    (void)once;
}

// A property every input must keep; breaking it is a finding like a crash.
inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

// A folder of this process's own in memory-backed storage when there is one,
// for targets that read files as the guide does.
inline const std::string& ScratchDir() {
    namespace fs = std::filesystem;
    struct Dir {
        std::string path;
        Dir() {
            fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
            path = (base / ("qm-fuzz-" + std::to_string(::getpid()))).string();
            fs::create_directories(path);
        }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Dir dir;
    return dir.path;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
