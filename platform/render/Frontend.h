#pragma once

#include <string>

namespace platform {

class Runtime;

struct FrontendOptions {
    bool headless = false;
    std::string title = "Quillmoor Guide";
    int width = 540;
    int height = 960;
    std::string scriptPath;     // --script
    std::string screenshotDir;  // --screenshots
    bool kiosk = false;         // --kiosk: full screen, pointer hidden, closing refused
};

// Gives a runtime its input (with a scripted visit, if any), 2D and 3D
// triggers, UI events and layout, and drawing into a window or, headless, into
// an offscreen surface. Returns 0, or the exit code after printing why
// (1 for a bad script line or no window, 2 for an unreadable script or folder).
int InstallFrontend(Runtime& rt, const FrontendOptions& options, const std::string& program);

// At the end of a run with a screenshot folder: the last frame as "final.png".
void FinishFrontend(Runtime& rt, const FrontendOptions& options);

}  // namespace platform
