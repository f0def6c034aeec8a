/*
 * Holds the longer routines of the math types: damped motion, vectors, rotations, matrices,
 * colors, plane and box tests, keyed curves and random numbers. Most are plain calculations on
 * their arguments that answer degenerate input with a fallback, such as the identity or no value.
 * Matrices are indexed as m[column][row] and multiply column vectors, and rotations feed into them
 * through the images of the three axes. Curves and gradients keep their keys sorted by time, which
 * their lookups depend on. The random functions share one engine, so each draw affects the ones
 * after it.
 */
#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Color.h"
#include "platform/core/Geometry.h"
#include "platform/core/Mathf.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Vector.h"

namespace platform {

// The caller keeps velocity between calls and passes it back each step. From 0 towards 10 at rest,
// with smoothTime 1, deltaTime 0.5 and a high maxSpeed: omega is 2, x is 1, expo is about 0.368,
// temp is -10, so the output is 10 - 20 * 0.368, about 2.63, and velocity becomes about 7.37.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Critically damped spring, solved with a Pade approximation of exp(-omega t).
    smoothTime = std::max(0.0001f, smoothTime);
    // No time has passed, so velocity is left alone too; this also keeps the division by deltaTime
    // below valid.
    if (deltaTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    // Speed is limited by shortening the distance the spring sees. With maxSpeed 10 and smoothTime
    // 0.5, a target farther than 5 away is treated as if it were 5 away.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * expo;
    float output = target + (change + temp) * expo;
    // Never pass the target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        // With output equal to the target the difference below is 0, so the velocity is reset and
        // the next step starts from rest.
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // The target is restated as current plus the signed difference, so the spring works on a
    // continuous number line. The result is not wrapped back into a fixed range.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

// ---- Vector2 / Vector3

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float m = d.magnitude();
    // Returning the target itself ends the motion exactly, without rounding drift. The zero test
    // matters for a negative maxDelta, which would otherwise reach the division by m. For an
    // offset of (3, 4) and maxDelta 2, the step is (1.2, 1.6).
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float m = v.magnitude();
    // The second test guards the division when maxLength is negative and v is zero. (3, 4) limited
    // to 2.5 becomes (1.5, 2).
    return m > maxLength && m > 0 ? v * (maxLength / m) : v;
}
float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    // A vector of almost no length has no direction, so the angle is given as 0 instead of
    // dividing by nearly nothing.
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN; the clamp prevents
    // that.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    float a = Angle(from, to);
    // The sign comes from the 2D cross product: from (1, 0) to (0, 1) it is 1, so the angle is
    // +90; swapping the two gives -90.
    float s = Mathf::Sign(from.x * to.y - from.y * to.x);
    return a * s;
}
Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    // Runs the 3D spring so the speed cap applies to the vector's length, not to each axis.
    // Velocity goes through a local because the callee updates it by reference.
    Vector3 v = velocity;
    Vector3 r = Vector3::SmoothDamp(current, target, v, smoothTime, maxSpeed, deltaTime);
    velocity = v;
    return r;
}
std::string Vector2::ToString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", x, y);
    return buf;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float m = v.magnitude();
    return m > maxLength && m > 0 ? v * (maxLength / m) : v;
}
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    // Dividing by the squared length means n need not be a unit vector: (3, 4, 0) on (0, 2, 0)
    // gives 8 / 4 = 2 times n, which is (0, 4, 0). A zero n projects to zero, so ProjectOnPlane
    // then returns v unchanged.
    float d = Dot(n, n);
    if (d < Mathf::Epsilon) return {};
    return n * (Dot(v, n) / d);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
// Needs a unit n, since nothing here divides by its length. (1, -1, 0) against (0, 1, 0) gives (1,
// 1, 0).
Vector3 Vector3::Reflect(Vector3 d, Vector3 n) { return d - n * (2.0f * Dot(d, n)); }
float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    // The cross product is perpendicular to both inputs; the side of it on which axis lies decides
    // the sign.
    return a * Mathf::Sign(Dot(axis, Cross(from, to)));
}
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    // One spring on the whole vector so the speed cap limits the vector's length.
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * expo;
    Vector3 output = target + (change + temp) * expo;
    // The dot product is positive when the output lies beyond the target as seen from current, the
    // vector form of the scalar overshoot test.
    if (Dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}
