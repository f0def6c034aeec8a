#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Matrix4x4.h"

namespace platform {

class RenderTexture;

// Skybox: a sky that pales towards the horizon above a darker ground, seen
// through the camera's own orientation (looking up shows more of the sky).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Looks along its transform's forward (+z) axis. Screen positions are pixels
// with the origin at the bottom-left corner of the screen, y up; viewport
// positions are 0..1 over the camera's rect, same orientation; the z of a
// screen or viewport point is the distance in front of the camera.
class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;  // vertical, degrees
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // The sky box's colours: straight up, at the horizon, and below it.
    Color skyColor{0.36f, 0.56f, 0.82f, 1.0f};
    Color horizonColor{0.82f, 0.87f, 0.92f, 1.0f};
    Color groundColor{0.42f, 0.40f, 0.37f, 1.0f};
    // Cameras draw in increasing depth.
    float depth = 0.0f;
    // The part of the screen drawn into, as fractions of it.
    Rect rect{0, 0, 1, 1};
    // Bit i draws objects on layer i.
    int cullingMask = -1;
    // Draws into this texture instead of the screen; rect is then a part of it.
    std::shared_ptr<RenderTexture> targetTexture;

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The first enabled camera tagged "MainCamera"; none if there is none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

struct GeometryUtility {
    // Left, right, bottom, top, near, far; normals point into the view.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection);
    // True when the box is at least partly inside all the planes.
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace platform
