#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/services/input/Input.h"

namespace platform {

class RenderSystem;

// A raw input happening, from the window or from a script. Positions are
// screen pixels from the bottom-left corner.
struct InputEvent {
    enum class Kind { FingerDown, FingerMove, FingerUp, FingerCancel, MouseDown, MouseUp, MouseMove, MouseWheel,
                      KeyDown, KeyUp, Text };
    Kind kind = Kind::MouseMove;
    int id = 0;  // finger id or mouse button
    Vector2 position;
    Vector2 wheel;
    KeyCode key = KeyCode::None;
    std::string text;
};

// Builds each frame's Input state (in EarlyUpdate) from the queued events and,
// with a window, from the window's event queue. Events that would change the
// same finger, button or key twice in one frame wait for the next frame, so a
// press and a release never fall into the same frame; a real mouse button 0
// waits while fingers touch (the first finger is button 0 then).
class InputSystem : public Subsystem {
public:
    InputSystem();
    ~InputSystem() override;

    void Push(InputEvent e);
    // Reads the window's events too (quit, resize, fingers, mouse, keys, text).
    void AttachWindow(RenderSystem* render) { window_ = render; }

    // An unattended station: the window's close request is refused, the pointer
    // hides until the mouse moves (and again once it rests), and only the staff
    // chord (Ctrl+Alt+Shift+Q) ends the run.
    void SetKiosk(bool on);
    bool kiosk() const { return kiosk_; }
    // The window (or the desktop) asked the program to close.
    void OnWindowCloseRequest();
    // Seconds the pointer stays visible after the mouse last moved, in a kiosk.
    static constexpr double kPointerRestSeconds = 3;

    void EarlyUpdate() override;

    // Asked by text fields: show the platform's text input while one is focused.
    static void SetTextInputActive(bool on);

private:
    void PumpWindow();
    void BeginFrame();
    void Apply();

    void CheckStaffChord();
    void ShowPointer(bool shown);

    std::deque<InputEvent> queue_;
    RenderSystem* window_ = nullptr;
    bool kiosk_ = false;
    bool pointerShown_ = true;
    double pointerMovedAt_ = 0;
};

}  // namespace platform
