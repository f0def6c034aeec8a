#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "toolkit/animation/KAnimation_Base.h"

class KToggle;

// A scene-start sequence: every toggle of Transition is hidden at once, then
// entry i is shown or hidden Delays[i] seconds after the scene start (all waits
// start together, so delays do not add up).
class Animation_Sequancer : public platform::Component {
public:
    std::vector<Kest::Animation_Options> Actions;
    std::vector<float> Delays;
    std::vector<platform::Ref<KToggle>> Transition;

protected:
    void Start() override;
};
