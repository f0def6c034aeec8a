#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace platform {

class Collider2D;

// Told when another 2D collider starts or stops overlapping this object's 2D
// trigger (or this trigger starts overlapping another).
class ITriggerHandler2D {
public:
    virtual ~ITriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

// A shape in the world's XY plane at the object's depth, placed by its
// transform (position, rotation about z, scale). On a screen-space canvas the
// world is the screen, so UI objects can carry 2D colliders too.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset;

    virtual Bounds bounds() const = 0;
    virtual bool OverlapPoint(Vector2 p) const = 0;
    virtual Vector2 ClosestPoint(Vector2 p) const = 0;
    // Distance along the 2D ray to the shape's edge (0 when starting inside).
    virtual bool Raycast(const Ray2D& ray, float maxDistance, float& distance, Vector2& normal) const = 0;

    static const std::vector<Collider2D*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};

    // Centre, unit axes and half extents in world units.
    void GetWorldBox(Vector2& centre, Vector2 axes[2], Vector2& half) const;
    Bounds bounds() const override;
    bool OverlapPoint(Vector2 p) const override;
    Vector2 ClosestPoint(Vector2 p) const override;
    bool Raycast(const Ray2D& ray, float maxDistance, float& distance, Vector2& normal) const override;
};

// The radius scales with the larger of the object's x and y scale.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    Vector2 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    bool OverlapPoint(Vector2 p) const override;
    Vector2 ClosestPoint(Vector2 p) const override;
    bool Raycast(const Ray2D& ray, float maxDistance, float& distance, Vector2& normal) const override;
};

}  // namespace platform
