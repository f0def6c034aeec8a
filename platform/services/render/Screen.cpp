/*
 * Holds the process-wide drawing size, which changes only through ReportSize.
 */
#include "platform/services/render/Screen.h"

#include <algorithm>

namespace platform {

namespace {
int g_width = 540;
int g_height = 960;
std::function<void(int, int)> g_resize;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetResolution(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // With a handler set, width() and height() keep their old values until the new size is
    // reported back.
    if (g_resize) g_resize(width, height);
    else ReportSize(width, height);
}

void Screen::ReportSize(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

void Screen::SetResizeHandler(std::function<void(int, int)> handler) { g_resize = std::move(handler); }

}  // namespace platform
