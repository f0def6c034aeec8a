/*
 * Describes which transform properties can act as state sources. Each struct names a value type
 * and supplies a static Get and Set for it, and the aliases at the end pair it with the single or
 * the _R base. The accessors use local values throughout, so a state is relative to the parent.
 */
#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "toolkit/animation/S_SourceComponent.h"

// State sources on transforms: local position, Euler angles, rotation, scale.

QM_SSC_SINGLE_BASE(SSC_TR, platform::Transform, tRSrc);
QM_SSC_MULTI_BASE(SSC_TR_R, platform::Transform, tRSrc);

namespace source_props {

struct LocalPosition {
    using Value = platform::Vector3;
    // As with the other structs here, this text matches the alias SSC_TR_Move without its prefix,
    // not the struct's own name.
    static constexpr const char* kind = "TR_Move";
    static constexpr const char* displayName = "3D Move";
    static Value Get(const platform::Transform& t) { return t.localPosition(); }
    static void Set(platform::Transform& t, Value v) { t.SetLocalPosition(v); }
};
// Holds the rotation as three angles, so 0 and 360 degrees about an axis are different values
// although they give the same orientation.
struct LocalEuler {
    using Value = platform::Vector3;
    static constexpr const char* kind = "TR_RotateE";
    static constexpr const char* displayName = "Rotate E";
    static Value Get(const platform::Transform& t) { return t.localEulerAngles(); }
    static void Set(platform::Transform& t, Value v) { t.SetLocalEulerAngles(v); }
};
// Works on the same local rotation as LocalEuler, but as a quaternion. If both are applied to one
// transform, the later Set replaces the earlier.
struct LocalRotation {
    using Value = platform::Quaternion;
    static constexpr const char* kind = "TR_RotateQ";
    static constexpr const char* displayName = "Rotate Q";
    static Value Get(const platform::Transform& t) { return t.localRotation(); }
    static void Set(platform::Transform& t, Value v) { t.SetLocalRotation(v); }
};
struct LocalScale {
    using Value = platform::Vector3;
    static constexpr const char* kind = "TR_Scale";
    static constexpr const char* displayName = "Scale";
    static Value Get(const platform::Transform& t) { return t.localScale(); }
    static void Set(platform::Transform& t, Value v) { t.SetLocalScale(v); }
};

}  // namespace source_props

using SSC_TR_Move = SSC_Single<SSC_TR, source_props::LocalPosition>;
using SSC_TR_Move_R = SSC_Multi<SSC_TR_R, source_props::LocalPosition>;
using SSC_TR_RotateE = SSC_Single<SSC_TR, source_props::LocalEuler>;
using SSC_TR_RotateE_R = SSC_Multi<SSC_TR_R, source_props::LocalEuler>;
using SSC_TR_RotateQ = SSC_Single<SSC_TR, source_props::LocalRotation>;
using SSC_TR_RotateQ_R = SSC_Multi<SSC_TR_R, source_props::LocalRotation>;
using SSC_TR_Scale = SSC_Single<SSC_TR, source_props::LocalScale>;
using SSC_TR_Scale_R = SSC_Multi<SSC_TR_R, source_props::LocalScale>;
