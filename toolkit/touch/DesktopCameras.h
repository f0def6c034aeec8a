#pragma once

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

// A free-fly camera for looking round a scene while developing: right mouse
// button to look, W A S D E Q to fly (left shift: faster), middle button to
// pan, wheel to zoom; one finger looks, a second one moves. It switches itself
// off unless told otherwise (dissableInbuild).
class EditorCamera : public platform::Component {
public:
    float lookSpeedH = 2;
    float lookSpeedV = 2;
    float zoomSpeed = 2;
    float dragSpeed = 5;
    bool dissableInbuild = true;
    float yaw = 0;
    float pitch = 0;

protected:
    void Start() override;
    void Update() override;

private:
    MouseMotion mouse_;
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

protected:
    void Start() override;
    void Update() override;

private:
    MouseMotion mouse_;
};

// Kept for scenes that place it; it does nothing.
class SmoothMouseLook : public platform::Component {};

// An on-screen stick placed where a finger lands (off the UI); reports the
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
};

}  // namespace Kest
