#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/SSC_UI.h"
#include "toolkit/ui/KBUI_LayoutBase.h"

namespace Kest {

// Turns a row of pages into the states of a KState: state i shows page i.
class KUI_MultiPageLayout : public KBUI_LayoutBase {
public:
    using KBUI_LayoutBase::InitLayout;
    enum class Option { SideToSide = 0, Behind = 1 };

    platform::Ref<KState> sMain;
    std::vector<platform::Ref<platform::RectTransform>> pages;
    Option option = Option::SideToSide;

    void InitLayout() override;

    // The anchored position of every page in state `state`.
    std::vector<platform::Vector2> PositionsOfState(int state) const;
    // The move source built by the last layout (none before).
    SSC_Rct_Move_R* pageMove() const { return sMain ? pageMove_ : nullptr; }

private:
    SSC_Rct_Move_R* pageMove_ = nullptr;
    platform::TaskHandle snapTask_;
};

}  // namespace Kest
