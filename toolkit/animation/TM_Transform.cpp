/*
 * Blends the local position, rotation or scale of transforms between a stored off and on state.
 * Linking sets tRSrc, SetOff and SetOn copy the transform's present value into the two ends, and
 * Execute writes the blend at the curve factor. Rotation comes in two kinds: the E forms blend
 * Euler angles one by one, and the Q forms blend quaternions through NlerpUnclamped. The _R forms
 * keep lists matched by index and work through the module_targets helpers. All values are local,
 * so they are relative to the parent.
 */
#include "toolkit/animation/TM_Transform.h"

using platform::Component;
using platform::Quaternion;
using platform::Ref;
using platform::Transform;
using platform::Vector3;
namespace mt = module_targets;

// Blends the four components in a straight line and scales the result back to unit length, which a
// rotation needs. Halfway from no rotation (0, 0, 0, 1) to 90 degrees about z (0, 0, 0.707, 0.707)
// the raw blend is (0, 0, 0.354, 0.854) with length 0.924, and normalizing gives (0, 0, 0.383,
// 0.924), which is 45 degrees. The angle does not advance evenly with t between the ends, and t
// may lie outside 0 to 1.
platform::Quaternion NlerpUnclamped(Quaternion a, Quaternion b, float t) {
    // q and -q are the same rotation, so a negative dot product means that b is written the long
    // way round. Negating it gives the shorter turn. Without this, a = (0, 0, 0, 1) and b = (0, 0,
    // 0, -1) would blend to zero length at t = 0.5.
    if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion::Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

namespace {

// A null host gives a null transform, so the link methods can be called without a host.
Transform* OwnTransform(Component* host) { return host ? host->transform() : nullptr; }

// Keeps a target that is already set, unlike the HardLink methods, which take the host's own
// transform every time.
bool LinkSelf(Ref<Transform>& target, Component* host) {
    if (!target) target.Reset(OwnTransform(host));
    return static_cast<bool>(target);
}

// These readers fix which property each module records; each must match the setter its Execute
// uses, or a recorded state would not be restored.
Vector3 Position(const Transform& t) { return t.localPosition(); }
Vector3 Euler(const Transform& t) { return t.localEulerAngles(); }
Quaternion Rotation(const Transform& t) { return t.localRotation(); }
Vector3 Scale(const Transform& t) { return t.localScale(); }

}  // namespace

// ---------------------------------------------------------------- move

void TM_TR_Move::Execute(float progress) {
    float c = Factor(progress);
    Transform* t = tRSrc.get();
    if (!t) return ReportMissingTarget();
    // A factor outside 0 to 1 carries the position beyond the ends: x from 0 to 10 at a factor of
    // 1.1 gives 11.
    t->SetLocalPosition(Vector3::LerpUnclamped(moveOff, moveOn, c));
}
bool TM_TR_Move::Link(Component* host) { return LinkSelf(tRSrc, host); }
void TM_TR_Move::HardLink(Component* host) { tRSrc.Reset(OwnTransform(host)); }
void TM_TR_Move::SetOff() {
    // With no target, the stored position stays as it was.
    if (Transform* t = tRSrc.get()) moveOff = Position(*t);
}
void TM_TR_Move::SetOn() {
    if (Transform* t = tRSrc.get()) moveOn = Position(*t);
}

void TM_TR_Move_R::Execute(float progress) {
    float c = Factor(progress);
    // The lambda reads both arrays at i, so both sizes are passed for ApplyEach to work with.
    Report(mt::ApplyEach(tRSrc, {moveOff.size(), moveOn.size()}, [&](Transform& t, size_t i) {
        t.SetLocalPosition(Vector3::LerpUnclamped(moveOff[i], moveOn[i], c));
    }));
}
bool TM_TR_Move_R::Link(Component* host) { return mt::LinkAll(host, tRSrc, false, moveOff, moveOn); }
void TM_TR_Move_R::HardLink(Component* host) { mt::LinkAll(host, tRSrc, true, moveOff, moveOn); }
void TM_TR_Move_R::SetOff() { mt::RecordEach(tRSrc, moveOff, Position); }
void TM_TR_Move_R::SetOn() { mt::RecordEach(tRSrc, moveOn, Position); }
void TM_TR_Move_R::SetOff(int arrayID) { mt::RecordOne(tRSrc, moveOff, arrayID, Position); }
void TM_TR_Move_R::SetOn(int arrayID) { mt::RecordOne(tRSrc, moveOn, arrayID, Position); }

// ---------------------------------------------------------------- Euler rotation

void TM_TR_RotateE::Execute(float progress) {
    float c = Factor(progress);
    Transform* t = tRSrc.get();
    if (!t) return ReportMissingTarget();
    // Each angle is blended as a plain number, without looking for the shorter way: from 350 to 10
    // degrees, the halfway value is 180. This also allows turns of more than a full circle, such
    // as 0 to 720, when the ends are assigned by hand.
    t->SetLocalEulerAngles(Vector3::LerpUnclamped(rotateOff, rotateOn, c));
}
bool TM_TR_RotateE::Link(Component* host) { return LinkSelf(tRSrc, host); }
void TM_TR_RotateE::HardLink(Component* host) { tRSrc.Reset(OwnTransform(host)); }
void TM_TR_RotateE::SetOff() {
    if (Transform* t = tRSrc.get()) rotateOff = Euler(*t);
}
void TM_TR_RotateE::SetOn() {
    // Stores the angles as the transform reports them, which need not be the numbers that were
    // last set.
    if (Transform* t = tRSrc.get()) rotateOn = Euler(*t);
}

void TM_TR_RotateE_R::Execute(float progress) {
    float c = Factor(progress);
    Report(mt::ApplyEach(tRSrc, {rotateOff.size(), rotateOn.size()}, [&](Transform& t, size_t i) {
        // As in the single form, the numbers are blended directly, so the direction of each turn
        // follows from its own two ends.
        t.SetLocalEulerAngles(Vector3::LerpUnclamped(rotateOff[i], rotateOn[i], c));
    }));
}
bool TM_TR_RotateE_R::Link(Component* host) { return mt::LinkAll(host, tRSrc, false, rotateOff, rotateOn); }
void TM_TR_RotateE_R::HardLink(Component* host) { mt::LinkAll(host, tRSrc, true, rotateOff, rotateOn); }
void TM_TR_RotateE_R::SetOff() { mt::RecordEach(tRSrc, rotateOff, Euler); }
void TM_TR_RotateE_R::SetOn() { mt::RecordEach(tRSrc, rotateOn, Euler); }
void TM_TR_RotateE_R::SetOff(int arrayID) { mt::RecordOne(tRSrc, rotateOff, arrayID, Euler); }
void TM_TR_RotateE_R::SetOn(int arrayID) { mt::RecordOne(tRSrc, rotateOn, arrayID, Euler); }

// ---------------------------------------------------------------- rotation

void TM_TR_RotateQ::Execute(float progress) {
    float c = Factor(progress);
    Transform* t = tRSrc.get();
    if (!t) return ReportMissingTarget();
    // Takes the shorter turn between the two rotations, so a full circle cannot be expressed here;
    // the Euler form can do that.
    t->SetLocalRotation(NlerpUnclamped(rotateOff, rotateOn, c));
}
bool TM_TR_RotateQ::Link(Component* host) { return LinkSelf(tRSrc, host); }
void TM_TR_RotateQ::HardLink(Component* host) { tRSrc.Reset(OwnTransform(host)); }
void TM_TR_RotateQ::SetOff() {
    if (Transform* t = tRSrc.get()) rotateOff = Rotation(*t);
}
void TM_TR_RotateQ::SetOn() {
    if (Transform* t = tRSrc.get()) rotateOn = Rotation(*t);
}

void TM_TR_RotateQ_R::Execute(float progress) {
    float c = Factor(progress);
    Report(mt::ApplyEach(tRSrc, {rotateOff.size(), rotateOn.size()}, [&](Transform& t, size_t i) {
        // The choice of the shorter turn is made for each element from its own pair of ends.
        t.SetLocalRotation(NlerpUnclamped(rotateOff[i], rotateOn[i], c));
    }));
}
bool TM_TR_RotateQ_R::Link(Component* host) { return mt::LinkAll(host, tRSrc, false, rotateOff, rotateOn); }
void TM_TR_RotateQ_R::HardLink(Component* host) { mt::LinkAll(host, tRSrc, true, rotateOff, rotateOn); }
void TM_TR_RotateQ_R::SetOff() { mt::RecordEach(tRSrc, rotateOff, Rotation); }
void TM_TR_RotateQ_R::SetOn() { mt::RecordEach(tRSrc, rotateOn, Rotation); }
void TM_TR_RotateQ_R::SetOff(int arrayID) { mt::RecordOne(tRSrc, rotateOff, arrayID, Rotation); }
void TM_TR_RotateQ_R::SetOn(int arrayID) { mt::RecordOne(tRSrc, rotateOn, arrayID, Rotation); }

// ---------------------------------------------------------------- scale

void TM_TR_Scale::Execute(float progress) {
    float c = Factor(progress);
    Transform* t = tRSrc.get();
    if (!t) return ReportMissingTarget();
    // Each axis is blended separately. From 1 to 1.2, a factor of 1.5 gives 1.3, and a factor far
    // enough below 0 makes the scale negative.
    t->SetLocalScale(Vector3::LerpUnclamped(scaleOff, scaleOn, c));
}
bool TM_TR_Scale::Link(Component* host) { return LinkSelf(tRSrc, host); }
void TM_TR_Scale::HardLink(Component* host) { tRSrc.Reset(OwnTransform(host)); }
void TM_TR_Scale::SetOff() {
    // Reads the scale as it is now, so calling this partway through a transition stores the value
    // in between as the off end.
    if (Transform* t = tRSrc.get()) scaleOff = Scale(*t);
}
void TM_TR_Scale::SetOn() {
    if (Transform* t = tRSrc.get()) scaleOn = Scale(*t);
}

void TM_TR_Scale_R::Execute(float progress) {
    float c = Factor(progress);
    Report(mt::ApplyEach(tRSrc, {scaleOff.size(), scaleOn.size()}, [&](Transform& t, size_t i) {
        // Every transform gets the same factor but its own ends, so elements of different sizes
        // keep their own proportions.
        t.SetLocalScale(Vector3::LerpUnclamped(scaleOff[i], scaleOn[i], c));
    }));
}
bool TM_TR_Scale_R::Link(Component* host) { return mt::LinkAll(host, tRSrc, false, scaleOff, scaleOn); }
void TM_TR_Scale_R::HardLink(Component* host) { mt::LinkAll(host, tRSrc, true, scaleOff, scaleOn); }
void TM_TR_Scale_R::SetOff() { mt::RecordEach(tRSrc, scaleOff, Scale); }
void TM_TR_Scale_R::SetOn() { mt::RecordEach(tRSrc, scaleOn, Scale); }
// Records only the off scale of element arrayID; its on scale is recorded separately by SetOn.
void TM_TR_Scale_R::SetOff(int arrayID) { mt::RecordOne(tRSrc, scaleOff, arrayID, Scale); }
void TM_TR_Scale_R::SetOn(int arrayID) { mt::RecordOne(tRSrc, scaleOn, arrayID, Scale); }
