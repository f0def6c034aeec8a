#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector.h"

namespace platform {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger on the screen this frame. Positions are screen pixels from the
// bottom-left corner, y up.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;    // where it began
    Vector2 deltaPosition;  // movement since the last frame
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None = 0,
    Backspace, Tab, Return, Escape, Space, Delete,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    Home, End, PageUp, PageDown, Insert,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash,
    Count
};

// The input of the current frame: fingers, mouse, keys and typed text, read
// from the window or from a scripted visit before any Update runs. The first
// finger also acts as mouse button 0 (down, held and up with it, and the mouse
// position follows it), as on a phone; code that wants real fingers asks
// touchCount first.
struct Input {
    static int touchCount();
    // Out-of-range indices give a default touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // "LeftControl", "Return", "A", "Alpha1", ... (case-insensitive), also
    // "ctrl", "enter", "esc", "backspace" and single letters or digits.
    static std::optional<KeyCode> KeyFromName(std::string_view name);
    static std::string KeyName(KeyCode key);
};

}  // namespace platform
