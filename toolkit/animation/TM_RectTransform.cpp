/*
 * Blends the anchored position or the size of UI rectangles between an off and an on state.
 * Linking sets rtrSrc, SetOff and SetOn copy the rectangle's present state into the two ends, and
 * Execute writes the value that lies at the curve factor. The single forms handle a missing target
 * themselves: Execute reports it, and the recording methods leave the stored value alone. The _R
 * forms pass their lists to the module_targets helpers and hand the outcome of ApplyEach to
 * Report.
 */
#include "toolkit/animation/TM_RectTransform.h"

using platform::Component;
using platform::Ref;
using platform::RectTransform;
using platform::Vector2;
using platform::Vector3;
namespace mt = module_targets;

namespace {

// Shared by the Link methods of the single forms: it looks on the host only when no target is set,
// so a target assigned by hand survives. The result tells whether there is a target afterwards.
bool LinkSelf(Ref<RectTransform>& target, Component* host) {
    if (!target) target.Reset(mt::Self<RectTransform>(host));
    return static_cast<bool>(target);
}

// Anchored and Size are the readers given to RecordEach and RecordOne, so recording all elements
// and recording one read the same property.
Vector2 Anchored(const RectTransform& r) { return r.anchoredPosition(); }
Vector2 Size(const RectTransform& r) { return r.sizeDelta(); }

}  // namespace

// ---------------------------------------------------------------- move

void TM_RcT_Move::Execute(float progress) {
    float c = Factor(progress);
    RectTransform* r = rtrSrc.get();
    if (!r) return ReportMissingTarget();
    // Each axis is blended on its own and z is left out: x from 10 to 30 at a factor of 0.5 gives
    // 20. A factor above 1 carries the rectangle past moveOn.
    r->SetAnchoredPosition({moveOff.x + (moveOn.x - moveOff.x) * c, moveOff.y + (moveOn.y - moveOff.y) * c});
}
bool TM_RcT_Move::Link(Component* host) { return LinkSelf(rtrSrc, host); }
void TM_RcT_Move::HardLink(Component* host) { rtrSrc.Reset(mt::Self<RectTransform>(host)); }
void TM_RcT_Move::SetOff() {
    // The anchored position has two axes, so the stored z is set to 0.
    if (RectTransform* r = rtrSrc.get()) moveOff = Vector3{r->anchoredPosition().x, r->anchoredPosition().y, 0};
}
void TM_RcT_Move::SetOn() {
    if (RectTransform* r = rtrSrc.get()) moveOn = Vector3{r->anchoredPosition().x, r->anchoredPosition().y, 0};
}

void TM_RcT_Move_R::Execute(float progress) {
    float c = Factor(progress);
    // The lambda indexes both arrays with i, which is why both sizes go to ApplyEach with the
    // targets.
    Report(mt::ApplyEach(rtrSrc, {moveOff.size(), moveOn.size()}, [&](RectTransform& r, size_t i) {
        r.SetAnchoredPosition(Vector2::LerpUnclamped(moveOff[i], moveOn[i], c));
    }));
}
bool TM_RcT_Move_R::Link(Component* host) { return mt::LinkAll(host, rtrSrc, false, moveOff, moveOn); }
void TM_RcT_Move_R::HardLink(Component* host) { mt::LinkAll(host, rtrSrc, true, moveOff, moveOn); }
void TM_RcT_Move_R::SetOff() { mt::RecordEach(rtrSrc, moveOff, Anchored); }
void TM_RcT_Move_R::SetOn() { mt::RecordEach(rtrSrc, moveOn, Anchored); }
void TM_RcT_Move_R::SetOff(int arrayID) { mt::RecordOne(rtrSrc, moveOff, arrayID, Anchored); }
void TM_RcT_Move_R::SetOn(int arrayID) { mt::RecordOne(rtrSrc, moveOn, arrayID, Anchored); }

// ---------------------------------------------------------------- size

