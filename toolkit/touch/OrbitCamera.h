#pragma once

#include <functional>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"

namespace platform {
class Camera;
class Collider;
class Transform;
struct Touch;
}  // namespace platform

namespace Kest {

// What the map camera asks of the screen that shows the map: the panel numbers
// on, when the camera comes closer than its threshold, and off again.
class KMapScreen : public platform::Component {
public:
    virtual void ShowPanelNumbers(bool show) = 0;
};

// The map under an orbit camera: the box the camera's focus stays in, and the
// limits and speeds the camera takes over when the map is set.
class OrbitCameraConstraints : public platform::Component {
public:
    platform::Ref<platform::Collider> collider;
    platform::Vector3 OriginPos{0, 0, 0};
    float originZoom = 1;
    float originYrotation = 0;
    platform::Vector2 zoomMinMax{200, 2500};
    platform::Vector2 pitchMinMax{45, 90};
    platform::Vector2 minMaxSpeed{15, 80};
    platform::Vector2 CameraPlanes{120, 3000};
    float zoomSpeed = 10;
    float rotationSpeed = 2;
    float velocitySpeed = 0.2f;
    platform::AnimationCurve pitchCurve{std::vector<platform::Keyframe>{}};
    platform::KestFloatEvent OnCameraZoom;
    platform::KestFloatEvent OnCameraRotate;
    platform::KestEvent OnMapInitialized;
    platform::KestEvent OnMapDeInitialized;

    virtual void Initialize();
    // Also forgets the run-time listeners of the zoom and rotate events.
    virtual void Deinitialize();

    // The nearest point of the collider's bounding box (world space); the point itself without a collider.
    platform::Vector3 ClosestPointOnBounds(platform::Vector3 point) const;
    platform::Collider* GetCollider() const;

protected:
    // The bounds must never catch a touch: the collider's object goes to the layer ray casts skip.
    void Awake() override;
};

// A map camera driven by the touch input: one finger pans, two pinch to zoom
// and twist to turn. It circles a focus point on the map at a distance (the
// zoom), looking down at a pitch that follows the zoom, and every value glides
// to its target. In a window, the mouse pans with button 0 and zooms with the wheel.
class OrbitCamera : public platform::Component {
public:
    platform::Ref<platform::Camera> Cam;
    bool Unlocked = true;
    bool Interactable = true;
    bool TouchDetected = false;
    bool followTarget = false;
    std::function<void()> onStopFolowingTarget;
    platform::Ref<platform::Transform> currentTarget;
    float stopFolowingTreshold = 0;
    platform::Ref<OrbitCameraConstraints> CurrentMap;
    float velocitySpeed = 0.1f;
    platform::Vector2 currentRotation;
    platform::Vector2 targetRotation;
    platform::Vector2 rotationVelocity;
    platform::Vector2 pitchMinMax{35, 60};
    platform::AnimationCurve pitchCurve{std::vector<platform::Keyframe>{}};
    float rotationSpeed = 2;
    platform::Vector3 currentPossition;
    platform::Vector3 targetPosition;
    platform::Vector3 positionVelocity;
    platform::Vector2 minMaxSpeed{5, 20};
    float zoomRange = 0;
    float Current_Zoom = 0;
    float Target_Zoom = 1;
    float zoomSpeed = 2;
    platform::Vector2 zoomMinMax{90, 600};
    float Zoom_Velocity = 0;
    platform::KestFloatEvent OnCameraZoom;
    platform::KestFloatEvent OnCameraRotate;
    platform::Ref<KMapScreen> tapestryListCanvas;
    float panelZoomValue = 0;
    bool hasPanelShown = false;
    platform::Vector3 LastWorldpos;
    // Wheel notches to pinch pixels, for the mouse.
    float mouseWheelPixels = 40;

    virtual void SetMap(OrbitCameraConstraints* map);
    virtual void SetTarget(platform::Transform* target, bool follow);

    void Recenter(bool state) { followTarget = state; }
    void GoTo(platform::Transform* transform);
    void GoTo(platform::Transform* transform, float zoom);
    void GoTo(float zoom) { Target_Zoom = zoom; }
    void SetInteractability(bool flag);
    float Get_Zoom_Progress() const;
    float Get_Zoom_At(float progress) const;

    void Zoom(float amount);
    // Screen pixels; the map follows the finger when given its negated movement.
    void Translated(platform::Vector2 delta);
    void TouchRotatezoom(const platform::Touch& touch1, const platform::Touch& touch2);
    void TouchInput();

    // The angle of q - p from the +x axis, 0 up to 360 degrees.
    static float ScreenAngle(platform::Vector2 p, platform::Vector2 q);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Place();
    void MouseInput();
    float PitchBlend(float progress) const { return pitchMinMax.x + (pitchMinMax.y - pitchMinMax.x) * progress; }
    platform::Transform* MapSpace() const;

    bool mousePanning_ = false;
    platform::Vector2 lastMouse_;
};

}  // namespace Kest
