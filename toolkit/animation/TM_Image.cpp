/*
 * Drives an image's fill amount or pixels-per-unit multiplier between an off and an on value.
 * Linking sets imgSrc first, SetOff and SetOn then read the image's present value into the two
 * ends, and Execute turns progress into a factor through Factor and writes the blend. The _R form
 * does this over a list of images and leaves the per-element work to the module_targets helpers.
 */
#include "toolkit/animation/TM_Image.h"

using platform::Component;
using platform::Image;
namespace mt = module_targets;

namespace {

float Fill(const Image& i) { return i.fillAmount(); }
// Empty entries are skipped, so the list may have gaps.
void MakeFilled(std::vector<platform::Ref<Image>>& images) {
    for (auto& i : images)
        if (Image* img = i.get()) img->SetType(Image::Type::Filled);
}

}  // namespace

void TM_Img_Fill::Execute(float progress) {
    float c = Factor(progress);
    Image* i = imgSrc.get();
    if (!i) return ReportMissingTarget();
    // The factor is not clamped here: with off 0.2 and on 0.8, a factor of 0.5 gives 0.5 and a
    // factor of 1.5 gives 1.1.
    i->SetFillAmount(fillOff + (fillOn - fillOff) * c);
}
bool TM_Img_Fill::Link(Component* host) {
    // An image that is already set is kept, whereas HardLink replaces it.
    if (!imgSrc) imgSrc.Reset(mt::Self<Image>(host));
    if (Image* i = imgSrc.get()) i->SetType(Image::Type::Filled);
    return static_cast<bool>(imgSrc);
}
void TM_Img_Fill::HardLink(Component* host) {
    imgSrc.Reset(mt::Self<Image>(host));
    if (Image* i = imgSrc.get()) i->SetType(Image::Type::Filled);
}
void TM_Img_Fill::SetOff() {
    if (Image* i = imgSrc.get()) fillOff = i->fillAmount();
}
void TM_Img_Fill::SetOn() {
    if (Image* i = imgSrc.get()) fillOn = i->fillAmount();
}

void TM_Img_Fill_R::Execute(float progress) {
    float c = Factor(progress);
    // Both array sizes are passed along because the lambda indexes fillOff and fillOn with the
    // same k.
    Report(mt::ApplyEach(imgSrc, {fillOff.size(), fillOn.size()},
                         [&](Image& i, size_t k) { i.SetFillAmount(fillOff[k] + (fillOn[k] - fillOff[k]) * c); }));
}
bool TM_Img_Fill_R::Link(Component* host) {
    bool found = mt::LinkAll(host, imgSrc, false, fillOff, fillOn);
    // Runs after LinkAll so that it covers the list as linking left it, whatever found says.
    MakeFilled(imgSrc);
    return found;
}
void TM_Img_Fill_R::HardLink(Component* host) {
    mt::LinkAll(host, imgSrc, true, fillOff, fillOn);
    MakeFilled(imgSrc);
}
void TM_Img_Fill_R::SetOff() { mt::RecordEach(imgSrc, fillOff, Fill); }
void TM_Img_Fill_R::SetOn() { mt::RecordEach(imgSrc, fillOn, Fill); }
void TM_Img_Fill_R::SetOff(int arrayID) { mt::RecordOne(imgSrc, fillOff, arrayID, Fill); }
void TM_Img_Fill_R::SetOn(int arrayID) { mt::RecordOne(imgSrc, fillOn, arrayID, Fill); }

void TM_Img_PixelPerUnit::Execute(float progress) {
    float c = Factor(progress);
    Image* i = imgSrc.get();
    if (!i) return ReportMissingTarget();
    i->SetPixelsPerUnitMultiplier(offValue + (onValue - offValue) * c);
}
bool TM_Img_PixelPerUnit::Link(Component* host) {
    if (!imgSrc) imgSrc.Reset(mt::Self<Image>(host));
    return static_cast<bool>(imgSrc);
}
void TM_Img_PixelPerUnit::HardLink(Component* host) { imgSrc.Reset(mt::Self<Image>(host)); }
void TM_Img_PixelPerUnit::SetOff() {
    if (Image* i = imgSrc.get()) offValue = i->pixelsPerUnitMultiplier();
}
void TM_Img_PixelPerUnit::SetOn() {
    if (Image* i = imgSrc.get()) onValue = i->pixelsPerUnitMultiplier();
}
