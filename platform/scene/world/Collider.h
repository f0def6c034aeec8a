#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace platform {

class Collider;
struct RaycastHit;

// Told when another collider starts or stops overlapping this object's 3D
// trigger (or this trigger starts overlapping another collider).
class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
};

// A 3D shape for ray casts and trigger overlaps, placed by the object's
// transform. Triggers are hit by ray casts too.
class Collider : public Component {
public:
    bool isTrigger = false;

    virtual Bounds bounds() const = 0;
    // The point of the collider nearest to p (p itself when inside).
    virtual Vector3 ClosestPoint(Vector3 p) const = 0;
    // Distance along the ray to the first hit, within maxDistance.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;
    bool Contains(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude() < 1e-10f; }

    static const std::vector<Collider*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// A box around `center` (local space) of `size`, turned and scaled with the object.
class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};

    Bounds bounds() const override;
    Vector3 ClosestPoint(Vector3 p) const override;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
    // World corners of the box, for overlap tests.
    void GetWorldAxes(Vector3& centre, Vector3 axes[3], Vector3& halfExtents) const;
};

// A sphere around `center` (local space); the radius scales with the largest
// axis of the object's scale.
class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    Vector3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    Vector3 ClosestPoint(Vector3 p) const override;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

}  // namespace platform
