#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/services/input/Input.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// The mouse's movement since the last frame, in the look units of the desktop
// cameras (a tenth of a screen pixel's worth, so that one unit is a small turn).
class MouseMotion {
public:
    platform::Vector2 Read();

private:
    platform::Vector3 last_;
    bool started_ = false;
};

// The left mouse button as a finger (id -1) for the components that read
// fingers themselves: while no finger touches, a press begins it, a held move
// moves it and the release ends it. Read once a frame.
class MouseFinger {
public:
    std::optional<platform::Touch> Read();
    // The fingers on the screen, or else the mouse as one.
    std::vector<platform::Touch> Fingers();

private:
    platform::Vector2 last_;
};

// Where a camera may go: takes a wanted position, gives the one it gets.
using KeepInside = std::function<platform::Vector3(platform::Vector3)>;

// A free-fly camera for looking round a scene while developing: right mouse
// button to look, W A S D E Q to fly (left shift: faster), middle button to
// pan, wheel to zoom; one finger (or the left mouse button) looks, a second
// finger moves. It switches itself off unless told otherwise (dissableInbuild).
class EditorCamera : public platform::Component {
public:
    float lookSpeedH = 2;
    float lookSpeedV = 2;
    float zoomSpeed = 2;
    float dragSpeed = 5;
    bool dissableInbuild = true;
    float yaw = 0;
    float pitch = 0;
    // Walls it stops at; empty: it goes anywhere.
    KeepInside keepInside;

protected:
    void Start() override;
    void Update() override;

private:
    void Move();

    MouseMotion mouse_;
    MouseFinger finger_;
};

// A first-person camera: mouse look and W A S D walking at the start height.
// It starts locked; the middle mouse button (or SetLocked) frees it.
class FPSCamera : public platform::Component {
public:
    platform::Vector3 startPosition;
    platform::Vector3 startRotation;
    platform::Vector2 _mouseAbsolute;
    platform::Vector2 _smoothMouse;
    platform::Vector2 clampInDegrees{360, 180};
    bool lockCursor = false;
    platform::Vector2 sensitivity{2, -2};
    platform::Vector2 smoothing{3, 3};
    platform::Vector2 targetDirection;
    platform::Vector2 targetCharacterDirection;
    float moveSpeed = 1;
    bool Locked = true;
    platform::Ref<platform::GameObject> characterBody;
    // Walls it stops at; empty: it goes anywhere.
    KeepInside keepInside;

protected:
    void Start() override;
    void Update() override;

private:
    MouseMotion mouse_;
};

// Kept for scenes that place it; it does nothing.
class SmoothMouseLook : public platform::Component {};

// An on-screen stick placed where a finger (or the mouse) lands, off the UI; reports the
// drag's direction and deflection, at most length 1, through onDrag.
class VirtualThumbstick : public platform::Component {
public:
    platform::Ref<platform::RectTransform> movingBit;
    platform::Ref<KToggle> tShow;
    float moveTreshold = 0.5f;
    float rangeLimmiter = 250;
    platform::Vector3 tapPosition;
    platform::Touch currentTouch;
    bool hold = false;
    bool touching = false;
    float distance = 0;
    platform::KestVector2Event onDrag;

    void OnTap(platform::Vector2 position);
    void OnDrag(platform::Vector2 position);
    void OnLetgo();

    // A screen position scaled as the stick measures it.
    static platform::Vector3 Scaled(platform::Vector2 position);

protected:
    void Update() override;

private:
    MouseFinger mouseFinger_;
};

}  // namespace Kest