std::string Vector3::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
    return buf;
}

// ---- Quaternion

Quaternion Quaternion::Normalize(Quaternion q) {
    float m = std::sqrt(Dot(q, q));
    // A quaternion of almost no length describes no rotation, so it becomes the identity instead
    // of a division by zero.
    if (m < Mathf::Epsilon) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    // Quaternions store half the angle: 90 degrees about y uses 45 and gives about (0, 0.707, 0,
    // 0.707).
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Z first, then X, then Y (extrinsic): q = qy * qx * qz.
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

static float WrapDegrees360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0 to keep
    // the result below 360. An ordinary case is -30, which becomes 330.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix R = Ry * Rx * Rz; read back x from R[1][2] (row 1, col 2).
    Quaternion q = Normalize(*this);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float r02 = 2 * (xz + wy);
    float r10 = 2 * (xy + wz);
    float r11 = 1 - 2 * (xx + zz);
    float r12 = 2 * (yz - wx);
    float r22 = 1 - 2 * (xx + yy);
    float r00 = 1 - 2 * (yy + zz);
    float r01 = 2 * (xy - wz);
    // This entry is minus the sine of the x angle. Rounding may take it just outside asin's range,
    // hence the clamp.
    float sx = Mathf::Clamp(-r12, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sx);
    // Both atan2 calls rely on a common factor cos x, which fades to 0 near 90 degrees. The limit
    // is reached at about 89.2 degrees.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: fold z into y.
        ey = std::atan2(-(2 * (xz - wy)), r00);
        // At x = 90 the matrix depends on y - z alone, and at -90 on y + z, so that single angle
        // is stored in y. Euler(90, 50, 20) thus reads back as about (90, 30, 0), the same
        // rotation.
        ez = 0;
        (void)r01;
    }
    return {WrapDegrees360(ex * Mathf::Rad2Deg), WrapDegrees360(ey * Mathf::Rad2Deg),
            WrapDegrees360(ez * Mathf::Rad2Deg)};
}

// Expands q * v * conjugate(q) into two cross products. This holds for unit quaternions; q is not
// normalized here.
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // forward parallel to up: pick any perpendicular right axis
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f);
    }
    // The given up need not be perpendicular to forward or of unit length. Normalizing r and
    // deriving u from f and r makes the three axes orthonormal, as the conversion below requires.
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root for a component that is large enough to divide by, with s being
    // four times that component. The identity has trace 3, so s is 4 and w is 1. A half turn about
    // y has trace -1 and m11 largest, so y is 1 and w is 0.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return Normalize(q);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite vectors the cross product and 1 + d both vanish, so the formula below has
    // nothing to normalize. A half turn about any perpendicular axis works; the second choice
    // covers a lying along the x axis.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine halves the angle once normalized. From x to y this is (0, 0, 1, 1),
    // which becomes 90 degrees about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
    // Near 1 acos is dominated by rounding, so differences below roughly 0.16 degrees count as 0.
    // RotateTowards relies on this to finish exactly on its target.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps its rotation but picks the shorter of the two arcs.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For close rotations sin(theta) is near 0 and the division below loses precision, so a
    // normalized straight blend stands in for the arc.
    if (d > 0.9995f) {
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t});
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    // A straight blend brought back to unit length: cheaper than Slerp and on the same arc, but
    // its turning speed varies with t.
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The share of the arc to cover: with 90 degrees left and a limit of 30, t is 1/3. The cap at
    // 1 stops at the target, while a negative limit turns away from it.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}
std::string Quaternion::ToString() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", x, y, z, w);
    return buf;
}

