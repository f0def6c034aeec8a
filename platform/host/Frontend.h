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

// The longest the window sleeps at once while idle, so that checks made every
// frame (an idle time-out, a poll) still run a few times a second.
constexpr double kIdleHeartbeatSeconds = 0.25;

// How long a window may sleep after this frame, waiting for input: 0 while
// anything moves (the frame was drawn, a frame task waits a frame, a sound
// plays), else until the earliest timed wait ends, at most the heartbeat.
double IdleSeconds(Runtime& rt);

// Sleeps until the window has an event or the time is up (the event stays
// queued for the next frame).
void WaitForWindowEvent(double seconds);

// At the end of a run with a screenshot folder: the last frame as "final.png".
void FinishFrontend(Runtime& rt, const FrontendOptions& options);

}  // namespace platform
