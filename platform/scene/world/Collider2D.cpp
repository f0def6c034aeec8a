/*
 * Does point, nearest-point, ray and bounds queries for boxes and circles in the XY plane, and
 * keeps the list of enabled 2D colliders. GetWorldBox, worldCenter and worldRadius flatten the 3D
 * transform into the plane on each call, and the queries build on them, so no world shape is
 * cached. Depth matters to bounds() alone, which gives a flat box at the object's z. Ray casts
 * report through distance and normal, which are written on a hit and left alone on a miss.
 */
#include "platform/scene/world/Collider2D.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/LiveList.h"

namespace platform {

namespace {
LiveList<Collider2D>& Live() {
    static LiveList<Collider2D> list;
    return list;
}
Vector2 XY(Vector3 v) { return {v.x, v.y}; }
}  // namespace

const std::vector<Collider2D*>& Collider2D::all() { return Live().items(); }
void Collider2D::OnEnable() { Live().Add(this); }
void Collider2D::OnDisable() { Live().Remove(this); }

// ---------------------------------------------------------------- box

void BoxCollider2D::GetWorldBox(Vector2& centre, Vector2 axes[2], Vector2& half) const {
    Transform* t = transform();
    Vector3 s = t->lossyScale();
    centre = XY(t->TransformPoint(Vector3(offset.x, offset.y, 0)));
    // Only the turn about z counts in the plane.
    Vector3 right = t->rotation() * Vector3::right();
    Vector2 ax = Vector2(right.x, right.y).normalized();
    // An x axis pointing straight along z leaves nothing in the plane, so the world x axis stands
    // in and the axes stay unit length.
    if (ax.sqrMagnitude() == 0) ax = {1, 0};
    axes[0] = ax;
    // A quarter turn left of the first axis, so (0, 1) gives (-1, 0). The pair is at right angles
    // whatever the 3D tilt.
    axes[1] = {-ax.y, ax.x};
    half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f};
}

Bounds BoxCollider2D::bounds() const {
    Vector2 c, a[2], h;
    GetWorldBox(c, a, h);
    float ex = std::fabs(a[0].x) * h.x + std::fabs(a[1].x) * h.y;
    float ey = std::fabs(a[0].y) * h.x + std::fabs(a[1].y) * h.y;
    return Bounds(Vector3(c.x, c.y, transform()->position().z), Vector3(ex * 2, ey * 2, 0));
}

bool BoxCollider2D::OverlapPoint(Vector2 p) const {
    Vector2 c, a[2], h;
    GetWorldBox(c, a, h);
    Vector2 d = p - c;
    // Measures p along the box's own axes, so the turned box becomes a plain range check. Points
    // on the edge count as inside.
    return std::fabs(Vector2::Dot(d, a[0])) <= h.x && std::fabs(Vector2::Dot(d, a[1])) <= h.y;
}

Vector2 BoxCollider2D::ClosestPoint(Vector2 p) const {
    Vector2 c, a[2], h;
    GetWorldBox(c, a, h);
    Vector2 d = p - c;
    // Clamping each axis apart gives the nearest edge or corner: half extents 2 and 1 with p at
    // (5, 0.5) from the centre give (2, 0.5). Inside, neither clamp bites and p comes back, up to
    // rounding.
    return c + a[0] * Mathf::Clamp(Vector2::Dot(d, a[0]), -h.x, h.x) + a[1] * Mathf::Clamp(Vector2::Dot(d, a[1]), -h.y, h.y);
}

bool BoxCollider2D::Raycast(const Ray2D& ray, float maxDistance, float& distance, Vector2& normal) const {
    Vector2 c, a[2], h;
    GetWorldBox(c, a, h);
    Vector2 o = ray.origin - c;
    float tMin = -Mathf::Infinity, tMax = Mathf::Infinity;
    Vector2 n;
    for (int i = 0; i < 2; ++i) {
        float hi = i == 0 ? h.x : h.y;
        float e = Vector2::Dot(a[i], o), f = Vector2::Dot(a[i], ray.direction);
        if (std::fabs(f) > 1e-9f) {
            // Crossing distances of the two sides. The ray is inside the box while it is inside
            // both slabs, so the latest entry and the earliest exit are kept, and an entry after
            // an exit is a miss.
            float t1 = (-hi - e) / f, t2 = (hi - e) / f;
            Vector2 side = a[i] * -1.0f;
            if (t1 > t2) {
                std::swap(t1, t2);
                side = a[i];
            }
            if (t1 > tMin) {
                tMin = t1;
                n = side;
            }
            tMax = std::min(tMax, t2);
            if (tMin > tMax) return false;
        } else if (std::fabs(e) > hi) {
            return false;
        }
    }
    if (tMax < 0) return false;
    float t = tMin >= 0 ? tMin : 0;
    if (t > maxDistance) return false;
    distance = t;
    // From inside there is no entry side to report, so the normal faces back along the ray.
    normal = tMin >= 0 ? n : -ray.direction;
    return true;
}

// ---------------------------------------------------------------- circle

Vector2 CircleCollider2D::worldCenter() const { return XY(transform()->TransformPoint(Vector3(offset.x, offset.y, 0))); }

float CircleCollider2D::worldRadius() const {
    Vector3 s = transform()->lossyScale();
    // The z scale is left out, as it has no effect in the plane.
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Bounds CircleCollider2D::bounds() const {
    Vector2 c = worldCenter();
    float r = worldRadius();
    return Bounds(Vector3(c.x, c.y, transform()->position().z), Vector3(r * 2, r * 2, 0));
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
    float r = worldRadius();
    return (p - worldCenter()).sqrMagnitude() <= r * r;
}

Vector2 CircleCollider2D::ClosestPoint(Vector2 p) const {
    Vector2 c = worldCenter();
    float r = worldRadius();
    Vector2 d = p - c;
    if (d.sqrMagnitude() <= r * r) return p;
    return c + d.normalized() * r;
}

bool CircleCollider2D::Raycast(const Ray2D& ray, float maxDistance, float& distance, Vector2& normal) const {
    Vector2 c = worldCenter();
    float r = worldRadius();
    Vector2 m = ray.origin - c;
    float b = Vector2::Dot(m, ray.direction);
    float cc = Vector2::Dot(m, m) - r * r;
    // Outside the circle and heading away from it, so both crossings lie behind the start.
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer crossing for a unit direction. From inside, cc is negative and the root exceeds
    // |b|, so t comes out below 0 and is set to 0.
    float t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    if (t > maxDistance) return false;
    distance = t;
    normal = t > 0 ? (ray.GetPoint(t) - c).normalized() : -ray.direction;
    return true;
}

}  // namespace platform
