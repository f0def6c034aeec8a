#pragma once

// Internal: the current frame's input, written by InputSystem, read by Input.

#include <array>
#include <string>
#include <vector>

#include "platform/services/input/Input.h"

namespace platform::input {

struct State {
    std::vector<Touch> touches;
    std::array<bool, 3> held{}, down{}, up{};
    Vector2 mouse;
    Vector2 wheel;
    // The first finger as mouse button 0.
    int primaryFinger = -1;
    bool emuHeld = false, emuDown = false, emuUp = false;
    bool mouseFollowsTouch = false;
    Vector2 emuPosition;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{}, keyDown{}, keyUp{};
    std::string text;
};

State& state();

}  // namespace platform::input
