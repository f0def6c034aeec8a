#pragma once

#include <vector>

#include "platform/scene/world/LineRenderer.h"
#include "toolkit/animation/T_Module.h"

// Moves every point of a line between two recorded shapes.
class TM_Lr_Move : public T_Module {
public:
    platform::Ref<platform::LineRenderer> lRSrc;
    std::vector<platform::Vector3> moveOff;
    std::vector<platform::Vector3> moveOn;

    // One point per element of moveOn; moveOff must be at least as long.
    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    // Takes the first line and records its present points as both shapes.
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;

private:
    int count = 0;
};
