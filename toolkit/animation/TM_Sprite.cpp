/*
 * Blends the drawn size of one sprite renderer or a list of them between stored off and on sizes.
 * A target must be linked before SetOff and SetOn can record its size or Execute can write one.
 * The list form leaves the matching of targets to sizes to the module_targets helpers.
 */
#include "toolkit/animation/TM_Sprite.h"

using platform::Component;
using platform::SpriteDrawMode;
using platform::SpriteRenderer;
using platform::Vector2;
namespace mt = module_targets;

namespace {
Vector2 Size(const SpriteRenderer& s) { return s.size(); }
}  // namespace

void TM_SP_Size::Execute(float progress) {
    float c = Factor(progress);
    SpriteRenderer* s = imgSrc.get();
    if (!s) return ReportMissingTarget();
    // The factor is not clamped here: a width from 2 to 4 at a factor of 1.25 becomes 4.5.
    s->SetSize(Vector2::LerpUnclamped(sizeOff, sizeOn, c));
}
bool TM_SP_Size::Link(Component* host) {
    if (!imgSrc) imgSrc.Reset(mt::Self<SpriteRenderer>(host));
    // Applies to a renderer that was already set as well as to one just found.
    if (SpriteRenderer* s = imgSrc.get()) s->SetDrawMode(SpriteDrawMode::Sliced);
    return static_cast<bool>(imgSrc);
}
void TM_SP_Size::HardLink(Component* host) { imgSrc.Reset(mt::Self<SpriteRenderer>(host)); }
void TM_SP_Size::SetOff() {
    if (SpriteRenderer* s = imgSrc.get()) sizeOff = s->size();
}
void TM_SP_Size::SetOn() {
    if (SpriteRenderer* s = imgSrc.get()) sizeOn = s->size();
}

void TM_SP_Size_R::Execute(float progress) {
    float c = Factor(progress);
    // One factor serves the whole list, while each renderer has its own pair of sizes.
    Report(mt::ApplyEach(imgSrc, {sizeOff.size(), sizeOn.size()}, [&](SpriteRenderer& s, size_t i) {
        s.SetSize(Vector2::LerpUnclamped(sizeOff[i], sizeOn[i], c));
    }));
}
bool TM_SP_Size_R::Link(Component* host) { return mt::LinkAll(host, imgSrc, false, sizeOff, sizeOn); }
void TM_SP_Size_R::HardLink(Component* host) { mt::LinkAll(host, imgSrc, true, sizeOff, sizeOn); }
void TM_SP_Size_R::SetOff() { mt::RecordEach(imgSrc, sizeOff, Size); }
void TM_SP_Size_R::SetOn() { mt::RecordEach(imgSrc, sizeOn, Size); }
void TM_SP_Size_R::SetOff(int arrayID) { mt::RecordOne(imgSrc, sizeOff, arrayID, Size); }
void TM_SP_Size_R::SetOn(int arrayID) { mt::RecordOne(imgSrc, sizeOn, arrayID, Size); }
