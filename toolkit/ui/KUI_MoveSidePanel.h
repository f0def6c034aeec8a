#pragma once

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KBUI_LayoutBase.h"

namespace Kest {

// Works out where a sliding side panel sits when shown and when hidden, and
// gives those places to its toggle's move module.
class KUI_MoveSidePanel : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;

    enum class Anchor { RightSide = 0, LeftSide = 1, RightFullScreen = 2, LeftFullScreen = 3, Bottom = 4, Top = 5 };

    Anchor anchor = Anchor::RightSide;
    platform::Ref<KToggle> targetToggle;
    TM_RcT_Move* targetAnimation = nullptr;  // owned by targetToggle
    platform::Ref<platform::RectTransform> targetRect;
    bool setOnPosition = false;

    void InitLayout() override;
    void Link() override;

    // The places for the panel as it stands now; `on` only with setOnPosition
    // (Top has none).
    platform::Vector3 OnPlace() const;
    platform::Vector3 OffPlace() const;

private:
    float RootWidth() const;

    platform::Ref<platform::RectTransform> rootRect_;
};

}  // namespace Kest
