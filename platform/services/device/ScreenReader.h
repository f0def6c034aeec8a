#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One element of what a screen reader finds over the guide's picture.
struct ScreenReaderNode {
    uint64_t id = 0;   // the control's own, stable while it lives
    std::string role;  // "button", "radio", "slider", "heading", "text"
    std::string label;
    // Its box on the screen, in screen pixels from the top left.
    float x = 0, y = 0, width = 0, height = 0;
    int checked = -1;  // a radio button's state: 1 chosen, 0 not; -1 for other roles

    bool operator==(const ScreenReaderNode&) const = default;
};

// The page's accessibility tree in the browser build: the front-most screen's
// controls as elements over the canvas, so TalkBack and VoiceOver can find,
// read and press them; and a live region for what appears. The desktop build
// keeps the same record without handing it on (no screen reader bridge there).
struct ScreenReader {
    // True where a page shows the tree (the browser), or after Enable (tests).
    static bool Wanted();
    static void Enable(bool on);
    // Replaces the tree by `nodes` in reading order; `focused` (an id, or 0)
    // is the control in the keyboard ring. Unchanged trees are not sent again.
    static void Show(const std::vector<ScreenReaderNode>& nodes, uint64_t focused);
    static const std::vector<ScreenReaderNode>& Shown();
    // Says `text` politely, once.
    static void Announce(const std::string& text);
    static const std::vector<std::string>& Announced();

    // What the visitor did through the tree: controls pressed (oldest first)
    // and the control the reader's focus went to (0: none since the last call).
    static void Pressed(uint64_t id);
    static void Focused(uint64_t id);
    static std::vector<uint64_t> TakePressed();
    static uint64_t TakeFocused();
};

}  // namespace platform
