/*
 * Animates UI rectangles by keeping two recorded ends per target and letting Execute work between
 * them as progress runs. A module needs its rectangle from Link or HardLink, or from the public
 * field, before a step can act. The classes with vector fields pair targets and values by index,
 * while the others hold one rectangle.
 */
#pragma once

#include <vector>

#include "platform/core/Vector.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/T_Module.h"

// Modules on UI rectangles: anchored position and size. They ignore `enabled`.

class TM_RcT_Move : public T_Module {
public:
    platform::Ref<platform::RectTransform> rtrSrc;
    // z is kept for the record and not applied.
    platform::Vector3 moveOff;
    platform::Vector3 moveOn;

    // A curve that overshoots carries the rectangle past its end: x from 0 to 100 at a factor of
    // 1.1 gives 110, because interpolation is not clamped.
    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Ends are Vector2 here, unlike the Vector3 ends of TM_RcT_Move, so the values cannot be copied
// between the two without conversion.
class TM_RcT_Move_R : public T_Module {
public:
    std::vector<platform::Ref<platform::RectTransform>> rtrSrc;
    std::vector<platform::Vector2> moveOff;
    std::vector<platform::Vector2> moveOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    // The int forms address one target by its position in rtrSrc. A class that overrides just the
    // forms without an argument hides these, and a call through T_Module then reaches the empty
    // base version.
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

class TM_RcT_Size : public T_Module {
public:
    platform::Ref<platform::RectTransform> rtrSrc;
    platform::Vector2 sizeOff;
    platform::Vector2 sizeOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Stores the width alone as its two ends, so a recorded end says nothing about the height.
class TM_RcT_SizeX : public T_Module {
public:
    platform::Ref<platform::RectTransform> rtrSrc;
    float sizeXOff = 0;
    float sizeXOn = 0;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;

private:
    platform::Vector2 size_;
};

// Counterpart of TM_RcT_SizeX for the height; the recorded ends hold no width.
class TM_RcT_SizeY : public T_Module {
public:
    platform::Ref<platform::RectTransform> rtrSrc;
    float sizeYOff = 0;
    float sizeYOn = 0;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;

private:
    platform::Vector2 size_;
};

// Reordering or resizing rtrSrc means doing the same to sizeOff and sizeOn, since the index is the
// sole link between a rectangle and its ends.
class TM_RcT_Size_R : public T_Module {
public:
    std::vector<platform::Ref<platform::RectTransform>> rtrSrc;
    std::vector<platform::Vector2> sizeOff;
    std::vector<platform::Vector2> sizeOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};