void TM_RcT_Size::Execute(float progress) {
    float c = Factor(progress);
    RectTransform* r = rtrSrc.get();
    if (!r) return ReportMissingTarget();
    // Writes both axes; use the X or Y form where something else controls the other one.
    r->SetSizeDelta(Vector2::LerpUnclamped(sizeOff, sizeOn, c));
}
bool TM_RcT_Size::Link(Component* host) { return LinkSelf(rtrSrc, host); }
void TM_RcT_Size::HardLink(Component* host) { rtrSrc.Reset(mt::Self<RectTransform>(host)); }
void TM_RcT_Size::SetOff() {
    if (RectTransform* r = rtrSrc.get()) sizeOff = r->sizeDelta();
}
void TM_RcT_Size::SetOn() {
    if (RectTransform* r = rtrSrc.get()) sizeOn = r->sizeDelta();
}

void TM_RcT_SizeX::Execute(float progress) {
    float c = Factor(progress);
    RectTransform* r = rtrSrc.get();
    if (!r) return ReportMissingTarget();
    // The size is read afresh on each step so that the present height is kept. With a size of 100
    // by 40, off 50, on 150 and a factor of 0.25, the result is 75 by 40.
    size_ = r->sizeDelta();
    size_.x = sizeXOff + (sizeXOn - sizeXOff) * c;
    r->SetSizeDelta(size_);
}
bool TM_RcT_SizeX::Link(Component* host) { return LinkSelf(rtrSrc, host); }
void TM_RcT_SizeX::HardLink(Component* host) { rtrSrc.Reset(mt::Self<RectTransform>(host)); }
void TM_RcT_SizeX::SetOff() {
    if (RectTransform* r = rtrSrc.get()) sizeXOff = r->sizeDelta().x;
}
void TM_RcT_SizeX::SetOn() {
    if (RectTransform* r = rtrSrc.get()) sizeXOn = r->sizeDelta().x;
}

void TM_RcT_SizeY::Execute(float progress) {
    float c = Factor(progress);
    RectTransform* r = rtrSrc.get();
    if (!r) return ReportMissingTarget();
    // Here the width is the part that is read back and kept, so this module and TM_RcT_SizeX can
    // drive the same rectangle.
    size_ = r->sizeDelta();
    size_.y = sizeYOff + (sizeYOn - sizeYOff) * c;
    r->SetSizeDelta(size_);
}
bool TM_RcT_SizeY::Link(Component* host) { return LinkSelf(rtrSrc, host); }
void TM_RcT_SizeY::HardLink(Component* host) { rtrSrc.Reset(mt::Self<RectTransform>(host)); }
void TM_RcT_SizeY::SetOff() {
    if (RectTransform* r = rtrSrc.get()) sizeYOff = r->sizeDelta().y;
}
void TM_RcT_SizeY::SetOn() {
    if (RectTransform* r = rtrSrc.get()) sizeYOn = r->sizeDelta().y;
}

void TM_RcT_Size_R::Execute(float progress) {
    float c = Factor(progress);
    Report(mt::ApplyEach(rtrSrc, {sizeOff.size(), sizeOn.size()}, [&](RectTransform& r, size_t i) {
        r.SetSizeDelta(Vector2::LerpUnclamped(sizeOff[i], sizeOn[i], c));
    }));
}
bool TM_RcT_Size_R::Link(Component* host) { return mt::LinkAll(host, rtrSrc, false, sizeOff, sizeOn); }
void TM_RcT_Size_R::HardLink(Component* host) { mt::LinkAll(host, rtrSrc, true, sizeOff, sizeOn); }
void TM_RcT_Size_R::SetOff() { mt::RecordEach(rtrSrc, sizeOff, Size); }
void TM_RcT_Size_R::SetOn() { mt::RecordEach(rtrSrc, sizeOn, Size); }
void TM_RcT_Size_R::SetOff(int arrayID) { mt::RecordOne(rtrSrc, sizeOff, arrayID, Size); }
void TM_RcT_Size_R::SetOn(int arrayID) { mt::RecordOne(rtrSrc, sizeOn, arrayID, Size); }
