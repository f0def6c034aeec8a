#pragma once

#include <functional>

namespace platform {

// The size of what is drawn into: the window's drawable area, or the headless
// surface. Screen positions are pixels from the bottom-left corner, y up.
struct Screen {
    static int width();
    static int height();
    // Resizes the window or the headless surface (at least 1 x 1).
    static void SetResolution(int width, int height);

    // Used by the renderer: it reports size changes, and takes resize requests.
    static void ReportSize(int width, int height);
    static void SetResizeHandler(std::function<void(int, int)> handler);
};

}  // namespace platform
