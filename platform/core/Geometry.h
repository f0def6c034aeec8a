/*
 * Small value types for 2D and 3D geometry: a rectangle, rays, a plane and an axis-aligned box,
 * with the containment, distance and conversion arithmetic on them. Rect stores a corner and a
 * size, whereas Bounds stores a centre and half sizes, so their min and max are computed on each
 * call. Rays and planes normalise their vectors on construction, and the distance formulas rely on
 * that unit length. The members are public, so code that writes a direction or normal directly
 * must keep it normalised.
 */
#pragma once

#include <optional>

#include "platform/core/Vector.h"

namespace platform {

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // Stores the differences as they come: x from 2 to 5 gives width 3, and swapped corners give a
    // negative size.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }

    // The minimum edges are inside and the maximum edges are outside, so a point on the border
    // shared by two adjacent rectangles belongs to just one. A zero or negative width or height
    // contains no point.
    bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // Point inside as fractions of width and height, from the minimum corner.
    static Vector2 PointToNormalized(const Rect& r, Vector2 p);
    // Fractions are not clamped: with x 10 and width 20, 0.25 gives 15 and 1.5 gives 40, outside
    // the rectangle.
    static Vector2 NormalizedToPoint(const Rect& r, Vector2 n) {
        return {r.x + r.width * n.x, r.y + r.height * n.y};
    }
    bool operator==(const Rect&) const = default;

    // Passes each member by reference with its name, so one visitor can either read the values or
    // fill them in.
    template <class F> void Fields(F& f) { f("x", x); f("y", y); f("width", width); f("height", height); }
};

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();  // kept normalised

    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    // The direction has unit length, so distance is measured in the same units as origin.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Ray2D {
    Vector2 origin;
    Vector2 direction = Vector2::right();

    Ray2D() = default;
    Ray2D(Vector2 o, Vector2 d) : origin(o), direction(d.normalized()) {}
    Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

// Plane with unit normal n: points p with Dot(n, p) + distance = 0.
struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0;

    Plane() = default;
    // normal is declared before distance and so is initialised first; the dot product uses the
    // unit normal, not n. For n (0, 2, 0) through (0, 3, 0), normal is (0, 1, 0) and distance is
    // -3.
    Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::Dot(normal, point)) {}
    // d is stored unscaled, so it must be given for the unit normal, not for the length of n.
    Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}
    static Plane FromPoints(Vector3 a, Vector3 b, Vector3 c);

    // Signed: positive on the side the normal points to. With normal (0, 1, 0) and distance -3, a
    // point at height 5 gives 2.
    float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    // A point exactly on the plane counts as not on the positive side.
    bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
    Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
    // Distance along the ray to the plane; none when parallel or behind the origin.
    std::optional<float> Raycast(const Ray& ray) const;
};

// Axis-aligned box by centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Extents are set first because the centre is derived from them: 2 to 6 gives extent 2 and
    // centre 4.
    void SetMinMax(Vector3 mn, Vector3 mx) {
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    // Taking in the two opposite corners is enough, since both boxes are aligned to the axes.
    void Encapsulate(const Bounds& b) { Encapsulate(b.min()); Encapsulate(b.max()); }
    // amount is added to the full size, so each face moves out by half of it.
    void Expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    Vector3 ClosestPoint(Vector3 p) const;
    float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
    // Distance along the ray to the box's surface (0 when the origin is inside).
    std::optional<float> IntersectRay(const Ray& ray) const;
};

}  // namespace platform
