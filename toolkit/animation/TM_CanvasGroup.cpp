/*
 * Fades a canvas group between two alphas that SetOff and SetOn can record from the group itself;
 * with no group linked, they leave the stored ends unchanged.
 */
#include "toolkit/animation/TM_CanvasGroup.h"

using platform::CanvasGroup;
using platform::Component;

void TM_UI_CanvasGroup::Execute(float progress) {
    float c = Factor(progress);
    CanvasGroup* g = cgSrc.get();
    if (!g) return ReportMissingTarget();
    // Not clamped here: ends 0 and 1 with factor 1.2 pass 1.2 to SetAlpha.
    g->SetAlpha(canvasGroupOff + (canvasGroupOn - canvasGroupOff) * c);
}

bool TM_UI_CanvasGroup::Link(Component* host) {
    if (!cgSrc && host) cgSrc.Reset(host->gameObject()->GetComponentInParent<CanvasGroup>());
    return static_cast<bool>(cgSrc);
}

void TM_UI_CanvasGroup::HardLink(Component* host) { cgSrc.Reset(module_targets::Self<CanvasGroup>(host)); }

void TM_UI_CanvasGroup::SetOff() {
    if (CanvasGroup* g = cgSrc.get()) canvasGroupOff = g->alpha();
}

void TM_UI_CanvasGroup::SetOn() {
    if (CanvasGroup* g = cgSrc.get()) canvasGroupOn = g->alpha();
}
