/*
 * Maps toggle progress to a point between moveOff and moveOn and plays the named animator state
 * from that normalised time on each call.
 */
#include "toolkit/animation/TM_Anim.h"

#include "platform/core/Mathf.h"

using platform::Animator;

void TM_Anim_NormalizedTime::Execute(float progress) {
    if (!enabled) return;
    float c = Factor(progress);
    Animator* animator = rtrSrc.get();
    if (!animator) return ReportMissingTarget();
    // A factor above 1 passes the end: 0 to 0.5 at 1.2 gives 0.6.
    animator->Play(currentAnimationName, -1, platform::Mathf::LerpUnclamped(moveOff, moveOn, c));
}

bool TM_Anim_NormalizedTime::Link(platform::Component* host) {
    if (!rtrSrc) rtrSrc.Reset(module_targets::Self<Animator>(host));
    return static_cast<bool>(rtrSrc);
}

void TM_Anim_NormalizedTime::HardLink(platform::Component* host) { rtrSrc.Reset(module_targets::Self<Animator>(host)); }
