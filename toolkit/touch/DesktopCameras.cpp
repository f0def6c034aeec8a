#include "toolkit/touch/DesktopCameras.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/world/Camera.h"

namespace Kest {

using platform::Input;
using platform::KeyCode;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr float kMouseUnit = 0.1f;
}

Vector2 MouseMotion::Read() {
    Vector3 now = Input::mousePosition();
    // The first read has no earlier position and gives zero. After that a move from x = 100 to x =
    // 130 gives 3.
    Vector2 d = started_ ? Vector2{now.x - last_.x, now.y - last_.y} * kMouseUnit : Vector2{};
    last_ = now;
    started_ = true;
    return d;
}

std::optional<platform::Touch> MouseFinger::Read() {
    Vector3 at = Input::mousePosition();
    Vector2 now{at.x, at.y};
    Vector2 was = last_;
    last_ = now;
    if (Input::touchCount() > 0) return std::nullopt;
    platform::Touch t;
    t.fingerId = -1;
    t.position = now;
    if (Input::GetMouseButtonDown(0)) {
        t.phase = platform::TouchPhase::Began;
        return t;
    }
    t.deltaPosition = now - was;
    if (Input::GetMouseButton(0)) {
        t.phase = t.deltaPosition == Vector2{} ? platform::TouchPhase::Stationary : platform::TouchPhase::Moved;
        return t;
    }
    if (Input::GetMouseButtonUp(0)) {
        t.phase = platform::TouchPhase::Ended;
        return t;
    }
    return std::nullopt;
}

std::vector<platform::Touch> MouseFinger::Fingers() {
    std::optional<platform::Touch> mouse = Read();
    if (Input::touchCount() > 0) return Input::touches();
    if (mouse) return {*mouse};
    return {};
}

// ---------------------------------------------------------------- EditorCamera

void EditorCamera::Start() {
    if (dissableInbuild) {
        SetEnabled(false);
        return;
    }
    Vector3 e = transform()->eulerAngles();
    // Starts from the scene's own angles, so the first look movement continues from there instead
    // of snapping to zero.
    yaw = e.y;
    pitch = e.x;
}

void EditorCamera::Update() {
    platform::Transform* t = transform();
    const Vector3 was = t->position();
    Move();
    if (keepInside && t->position() != was) t->SetPosition(keepInside(t->position()));
}

void EditorCamera::Move() {
    platform::Transform* t = transform();
    const float dt = platform::Time::deltaTime();
    Vector2 mouse = mouse_.Read();
    const std::vector<platform::Touch> fingers = finger_.Fingers();
    // The right button flies; without it, the left one is a finger.
    if (Input::touchCount() == 0 && (fingers.empty() || Input::GetMouseButton(1))) {
        if (Input::GetMouseButton(1)) {
            yaw += lookSpeedH * mouse.x;
            pitch -= lookSpeedV * mouse.y;
            t->SetEulerAngles({pitch, yaw, 0});
            const float step = dt * dragSpeed * (Input::GetKey(KeyCode::LeftShift) ? 5.0f : 1.0f);
            Vector3 move;
            if (Input::GetKey(KeyCode::D)) move.x += 1;
            if (Input::GetKey(KeyCode::A)) move.x -= 1;
            if (Input::GetKey(KeyCode::E)) move.y += 1;
            if (Input::GetKey(KeyCode::Q)) move.y -= 1;
            if (Input::GetKey(KeyCode::W)) move.z += 1;
            if (Input::GetKey(KeyCode::S)) move.z -= 1;
            t->Translate(move * step);
        }
        if (Input::GetMouseButton(2)) t->Translate(Vector3{-mouse.x, -mouse.y, 0} * (dt * dragSpeed));
        t->Translate(Vector3{0, 0, Input::mouseScrollDelta().y * zoomSpeed});
        return;
    }
    const platform::Touch& first = fingers[0];
    yaw += lookSpeedH * 0.25f * first.deltaPosition.x;
    pitch -= lookSpeedV * 0.25f * first.deltaPosition.y;
    t->SetEulerAngles({pitch, yaw, 0});
    if (fingers.size() > 1) {
        const platform::Touch& second = fingers[1];
        t->Translate(Vector3{second.deltaPosition.x, 0, second.deltaPosition.y} * (dt * 0.25f));
    }
}

// ---------------------------------------------------------------- FPSCamera

void FPSCamera::Start() {
    platform::Transform* t = transform();
    t->SetPosition(startPosition);
    t->SetEulerAngles(startRotation);
    if (auto* cam = gameObject()->GetComponent<platform::Camera>()) cam->clearFlags = platform::CameraClearFlags::Skybox;
    Vector3 e = t->localEulerAngles();
    targetDirection = {e.x, e.y};
    if (characterBody) {
        Vector3 b = characterBody->transform()->localEulerAngles();
        targetCharacterDirection = {b.x, b.y};
    }
    mouse_.Read();
}