// ---- Matrix4x4

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            // Row rr of this matrix times column c of o, so the product applies o to a vector
            // first and this matrix second.
            for (int k = 0; k < 4; ++k) s += m[k][rr] * o.m[c][k];
            r.m[c][rr] = s;
        }
    return r;
}
Vector4 Matrix4x4::operator*(Vector4 v) const {
    Vector4 r;
    for (int rr = 0; rr < 4; ++rr) r[rr] = m[0][rr] * v.x + m[1][rr] * v.y + m[2][rr] * v.z + m[3][rr] * v.w;
    return r;
}
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4(p, 1);
    float w = r.w != 0 ? r.w : 1e-20f;
    return {r.x / w, r.y / w, r.z / w};
}
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    // Leaves out the bottom row and the division by w, so it matches MultiplyPoint when that row
    // is (0, 0, 0, 1), but not for a perspective matrix.
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // Column 3 is left out, so directions turn and scale but do not move.
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}
Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    // A new matrix is the identity, so just the entries that differ are set here and in the
    // builders below.
    Matrix4x4 r;
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}
Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    Matrix4x4 r;
    // The columns of a rotation matrix are the rotated axes. The quaternion must be of unit
    // length, as its product with a vector assumes.
    Vector3 cx = q * Vector3::right(), cy = q * Vector3::up(), cz = q * Vector3::forward();
    r.m[0][0] = cx.x; r.m[0][1] = cx.y; r.m[0][2] = cx.z;
    r.m[1][0] = cy.x; r.m[1][1] = cy.y; r.m[1][2] = cy.z;
    r.m[2][0] = cz.x; r.m[2][1] = cz.y; r.m[2][2] = cz.z;
    return r;
}
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    // Scaling each rotation column gives the same result as Translate * Rotate * Scale without the
    // two full products: a point is scaled first, then rotated, then moved.
    for (int k = 0; k < 3; ++k) {
        r.m[0][k] *= s.x;
        r.m[1][k] *= s.y;
        r.m[2][k] *= s.z;
    }
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
    Matrix4x4 r;
    float t = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    r.m[0][0] = t / aspect;
    r.m[1][1] = t;
    // Together with the -2fn term this maps depth n to -1 and f to 1 after the division by w. The
    // planes must differ, or f - n is 0.
    r.m[2][2] = (f + n) / (f - n);
    // Copies view z into w, so the view looks along +z and distant points shrink. The identity's 1
    // in the corner has to be cleared below for this to hold.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -2.0f * f * n / (f - n);
    r.m[3][3] = 0.0f;
    return r;
}
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    // Each axis is scaled and shifted so its range becomes -1 to 1. With l = 0 and rt = 800 the
    // scale is 0.0025 and the shift -1, so x = 800 lands on 1. Each pair of limits must differ.
    r.m[0][0] = 2.0f / (rt - l);
    r.m[1][1] = 2.0f / (t - b);
    r.m[2][2] = 2.0f / (f - n);
    r.m[3][0] = -(rt + l) / (rt - l);
    r.m[3][1] = -(t + b) / (t - b);
    r.m[3][2] = -(f + n) / (f - n);
    return r;
}
Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) r.m[c][rr] = m[rr][c];
    return r;
}
Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan with partial pivoting on a row-major copy.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half starts as this matrix and the right half as the identity. The row
            // steps that turn the left into the identity turn the right into the inverse.
            a[r][c] = Get(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        // The row with the largest entry in this column becomes the pivot, which avoids dividing
        // by zero when a usable row lies further down and limits rounding error.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (std::fabs(a[p][c]) < 1e-20) return Matrix4x4{};  // singular: identity rather than NaNs
        if (p != c)
            for (int k = 0; k < 8; ++k) std::swap(a[p][k], a[c][k]);
        double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // Saved before the loop, because the first subtractions overwrite a[r][c] while later
            // columns still need it.
            double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.Set(r, c, static_cast<float>(a[r][c + 4]));
    return out;
}

