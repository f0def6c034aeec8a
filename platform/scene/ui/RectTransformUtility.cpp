/*
 * Casts a ray through a screen point onto a rectangle's plane, moves the hit into the rectangle's
 * local space and tests it against the rectangle there. Each of these steps calls the one before
 * and passes its failure on, so an output argument is written only when the call returns true. The
 * reverse direction projects a world point and drops its depth.
 */
#include "platform/scene/ui/RectTransformUtility.h"

#include <cmath>

#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/world/Camera.h"

namespace platform {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                              const Camera* camera, Vector3& world) {
    if (!rect) return false;
    Ray ray = camera ? camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0))
                     : Ray(Vector3(screen.x, screen.y, 0), Vector3::forward());
    Vector3 n = rect->rotation() * Vector3::forward();
    float denom = Vector3::Dot(n, ray.direction);
    // A ray parallel to the plane has no single hit, and dividing by a denom near zero would send
    // t towards infinity.
    if (std::fabs(denom) < 1e-6f) return false;
    // The overlay's ray is a line through the screen: the element may sit at any depth.
    float t = Vector3::Dot(n, rect->position() - ray.origin) / denom;
    // Through a camera, a negative t means the plane lies behind the ray's origin.
    if (camera && t < 0) return false;
    world = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                              const Camera* camera, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    Vector3 l = rect->InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen, const Camera* camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace platform
