#pragma once

#include "toolkit/animation/T_Module.h"

// Drives the global time scale (and so every transition, loop and wait) when enabled.
class TM_Time_Scale : public T_Module {
public:
    float timeOff = 0;
    float timeOn = 0;
    float fixedOff = 0;
    float fixedOn = 0;

    void Execute(float progress) override;
    bool Link(platform::Component*) override { return true; }
    void SetOff() override;
    void SetOn() override;
};

// A module that applies nothing: a toggle with only timing and events.
class TM_Empty_Empty : public T_Module {
public:
    bool Link(platform::Component*) override { return true; }
};
