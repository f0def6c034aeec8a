#pragma once

#include "platform/scene/ui/CanvasGroup.h"
#include "toolkit/animation/T_Module.h"

// Fades a whole UI subtree through its canvas group.
class TM_UI_CanvasGroup : public T_Module {
public:
    platform::Ref<platform::CanvasGroup> cgSrc;
    float canvasGroupOff = 0;
    float canvasGroupOn = 0;

    void Execute(float progress) override;
    // The host's own group, else the nearest on its ancestors.
    bool Link(platform::Component* host) override;
    // The host's own group only.
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};
