#include "toolkit/animation/TM_Layout.h"

using platform::Component;
using platform::VerticalLayoutGroup;

// Without a layout group there is nothing to do; that is not an error here.
void TM_RcT_UpdateLayour::Execute(float) {
    VerticalLayoutGroup* group = VLGSrc.get();
    if (!group) return;
    group->SetLayoutVertical();
}

bool TM_RcT_UpdateLayour::Link(Component* host) {
    if (!VLGSrc) VLGSrc.Reset(module_targets::Self<VerticalLayoutGroup>(host));
    return static_cast<bool>(VLGSrc);
}

void TM_RcT_UpdateLayour::HardLink(Component* host) { VLGSrc.Reset(module_targets::Self<VerticalLayoutGroup>(host)); }
