#pragma once

#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Runtime.h"

namespace platform {

class Collider;
class Collider2D;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform() const;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const;
};

// Layer 2 ("Ignore Raycast") is left out of the default ray casts.
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct Physics {
    // The nearest collider hit on an active object whose layer is in the mask.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = kDefaultRaycastLayers);
};

struct Physics2D {
    // Along a 2D ray in the XY plane.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                int layerMask = kDefaultRaycastLayers);
    // A 3D ray (such as a camera's) against the 2D colliders, each in the plane
    // of its object's depth; the nearest hit along the ray.
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = Mathf::Infinity,
                                           int layerMask = kDefaultRaycastLayers);
    static Collider2D* OverlapPoint(Vector2 p, int layerMask = kDefaultRaycastLayers);
};

// Trigger notifications: once per frame, before any Update, the overlaps of
// enabled colliders on active objects (where at least one of a pair is a
// trigger) are compared with the last frame's, and enter/exit calls go to the
// trigger handlers on both objects. Exits are sent when a pair stops
// overlapping or one of them is disabled or deactivated; a destroyed collider's
// pairs end without calls.
class PhysicsSystem : public Subsystem {
public:
    void EarlyUpdate() override;
    void OnSceneLoaded(Scene*) override;

private:
    struct Pair3 {
        Ref<Collider> a, b;
        uint64_t ida, idb;
    };
    struct Pair2 {
        Ref<Collider2D> a, b;
        uint64_t ida, idb;
    };
    std::vector<Pair3> pairs3_;
    std::vector<Pair2> pairs2_;
};

}  // namespace platform
