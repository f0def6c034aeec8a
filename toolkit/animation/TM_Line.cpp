/*
 * Blends the points of a line between two stored shapes; linking supplies the line and its
 * starting shapes, which SetOff and SetOn can then replace one at a time.
 */
#include "toolkit/animation/TM_Line.h"

using platform::Component;
using platform::LineRenderer;
using platform::Vector3;

void TM_Lr_Move::Execute(float progress) {
    float c = Factor(progress);
    LineRenderer* line = lRSrc.get();
    if (!line) return ReportMissingTarget();
    // The loop runs over moveOn, so 3 off points against 4 on points must stop here, before
    // moveOff[3] is read.
    if (moveOff.size() < moveOn.size()) return ReportArrayMismatch();
    for (size_t i = 0; i < moveOn.size(); ++i)
        line->SetPosition(static_cast<int>(i), Vector3::LerpUnclamped(moveOff[i], moveOn[i], c));
}

bool TM_Lr_Move::Link(Component* host) {
    // HardLink overwrites both shapes, so it runs only when no line is set.
    if (!lRSrc) HardLink(host);
    return static_cast<bool>(lRSrc);
}

void TM_Lr_Move::HardLink(Component* host) {
    lRSrc.Reset(module_targets::First<LineRenderer>(host));
    LineRenderer* line = lRSrc.get();
    count = line ? line->positionCount() : 0;
    moveOff = line ? line->GetPositions() : std::vector<Vector3>{};
    moveOn = moveOff;
}

void TM_Lr_Move::SetOff() {
    if (LineRenderer* line = lRSrc.get()) moveOff = line->GetPositions();
}

void TM_Lr_Move::SetOn() {
    if (LineRenderer* line = lRSrc.get()) moveOn = line->GetPositions();
}
