#pragma once

#include "platform/scene/ui/LayoutGroup.h"
#include "toolkit/animation/T_Module.h"

// Re-runs a vertical layout on every step (no curve), for lists whose items grow.
class TM_RcT_UpdateLayour : public T_Module {
public:
    platform::Ref<platform::VerticalLayoutGroup> VLGSrc;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
};