// ---- Color

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque color: "#FF8000" becomes 255, 128, 0, 255.
    uint8_t b[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = hex[i * 2 + k];
            int d;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            else return std::nullopt;
            v = v * 16 + d;
        }
        b[i] = static_cast<uint8_t>(v);
    }
    return FromBytes(b[0], b[1], b[2], b[3]);
}
// Clamping first keeps the result within 0 to 255, so each channel takes exactly two hex digits
// and the buffers below suffice. 0.5 becomes 127.5 and rounds to 128.
static int ToByte(float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
std::string Color::ToHexRGB() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b));
    return buf;
}
std::string Color::ToHexRGBA() const {
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buf;
}
uint32_t Color::ToRGBA32() const {
    // Red takes the highest byte and alpha the lowest, so opaque red is 0xFF0000FF.
    return (uint32_t(ToByte(r)) << 24) | (uint32_t(ToByte(g)) << 16) | (uint32_t(ToByte(b)) << 8) | uint32_t(ToByte(a));
}
bool Color::operator==(Color o) const {
    // The tolerance absorbs float rounding and is far smaller than one byte step of 1/255.
    return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
           std::fabs(a - o.a) < 1e-5f;
}
std::string Color::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", r, g, b, a);
    return buf;
}

// ---- Geometry

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 p) {
    return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
}
// The order of the points decides which way the normal faces; swapping b and c flips it.
Plane Plane::FromPoints(Vector3 a, Vector3 b, Vector3 c) { return Plane(Vector3::Cross(b - a, c - a), a); }
std::optional<float> Plane::Raycast(const Ray& ray) const {
    float denom = Vector3::Dot(ray.direction, normal);
    // A ray parallel to the plane gives none, even when it lies within it.
    if (std::fabs(denom) < 1e-7f) return std::nullopt;
    // The result counts lengths of ray.direction. From (0, 5, 0) heading (0, -1, 0) to the plane y
    // = 0, it is -5 / -1 = 5. Negative values lie behind the origin and are rejected.
    float t = -(Vector3::Dot(ray.origin, normal) + distance) / denom;
    if (t < 0) return std::nullopt;
    return t;
}
bool Bounds::Contains(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // The boxes must overlap on all three axes. Boxes that merely touch count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
Vector3 Bounds::ClosestPoint(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    return {Mathf::Clamp(p.x, mn.x, mx.x), Mathf::Clamp(p.y, mn.y, mx.y), Mathf::Clamp(p.z, mn.z, mx.z)};
}
std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
    // Narrows the stretch of ray that lies between the box's faces, one axis at a time. Starting
    // at 0 ignores hits behind the origin and gives 0 for a ray that starts inside.
    float tmin = 0, tmax = Mathf::Infinity;
    Vector3 mn = min(), mx = max();
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        // Along this axis the ray hardly moves, so it stays between the two faces or outside them
        // for its whole length; dividing by d would be meaningless.
        if (std::fabs(d) < 1e-12f) {
            if (o < mn[i] || o > mx[i]) return std::nullopt;
            continue;
        }
        float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
        // A ray heading in the negative direction meets the max face first, so the pair is put in
        // order of entry and exit.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

// ---- Curves

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // Stable, so keys with equal times keep the order the caller gave them.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    Assign(std::move(keys));
}
AnimationCurve::AnimationCurve(AnimationCurve&& o) noexcept
    : keys_(o.keys_), count_(o.count_), owned_(std::move(o.owned_)) {
    // The key table has passed to the new curve, so the old one is pointed at the built-in two-key
    // table and stays usable.
    o.keys_ = kDefaultKeys;
    o.count_ = 2;
}
AnimationCurve& AnimationCurve::operator=(AnimationCurve&& o) noexcept {
    if (this != &o) {
        keys_ = o.keys_;
        count_ = o.count_;
        owned_ = std::move(o.owned_);
        o.keys_ = kDefaultKeys;
        o.count_ = 2;
    }
    return *this;
}
// Expects keys sorted by time. It builds a new table and leaves the old one unwritten, so other
// holders of that shared table see no change. With no keys the pointer is null and the count 0.
void AnimationCurve::Assign(std::vector<Keyframe> sorted) {
    std::shared_ptr<Keyframe[]> table;
    if (!sorted.empty()) {
        // Not make_shared<T[]>: the browser build's C++ library has no array form.
        table = std::shared_ptr<Keyframe[]>(new Keyframe[sorted.size()]);
        std::copy(sorted.begin(), sorted.end(), table.get());
    }
    // The raw pointer must be taken before table is moved into owned_, as a moved-from shared_ptr
    // is empty.
    keys_ = table.get();
    count_ = static_cast<uint32_t>(sorted.size());
    owned_ = std::move(table);
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both keys get the slope of the straight line: from (0, 0) to (2, 6) it is 3. Equal times
    // would divide by zero, so the slope is 0 then.
    float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}
AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}
int AnimationCurve::AddKey(Keyframe k) {
    auto current = keys();
    // Works on a copy, because Assign replaces the table that the current view points into.
    std::vector<Keyframe> all(current.begin(), current.end());
    // A new key goes after those with the same time: adding time 1 to 0, 1, 1, 2 returns index 3.
    auto it = std::upper_bound(all.begin(), all.end(), k.time, [](float t, const Keyframe& key) { return t < key.time; });
    int index = static_cast<int>(it - all.begin());
    all.insert(it, k);
    Assign(std::move(all));
    return index;
}
float AnimationCurve::EvaluateKeys(float t) const {
    const auto ks = keys();
    if (ks.empty()) return 0;
    if (t <= ks.front().time) return ks.front().value;
    if (t >= ks.back().time) return ks.back().value;
    // Finds the first key later than t. The front test above ensures that an earlier key exists,
    // so it - 1 is valid.
    auto it = std::upper_bound(ks.begin(), ks.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    // Only a NaN passes both end tests and is after no key: it stays NaN, as between two keys.
    if (it == ks.end()) return t;
    return Hermite(*(it - 1), *it, t);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    // Evaluate reads the first and last key without checking, so neither list may be empty. The
    // defaults are white and full alpha.
    if (colors.empty()) colors = {{Color::white(), 0}};
    if (alphas.empty()) alphas = {{1, 0}};
    std::stable_sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
}
Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color c;
    if (t <= colors_.front().time) c = colors_.front().color;
    else if (t >= colors_.back().time) c = colors_.back().color;
    else {
        // The first key at or after t ends the segment, and its predecessor begins it; the end
        // tests above ensure there is one.
        for (size_t i = 1; i < colors_.size(); ++i)
            if (t <= colors_[i].time) {
                const auto& a = colors_[i - 1];
                const auto& b = colors_[i];
                c = Color::LerpUnclamped(a.color, b.color, Mathf::InverseLerp(a.time, b.time, t));
                break;
            }
    }
    float al;
    if (t <= alphas_.front().time) al = alphas_.front().alpha;
    else if (t >= alphas_.back().time) al = alphas_.back().alpha;
    else {
        al = alphas_.back().alpha;
        for (size_t i = 1; i < alphas_.size(); ++i)
            if (t <= alphas_[i].time) {
                const auto& a = alphas_[i - 1];
                const auto& b = alphas_[i];
                al = Mathf::LerpUnclamped(a.alpha, b.alpha, Mathf::InverseLerp(a.time, b.time, t));
                break;
            }
    }
    // Opacity comes from the alpha keys alone and replaces whatever alpha the color keys carried.
    // With alpha 1 at 0 and 0 at 0.5, t = 0.25 gives 0.5.
    c.a = al;
    return c;
}

// ---- Random

static std::mt19937& Engine() {
    // The fixed seed gives every run the same sequence until InitState is called. An added or
    // removed draw shifts the results that follow.
    static std::mt19937 e{0x51ee7u};
    return e;
}
void Random::InitState(uint32_t seed) { Engine().seed(seed); }
int Random::Range(int lo, int hi) {
    // The upper end is excluded, so Range(0, 3) gives 0, 1 or 2. An empty or reversed range
    // returns lo without using up a draw.
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(Engine());
}
float Random::Range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    // Dividing by the engine's largest value lets u reach 1, so unlike the integer version this
    // range includes its upper end.
    float u = static_cast<float>(Engine()() / double(std::mt19937::max()));
    return lo + (hi - lo) * u;
}
float Random::value() { return Range(0.0f, 1.0f); }
Vector2 Random::insideUnitCircle() {
    // Points in the enclosing square are drawn until one falls inside the circle, which keeps the
    // spread even. About 79 percent pass, so the number of draws per call varies.
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1) return v;
    }
}
Vector3 Random::insideUnitSphere() {
    // The same method in a cube, where about 52 percent of the points pass.
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1) return v;
    }
}

}  // namespace platform
