#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Application.h"

namespace app {

// Content texts are read whole and parsed on the main thread: one far larger than
// any exhibition needs (a broken or hostile download) is refused, not parsed.
struct ContentLimits {
    // "maxContentTextBytes" in settings.json: each trail text and the questions text.
    int64_t maxContentTextBytes = 5 * 1024 * 1024;

    template <class F> void Fields(F& f) { f("maxContentTextBytes", maxContentTextBytes); }

    static ContentLimits Load(const std::string& contentFolder = platform::Application::settingsPath());
    // "" when a text of this many bytes may be read; else why not, for the log.
    std::string Refusal(size_t bytes) const;
};

}  // namespace app
