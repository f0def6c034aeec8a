#pragma once

#include <string>

#include "platform/scene/anim/Animator.h"
#include "toolkit/animation/T_Module.h"

// Holds an animator state at the normalised time the toggle gives.
class TM_Anim_NormalizedTime : public T_Module {
public:
    platform::Ref<platform::Animator> rtrSrc;
    float moveOff = 0;
    float moveOn = 0;
    std::string currentAnimationName;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
};
