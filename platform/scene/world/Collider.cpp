/*
 * Answers ray casts, nearest-point queries and bounds for 3D boxes and spheres, and keeps the list
 * of enabled colliders behind all(). Shapes are stored in local space, and each query works out
 * the world shape afresh from the transform, through GetWorldAxes for boxes and worldCenter and
 * worldRadius for spheres, so a moved object needs no update here. A ray that starts inside a
 * shape hits at distance 0 with a normal facing back along the ray. A miss leaves the hit record
 * untouched.
 */
#include "platform/scene/world/Collider.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/LiveList.h"
#include "platform/scene/world/Physics.h"

namespace platform {

namespace {
LiveList<Collider>& Live() {
    static LiveList<Collider> list;
    return list;
}
}  // namespace

const std::vector<Collider*>& Collider::all() { return Live().items(); }
void Collider::OnEnable() { Live().Add(this); }
void Collider::OnDisable() { Live().Remove(this); }

// ---------------------------------------------------------------- box

void BoxCollider::GetWorldAxes(Vector3& centre, Vector3 axes[3], Vector3& half) const {
    // The axes carry the rotation alone and stay unit length, while the scale goes into the half
    // extents. fabs keeps those at zero or above under a mirrored scale, which the clamps and slab
    // tests rely on.
    Transform* t = transform();
    Vector3 s = t->lossyScale();
    Quaternion r = t->rotation();
    centre = t->TransformPoint(center);
    axes[0] = r * Vector3::right();
    axes[1] = r * Vector3::up();
    axes[2] = r * Vector3::forward();
    half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
}

Bounds BoxCollider::bounds() const {
    Vector3 c, a[3], h;
    GetWorldAxes(c, a, h);
    // Each world axis gets the summed reach of the three box axes: half extents of 1 turned 45
    // degrees about z reach 0.707 + 0.707 = 1.414 along x.
    Vector3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(a[0][i]) * h.x + std::fabs(a[1][i]) * h.y + std::fabs(a[2][i]) * h.z;
    return Bounds(c, e * 2.0f);
}

Vector3 BoxCollider::ClosestPoint(Vector3 p) const {
    Vector3 c, a[3], h;
    GetWorldAxes(c, a, h);
    Vector3 d = p - c, out = c;
    for (int i = 0; i < 3; ++i) {
        float dist = Mathf::Clamp(Vector3::Dot(d, a[i]), -h[i], h[i]);
        out += a[i] * dist;
    }
    return out;
}

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 c, a[3], h;
    GetWorldAxes(c, a, h);
    // Slabs along the box's own axes.
    Vector3 o = ray.origin - c;
    float tMin = -Mathf::Infinity, tMax = Mathf::Infinity;
    int axisMin = -1;
    float signMin = 1;
    for (int i = 0; i < 3; ++i) {
        float e = Vector3::Dot(a[i], o), f = Vector3::Dot(a[i], ray.direction);
        if (std::fabs(f) > 1e-9f) {
            // Entry and exit of this slab. With h = 1, e = -5 and f = 1 they are 4 and 6, and the
            // ray enters by the face on the negative side (s = -1). From the other side the two
            // come out swapped and the sign flips.
            float t1 = (-h[i] - e) / f, t2 = (h[i] - e) / f;
            float s = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            if (t1 > tMin) {
                tMin = t1;
                axisMin = i;
                signMin = s;
            }
            tMax = std::min(tMax, t2);
            if (tMin > tMax) return false;
        } else if (std::fabs(e) > h[i]) {
            return false;
        }
    }
    float t = tMin >= 0 ? tMin : 0;
    // A negative tMax means the whole box lies behind the origin.
    if (tMax < 0 || t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = tMin >= 0 && axisMin >= 0 ? a[axisMin] * signMin : -ray.direction;
    hit.collider = const_cast<BoxCollider*>(this);
    return true;
}

// ---------------------------------------------------------------- sphere

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::worldRadius() const {
    Vector3 s = transform()->lossyScale();
    return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
    float r = worldRadius();
    return Bounds(worldCenter(), Vector3(r, r, r) * 2.0f);
}

Vector3 SphereCollider::ClosestPoint(Vector3 p) const {
    Vector3 c = worldCenter();
    float r = worldRadius();
    Vector3 d = p - c;
    // Also catches p at the centre, where d has no direction to normalise.
    if (d.sqrMagnitude() <= r * r) return p;
    return c + d.normalized() * r;
}

bool SphereCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 c = worldCenter();
    float r = worldRadius();
    Vector3 m = ray.origin - c;
    float b = Vector3::Dot(m, ray.direction);
    float cc = Vector3::Dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;
    // Solves t*t + 2*b*t + cc = 0, which holds for a unit direction. Radius 1 seen from 5 away
    // gives b = -5, cc = 24, disc = 1 and t = 4.
    float disc = b * b - cc;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0) t = 0;  // starts inside
    if (t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = t > 0 ? (hit.point - c).normalized() : -ray.direction;
    hit.collider = const_cast<SphereCollider*>(this);
    return true;
}

}  // namespace platform
