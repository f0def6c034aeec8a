/*
 * Animates transforms between two recorded ends, in a single-target form and a subtree form for
 * each property. Link or HardLink supplies the targets, SetOff and SetOn deal with the two ends,
 * and Execute works from both at each step. In the subtree forms the target and value vectors
 * share one index, so they must change together. All values are local, so what is applied to a
 * parent also carries its children along.
 */
#pragma once

#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "toolkit/animation/T_Module.h"

// Modules on the host's own transform (local position, Euler angles, rotation,
// scale) and their variants over every transform of the host's active subtree.
// They ignore `enabled`.

class TM_TR_Move : public T_Module {
public:
    platform::Ref<platform::Transform> tRSrc;
    platform::Vector3 moveOff;
    platform::Vector3 moveOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// The host is itself part of the subtree, so offsets add up down the hierarchy: with no rotation
// or scaling, moving host and child by 1 each on x moves the child by 2 in world space.
class TM_TR_Move_R : public T_Module {
public:
    std::vector<platform::Ref<platform::Transform>> tRSrc;
    std::vector<platform::Vector3> moveOff;
    std::vector<platform::Vector3> moveOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    // The index is a position in tRSrc. When module_targets::All fills that list, 0 is the host
    // and the rest follow depth-first, so adding or reordering children and linking afresh changes
    // which transform an index means.
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

// Euler angles interpolated per component, without wrapping (350 -> 10 turns back through 180).
class TM_TR_RotateE : public T_Module {
public:
    platform::Ref<platform::Transform> tRSrc;
    // Whole turns survive in this form: 0 to 360 on one axis passes 180 at a factor of 0.5, a full
    // spin.
    platform::Vector3 rotateOff;
    platform::Vector3 rotateOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Angles are local, so a child turns by its own angle on top of its parent's: 30 degrees on both
// about the same axis leaves the child at 60.
class TM_TR_RotateE_R : public T_Module {
public:
    std::vector<platform::Ref<platform::Transform>> tRSrc;
    std::vector<platform::Vector3> rotateOff;
    std::vector<platform::Vector3> rotateOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

// A quaternion holds an orientation and not a number of turns. Ends of 0 and 360 degrees are the
// same orientation, so a full spin needs TM_TR_RotateE; in return 350 to 10 is a turn of just 20
// degrees along the shorter way.
class TM_TR_RotateQ : public T_Module {
public:
    platform::Ref<platform::Transform> tRSrc;
    platform::Quaternion rotateOff;
    platform::Quaternion rotateOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Holds one quaternion pair per transform, matched by index with tRSrc.
class TM_TR_RotateQ_R : public T_Module {
public:
    std::vector<platform::Ref<platform::Transform>> tRSrc;
    std::vector<platform::Quaternion> rotateOff;
    std::vector<platform::Quaternion> rotateOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

class TM_TR_Scale : public T_Module {
public:
    platform::Ref<platform::Transform> tRSrc;
    platform::Vector3 scaleOff;
    platform::Vector3 scaleOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Scales multiply down the hierarchy: a host and a child both at 0.5 show the child at 0.25 of its
// full size.
class TM_TR_Scale_R : public T_Module {
public:
    std::vector<platform::Ref<platform::Transform>> tRSrc;
    std::vector<platform::Vector3> scaleOff;
    std::vector<platform::Vector3> scaleOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

// Normalised linear interpolation, unclamped, along the shorter way.
platform::Quaternion NlerpUnclamped(platform::Quaternion a, platform::Quaternion b, float t);
