/*
 * Steers a camera around a focus point on a map. Input in Update changes target values for focus,
 * zoom and yaw; Place eases the current values towards them in LateUpdate and writes the
 * transform, so a drag and a GoTo end in the same kind of glide. The focus is held in the map's
 * local space and converted to world space for the bounds test and the final position. Without a
 * CurrentMap, Place returns early and the camera stays put. Zoom progress runs from 0 at the near
 * limit to 1 at the far one and also drives pitch and panning speed.
 */
#include "toolkit/touch/OrbitCamera.h"

#include <cmath>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/input/Input.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Physics.h"

namespace Kest {

using platform::Mathf;
using platform::Vector2;
using platform::Vector3;

// ---------------------------------------------------------------- the map

void OrbitCameraConstraints::Awake() {
    if (platform::Collider* c = collider.get()) c->gameObject()->layer = platform::kIgnoreRaycastLayer;
}

void OrbitCameraConstraints::Initialize() { OnMapInitialized.Invoke(); }

void OrbitCameraConstraints::Deinitialize() {
    OnMapDeInitialized.Invoke();
    OnCameraZoom.RemoveAllListeners();
    OnCameraRotate.RemoveAllListeners();
}

Vector3 OrbitCameraConstraints::ClosestPointOnBounds(Vector3 point) const {
    const platform::Collider* c = collider.get();
    return c ? c->bounds().ClosestPoint(point) : point;
}

platform::Collider* OrbitCameraConstraints::GetCollider() const { return collider.get(); }

// ---------------------------------------------------------------- the camera

float OrbitCamera::ScreenAngle(Vector2 p, Vector2 q) {
    const Vector2 v{q.x - p.x, q.y - p.y};
    const float length = v.magnitude();
    // Coinciding points have no direction, and dividing by their distance would give NaN.
    if (length < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, where acos returns NaN.
    const float cosine = Mathf::Clamp(v.x / length, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 57.29578f;
    // acos covers only 0 to 180 degrees, so a vector pointing down is mirrored: (0, -5) gives 90
    // from acos and 270 as the result.
    return v.y < 0 ? 360.0f - angle : angle;
}

platform::Transform* OrbitCamera::MapSpace() const {
    OrbitCameraConstraints* map = CurrentMap.get();
    return map ? map->transform() : nullptr;
}

void OrbitCamera::SetMap(OrbitCameraConstraints* map) {
    if (!map) {
        platform::Debug::LogError("ERROR. NO Map", this);
        CurrentMap.Reset();
        Interactable = false;
        return;
    }
    CurrentMap = map;
    if (platform::Camera* cam = Cam.get()) {
        cam->nearClipPlane = map->CameraPlanes.x;
        cam->farClipPlane = map->CameraPlanes.y;
    }
    // Limits and speeds are copied, so a later change to these fields of the map reaches the
    // camera only through another SetMap.
    zoomMinMax = map->zoomMinMax;
    pitchMinMax = map->pitchMinMax;
    minMaxSpeed = map->minMaxSpeed;
    zoomSpeed = map->zoomSpeed;
    rotationSpeed = map->rotationSpeed;
    velocitySpeed = map->velocitySpeed;
    pitchCurve = map->pitchCurve;
    // OriginPos is a point in the map's local space, hence the TransformPoint for LastWorldpos.
    currentPossition = targetPosition = map->OriginPos;
    targetRotation.y = map->originYrotation;
    LastWorldpos = map->transform()->TransformPoint(currentPossition);
    // The map's own starting zoom gives way at once to the farthest one.
    Current_Zoom = Target_Zoom = zoomMinMax.y;
    zoomRange = 1;
    targetRotation.x = currentRotation.x = pitchMinMax.y;
    currentRotation.y = targetRotation.y;
    Interactable = true;
}

void OrbitCamera::SetTarget(platform::Transform* target, bool follow) {
    currentTarget = target;
    followTarget = follow;
}

void OrbitCamera::GoTo(platform::Transform* t) {
    if (!t) return;
    const Vector3 p = t->position();
    targetPosition = {p.x, 0, p.z};
}

void OrbitCamera::GoTo(platform::Transform* t, float zoom) {
    Target_Zoom = zoom;
    GoTo(t);
}

void OrbitCamera::SetInteractability(bool flag) {
    platform::Debug::Log(std::string("Set camera Interactability: ") + (flag ? "True" : "False"), this);
    Interactable = flag;
}

float OrbitCamera::Get_Zoom_Progress() const { return Mathf::InverseLerp(zoomMinMax.x, zoomMinMax.y, Current_Zoom); }

float OrbitCamera::Get_Zoom_At(float progress) const { return Mathf::Lerp(zoomMinMax.x, zoomMinMax.y, progress); }

void OrbitCamera::Start() {
    platform::Application::SetTargetFrameRate(60);
    zoomRange = Mathf::InverseLerp(zoomMinMax.x, zoomMinMax.y, Current_Zoom);
    targetRotation.x = currentRotation.x = PitchBlend(zoomRange);
    // Starting the yaw on its target keeps the camera from swinging round in the first frames.
    currentRotation.y = targetRotation.y;
    Place();
}

void OrbitCamera::Update() {
    if (Interactable) TouchInput();
    const bool closer = Current_Zoom < panelZoomValue;
    // Calls the screen once per crossing of panelZoomValue instead of every frame. The eased zoom
    // is tested, so the switch comes when the camera gets there, not when the pinch asks for it.
    if (closer != hasPanelShown) {
        hasPanelShown = closer;
        if (KMapScreen* screen = tapestryListCanvas.get()) screen->ShowPanelNumbers(closer);
    }
}

// Three or more fingers do nothing, and the mouse is read only while no finger is down.
void OrbitCamera::TouchInput() {
    const int count = platform::Input::touchCount();
    if (count == 2) {
        TouchRotatezoom(platform::Input::GetTouch(0), platform::Input::GetTouch(1));
    } else if (count == 1) {
        const platform::Touch t = platform::Input::GetTouch(0);
        // Panning needs TouchDetected, which is raised below when a touch begins off the UI.
        if (t.phase == platform::TouchPhase::Moved && TouchDetected) {
            Translated({-t.deltaPosition.x, -t.deltaPosition.y});
        } else if (t.phase == platform::TouchPhase::Began) {
            platform::EventSystem* events = platform::EventSystem::current();
            if (!events || !events->IsPointerOverGameObject(t.fingerId)) TouchDetected = true;
        }
        if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled) TouchDetected = false;
    } else if (count == 0) {
        MouseInput();
    }
}

void OrbitCamera::MouseInput() {
    const Vector3 m = platform::Input::mousePosition();
    const Vector2 mouse{m.x, m.y};
    // The press only decides whether the drag may pan. lastMouse_ is refreshed on every call, so
    // the next frame has a movement of one frame to pass on.
    if (platform::Input::GetMouseButtonDown(0)) {
        platform::EventSystem* events = platform::EventSystem::current();
        mousePanning_ = !events || !events->IsPointerOverGameObject(-1);
    } else if (platform::Input::GetMouseButton(0) && mousePanning_) {
        Translated({lastMouse_.x - mouse.x, lastMouse_.y - mouse.y});
    } else if (!platform::Input::GetMouseButton(0)) {
        mousePanning_ = false;
    }
    lastMouse_ = mouse;
    const float wheel = platform::Input::mouseScrollDelta().y;
    if (wheel != 0) {
        platform::EventSystem* events = platform::EventSystem::current();
        // The minus sign matches the pinch: a wheel value of 1 becomes -40 with the default
        // mouseWheelPixels, the same as two fingers spreading by 40 pixels.
        if (!events || !events->IsPointerOverGameObject(-1)) Zoom(-wheel * mouseWheelPixels);
    }
}

void OrbitCamera::TouchRotatezoom(const platform::Touch& touch1, const platform::Touch& touch2) {
    if (touch1.phase != platform::TouchPhase::Moved && touch2.phase != platform::TouchPhase::Moved) return;
    const Vector2 p1 = touch1.position, p2 = touch2.position;
    // The previous positions are rebuilt from the deltas, so no finger state is kept between
    // frames.
    const Vector2 was1{p1.x - touch1.deltaPosition.x, p1.y - touch1.deltaPosition.y};
    const Vector2 was2{p2.x - touch2.deltaPosition.x, p2.y - touch2.deltaPosition.y};
    // Fingers going from 200 to 250 pixels apart give -50, which lowers Target_Zoom and brings the
    // camera closer.
    Zoom(Vector2::Distance(was1, was2) - Vector2::Distance(p1, p2));

    // DeltaAngle takes the short way round: a twist from 359 to 1 degree counts as 2, not -358,
    // and turns the yaw by 4 at a rotationSpeed of 2.
    targetRotation.y += Mathf::DeltaAngle(ScreenAngle(was1, was2), ScreenAngle(p1, p2)) * rotationSpeed;
    if (targetRotation.y > 360)
        targetRotation.y -= 360;
    else if (targetRotation.y < 0)
        targetRotation.y += 360;
    OnCameraRotate.Invoke(targetRotation.y / 360.0f);
}

void OrbitCamera::Zoom(float amount) {
    // With a zoomSpeed of 2 and limits of 90 and 600, an amount of -50 takes the target from 300
    // to 200, and zoomRange becomes 110 / 510, about 0.22.
    Target_Zoom = Mathf::Clamp(Target_Zoom + zoomSpeed * amount, zoomMinMax.x, zoomMinMax.y);
    zoomRange = Mathf::InverseLerp(zoomMinMax.x, zoomMinMax.y, Target_Zoom);
    targetRotation.x = PitchBlend(zoomRange);
    OnCameraZoom.Invoke(zoomRange);
}

void OrbitCamera::Translated(Vector2 delta) {
    // While following, movements below the threshold are dropped. A larger one ends the following,
    // reports it and pans within the same call.
    if (followTarget) {
        if (delta.magnitude() < stopFolowingTreshold) return;
        followTarget = false;
        if (onStopFolowingTarget) onStopFolowingTarget();
    }
    // Turns the screen movement by the camera's yaw, so the pan runs along the screen's axes
    // whichever way the camera faces. At a yaw of 90, a delta of (0, 1) gives x = 1 and z = 0.
    const float a = transform()->eulerAngles().y * Mathf::Deg2Rad;
    const float x = delta.y * std::sin(a) + delta.x * std::cos(a);
    const float z = delta.y * std::cos(a) - delta.x * std::sin(a);
    // Panning is quicker from farther out: speeds of 5 and 20 at a zoomRange of 0.5 give 12.5.
    const float speed = minMaxSpeed.x + (minMaxSpeed.y - minMaxSpeed.x) * zoomRange;
    const float step = platform::Time::deltaTime() * speed;
    targetPosition = targetPosition + Vector3{x * step, 0, z * step};
    if (OrbitCameraConstraints* map = CurrentMap.get()) {
        platform::Transform* space = map->transform();
        // The bounds are in world space, so the focus goes there, is limited and comes back to map
        // space.
        targetPosition = space->InverseTransformPoint(map->ClosestPointOnBounds(space->TransformPoint(targetPosition)));
    }
}

// Running after Update lets the camera use the input of the same frame.
void OrbitCamera::LateUpdate() { Place(); }

void OrbitCamera::Place() {
    platform::Transform* space = MapSpace();
    if (!Unlocked || !space) return;
    const float dt = platform::Time::deltaTime();
    // The zoom is eased first because the pitch below is read from the new Current_Zoom.
    Current_Zoom = Mathf::SmoothDamp(Current_Zoom, Target_Zoom, Zoom_Velocity, velocitySpeed, dt);

    const float pitch = PitchBlend(pitchCurve.Evaluate(Get_Zoom_Progress()));
    currentRotation.x = Mathf::SmoothDampAngle(currentRotation.x, pitch, rotationVelocity.x, velocitySpeed, dt);
    currentRotation.y =
        Mathf::SmoothDampAngle(currentRotation.y, targetRotation.y, rotationVelocity.y, velocitySpeed, dt);

    // Refreshed before the smoothing, so a moving target is chased from its present place. This
    // overwrites any targetPosition set by GoTo while following is on.
    if (followTarget)
        if (platform::Transform* target = currentTarget.get()) {
            Vector3 local = space->InverseTransformPoint(target->position());
            targetPosition = {local.x, 0, local.z};
        }
    currentPossition = Vector3::SmoothDamp(currentPossition, targetPosition, positionVelocity, velocitySpeed,
                                           platform::Mathf::Infinity, dt);
    LastWorldpos = space->TransformPoint(currentPossition);

    const platform::Quaternion rotation = platform::Quaternion::Euler(currentRotation.x, currentRotation.y, 0);
    transform()->SetRotation(rotation);
    // Backs away from the focus by the zoom distance along the camera's own view axis, which keeps
    // the focus in the middle of the view at any pitch or yaw.
    transform()->SetPosition(LastWorldpos + rotation * Vector3{0, 0, -Current_Zoom});
}

}  // namespace Kest
