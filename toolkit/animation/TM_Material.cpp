/*
 * Writes a float or a colour to one material property, addressed by a numeric id looked up from
 * ProperyName. Linking stores the host, the renderer and the id, onAwake takes a material from
 * that renderer, and Execute writes to the material or reports a missing target. The renderer
 * therefore has to be set before onAwake runs. The float, colour and gradient groups share this
 * path through LinkMaterial and TakeMaterial.
 */
#include "toolkit/animation/TM_Material.h"

using platform::Color;
using platform::Component;
using platform::Material;
using platform::Ref;
using platform::Renderer;
using platform::Shader;

namespace {

// Link and HardLink alike: remember the host, find the renderer if missing,
// and look the property's id up.
void LinkMaterial(Component* host, Ref<Component>& mono, Ref<Renderer>& renderer, const std::string& property,
                  int& hash) {
    mono.Reset(host);
    // A renderer that is already set is kept, even when called from HardLink.
    if (!renderer) renderer.Reset(module_targets::First<Renderer>(host));
    hash = Shader::PropertyToID(property);
}

// At creation: the renderer's own copy of its material, or the shared one.
void TakeMaterial(Ref<Renderer>& renderer, std::shared_ptr<Material>& material, const std::string& property,
                  int& hash, bool shared) {
    Renderer* r = renderer.get();
    // A material already held is kept too, and the id then stays as it was.
    if (!r || material) return;
    material = shared ? r->sharedMaterial() : r->material();
    hash = Shader::PropertyToID(property);
}

}  // namespace

// ---------------------------------------------------------------- float

void TM_Imtrl_IFloat::onAwake() { TakeMaterial(rEndSrc, mtrlSrc, ProperyName, propertyHash_Hash, sharedMaterial()); }

void TM_Imtrl_IFloat::Execute(float progress) {
    // This test comes before the material check, so a disabled module does not report a missing
    // target.
    if (!enabled) return;
    float c = Factor(progress);
    if (!mtrlSrc) return ReportMissingTarget();
    // With off 2, on 6 and a factor of 0.25, the property becomes 3.
    mtrlSrc->SetFloat(propertyHash_Hash, valueOff + (valueOn - valueOff) * c);
}

bool TM_Imtrl_IFloat::Link(Component* host) {
    LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash);
    return static_cast<bool>(mtrlSrc);
}

void TM_Imtrl_IFloat::HardLink(Component* host) { LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash); }

void TM_Imtrl_IFloat::SetOff() {
    if (mtrlSrc) mtrlSrc->SetFloat(propertyHash_Hash, valueOff);
}

void TM_Imtrl_IFloat::SetOn() {
    if (mtrlSrc) mtrlSrc->SetFloat(propertyHash_Hash, valueOn);
}

// ---------------------------------------------------------------- colour

void TMB_Imtrl_ColorChange::onAwake() {
    TakeMaterial(rEndSrc, mtrlSrc, ProperyName, propertyHash_Hash, sharedMaterial());
}

bool TMB_Imtrl_ColorChange::Link(Component* host) {
    LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash);
    return static_cast<bool>(mtrlSrc);
}

void TMB_Imtrl_ColorChange::HardLink(Component* host) {
    LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash);
}

void TM_Imtrl_SColorChangeRGBA::Execute(float progress) {
    if (!enabled) return;
    float c = Factor(progress);
    if (!mtrlSrc) return ReportMissingTarget();
    // Alpha is blended along with the other channels: from 1 to 0 at a factor of 0.25 it is 0.75.
    mtrlSrc->SetColor(propertyHash_Hash, Color::LerpUnclamped(colorChangeOff, colorChangeOn, c));
}

// ---------------------------------------------------------------- gradient

void TMB_Imtrl_ColorGradient::onAwake() { TakeMaterial(rEndSrc, mtrlSrc, ProperyName, propertyHash_Hash, false); }

bool TMB_Imtrl_ColorGradient::Link(Component* host) {
    LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash);
    return static_cast<bool>(mtrlSrc);
}

void TMB_Imtrl_ColorGradient::HardLink(Component* host) {
    LinkMaterial(host, mono, rEndSrc, ProperyName, propertyHash_Hash);
}

void TM_Imtrl_ColorGradientRGB::Execute(float progress) {
    if (!enabled) return;
    float c = Factor(progress);
    if (!mtrlSrc) return ReportMissingTarget();
    // The factor is the position in the gradient, so no off and on colours are involved.
    mtrlSrc->SetColor(propertyHash_Hash, gradient.Evaluate(c));
}