void FPSCamera::Update() {
    Vector2 raw = mouse_.Read();
    if (Input::GetMouseButtonDown(2)) Locked = !Locked;
    if (Locked) return;
    platform::Transform* t = transform();
    const Quaternion targetOrientation = Quaternion::Euler(targetDirection.x, targetDirection.y, 0);
    const Quaternion targetCharacterOrientation =
        Quaternion::Euler(targetCharacterDirection.x, targetCharacterDirection.y, 0);

    // Screen y grows upwards while the look's y is negated by its sensitivity:
    // negated once more, a mouse moved up looks up.
    Vector2 delta{raw.x * sensitivity.x * smoothing.x, -raw.y * sensitivity.y * smoothing.y};
    _smoothMouse.x = platform::Mathf::Lerp(_smoothMouse.x, delta.x, 1.0f / smoothing.x);
    _smoothMouse.y = platform::Mathf::Lerp(_smoothMouse.y, delta.y, 1.0f / smoothing.y);
    _mouseAbsolute = _mouseAbsolute + _smoothMouse;
    if (clampInDegrees.x < 360)
        _mouseAbsolute.x = std::clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);

    Quaternion pitchTurn = Quaternion::AngleAxis(-_mouseAbsolute.y, targetOrientation * Vector3::right());
    t->SetLocalRotation(pitchTurn * targetOrientation);
    // Takes effect from the next frame, as the look has always done.
    if (clampInDegrees.y < 360)
        _mouseAbsolute.y = std::clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

    if (platform::GameObject* body = characterBody.get()) {
        Quaternion yawTurn = Quaternion::AngleAxis(_mouseAbsolute.x, body->transform()->up());
        body->transform()->SetLocalRotation(yawTurn * targetCharacterOrientation);
    } else {
        Quaternion yawTurn = Quaternion::AngleAxis(_mouseAbsolute.x, t->InverseTransformDirection(Vector3::up()));
        t->SetLocalRotation(t->localRotation() * yawTurn);
    }

    const float step = platform::Time::deltaTime() * moveSpeed * (Input::GetKey(KeyCode::LeftShift) ? 7.0f : 1.0f);
    Vector3 move;
    if (Input::GetKey(KeyCode::W)) move.z += 1;
    if (Input::GetKey(KeyCode::S)) move.z -= 1;
    if (Input::GetKey(KeyCode::D)) move.x += 1;
    if (Input::GetKey(KeyCode::A)) move.x -= 1;
    t->Translate(move * step);
    Vector3 p = t->position();
    p.y = startPosition.y;
    t->SetPosition(keepInside ? keepInside(p) : p);
}

// ---------------------------------------------------------------- VirtualThumbstick

Vector3 VirtualThumbstick::Scaled(Vector2 position) {
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    // Both axes end up divided by width times height, so equal pixel distances count the same in
    // either direction.
    return {position.x / w / h, position.y / h / w, 0};
}

void VirtualThumbstick::Update() {
    const std::vector<platform::Touch> fingers = mouseFinger_.Fingers();
    if (!touching) {
        platform::EventSystem* es = platform::EventSystem::current();
        for (const platform::Touch& touch : fingers) {
            if (touch.phase != platform::TouchPhase::Began) continue;
            if (es && es->IsPointerOverGameObject(touch.fingerId)) continue;
            touching = true;
            currentTouch = touch;
            OnTap(touch.position);
            break;
        }
        return;
    }
    if (!hold) return;
    bool present = false;
    for (const platform::Touch& touch : fingers) present |= touch.fingerId == currentTouch.fingerId;
    // A finger that vanished without an end (a cancelled gesture) still lets go.
    if (!present) {
        OnLetgo();
        return;
    }
    for (const platform::Touch& touch : fingers) {
        if (touch.fingerId != currentTouch.fingerId) continue;
        currentTouch = touch;
        if (touch.phase == platform::TouchPhase::Moved) OnDrag(touch.position);
        else if (touch.phase == platform::TouchPhase::Ended || touch.phase == platform::TouchPhase::Canceled) OnLetgo();
    }
}

void VirtualThumbstick::OnTap(Vector2 position) {
    if (hold) return;
    transform()->SetPosition({position.x, position.y, transform()->position().z});
    if (movingBit) movingBit->SetPosition({position.x, position.y, movingBit->position().z});
    if (tShow) tShow->Show();
    // Kept in scaled units, since OnDrag subtracts it from a scaled position.
    tapPosition = Scaled(position);
    hold = true;
}

void VirtualThumbstick::OnDrag(Vector2 position) {
    Vector3 scaled = Scaled(position);
    Vector3 diff = scaled - tapPosition;
    // On a 1920 x 1080 screen 100 pixels give 100 / 2073600 * 10000 = 0.48. With the default
    // threshold of 0.5, full deflection comes at about 104 pixels.
    distance = diff.magnitude() * 10000.0f;
    Vector3 direction = diff.normalized();
    const float deflection = distance / moveTreshold;
    Vector3 v = direction * deflection;
    // Past the threshold the length is cut to 1 and the knob stops at its rim: direction (0.6,
    // 0.8) puts it at (150, 200) with a range of 250. Below it, the knob sits under the finger.
    if (deflection >= 1) {
        v = v.normalized();
        if (movingBit) movingBit->SetLocalPosition({v.x * rangeLimmiter, v.y * rangeLimmiter, 0});
    } else if (movingBit) {
        movingBit->SetPosition({position.x, position.y, movingBit->position().z});
    }
    onDrag.Invoke({v.x, v.y});
}

void VirtualThumbstick::OnLetgo() {
    // The zero tells listeners to stop; without it they would keep the last deflection.
    onDrag.Invoke({0, 0});
    if (tShow) tShow->Hide();
    hold = false;
    // Both flags must clear, or Update would not look for a new finger.
    touching = false;
}

}  // namespace Kest
