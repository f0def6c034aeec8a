/*
 * Computes vector, rotation, colour and text results without changing its inputs, apart from the
 * velocity SmoothDamp updates, and edits scene objects in place through the tree helpers. The
 * LookAt group first turns the transform fully towards the target, then writes back just the
 * angles it keeps.
 */
#include "toolkit/core/Extentions.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using namespace platform;

namespace Kest {

// Projects value onto the line from a to b, so any sideways offset drops out. With a at the origin
// and b at (10, 0, 0), the value (5, 3, 0) gives 50 / 100 = 0.5, and (20, 0, 0) gives 2.
float Extentions::InverseLerp(Vector3 a, Vector3 b, Vector3 value) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    if (len2 <= 0) return 0;
    return Vector3::Dot(value - a, ab) / len2;
}

Quaternion Extentions::SmoothDamp(Quaternion current, Quaternion target, Vector3& v, float smoothTime, float maxSpeed,
                                  float deltaTime) {
    Vector3 c = current.eulerAngles(), t = target.eulerAngles();
    return Quaternion::Euler(Mathf::SmoothDampAngle(c.x, t.x, v.x, smoothTime, maxSpeed, deltaTime),
                             Mathf::SmoothDampAngle(c.y, t.y, v.y, smoothTime, maxSpeed, deltaTime),
                             Mathf::SmoothDampAngle(c.z, t.z, v.z, smoothTime, maxSpeed, deltaTime));
}

Quaternion Extentions::SmoothDamp(Quaternion current, Quaternion target, Vector3& v, float smoothTime) {
    return SmoothDamp(current, target, v, smoothTime, Mathf::Infinity, Time::deltaTime());
}

Vector4 Extentions::GetHSV(Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float d = mx - mn, h = 0;
    // Greys have no spread between channels, so they keep hue 0 and avoid a division by zero.
    if (d > 0) {
        if (mx == c.r) h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g) h = (c.b - c.r) / d + 2;
        else h = (c.r - c.g) / d + 4;
        h /= 6;
        // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5 / 6, about
        // -0.083, which wraps to 0.917.
        if (h < 0) h += 1;
    }
    return {h, mx > 0 ? d / mx : 0, mx, c.a};
}

std::string Extentions::CutOffBegining(std::string_view value, int ID) {
    // The clamp makes a negative ID remove nothing and one past the end remove the whole text.
    // "abacus" with 2 has the head "ab" and becomes "cus": the third letter goes too, as it also
    // occurs in the head.
    std::string_view head = value.substr(0, static_cast<size_t>(std::clamp(ID, 0, static_cast<int>(value.size()))));
    size_t start = 0;
    while (start < value.size() && head.find(value[start]) != std::string_view::npos) ++start;
    return std::string(value.substr(start));
}

std::string Extentions::NewLineSanitize(std::string_view value, char key) {
    std::string out(value);
    std::replace(out.begin(), out.end(), key, '\n');
    return out;
}

void TreeExtentions::DestroyChildren(GameObject* g) {
    // The children are gathered first, so the loop below doesn't walk a list that destroying them
    // could change.
    std::vector<GameObject*> kids;
    for (auto& c : g->children()) kids.push_back(c.get());
    for (GameObject* k : kids) Object::Destroy(k);
}

void TreeExtentions::EnableChildren(GameObject* g, bool State) {
    std::vector<GameObject*> kids;
    for (auto& c : g->children()) kids.push_back(c.get());
    for (GameObject* k : kids) k->SetActive(State);
}

void TreeExtentions::LookAtFlatXZ(Transform* t, Vector3 TargetPos) {
    t->LookAt(TargetPos);
    t->SetEulerAngles({0, t->eulerAngles().y, 0});
}
void TreeExtentions::LookAtFlatXZ(Transform* t, Vector3 TargetPos, Vector3 offset) {
    LookAtFlatXZ(t, TargetPos);
    // The offset is added to the local angles, after the world angles were flattened, so under a
    // turned parent it counts in the parent's frame.
    t->SetLocalEulerAngles(t->localEulerAngles() + offset);
}
void TreeExtentions::LookAtFlatXZ(Transform* t, Vector3 TargetPos, float paddedYRotation) {
    t->LookAt(TargetPos);
    t->SetEulerAngles({0, t->eulerAngles().y + paddedYRotation, 0});
}
void TreeExtentions::LookAtFlatY(Transform* t, Vector3 TargetPos) {
    t->LookAt(TargetPos);
    Vector3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, 0, e.z});
}
float TreeExtentions::Clamp180Z(const Transform* t) { return Extentions::Clamp180Signed(t->localEulerAngles().z); }
Vector3 TreeExtentions::GetClampedLocalEuler(const Transform* t) {
    return Extentions::ClampTo180Signed(t->localEulerAngles());
}
Vector3 TreeExtentions::MoveForwards(Transform* t, float Speed) {
    t->SetPosition(t->position() + t->forward() * Speed);
    return t->position();
}
Vector3 TreeExtentions::MoveForwardsDelta(Transform* t, float Speed) { return MoveForwards(t, Speed * Time::deltaTime()); }
Quaternion TreeExtentions::TransformRotation(const Transform* t, Quaternion Local) {
    const Transform* p = t->parent();
    return (p ? p->rotation() : t->rotation()) * Local;
}
// Gives Global as seen from t: t's rotation times the result is Global again. The order of the
// product matters.
Quaternion TreeExtentions::InverseTransformRotation(const Transform* t, Quaternion Global) {
    return Quaternion::Inverse(t->rotation()) * Global;
}

}  // namespace Kest
