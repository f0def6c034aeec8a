#pragma once

#include <memory>
#include <string>

#include "platform/scene/world/Material.h"
#include "platform/scene/world/Renderer.h"
#include "toolkit/animation/T_Module.h"

// Modules on a named material property of the first renderer on the host or
// below. The I-forms (and the colour bases) take the renderer's own copy of its
// material when created, so objects sharing the material are not affected; the
// S-forms take the shared material, so every object using it changes.

class TM_Imtrl_IFloat : public T_Module {
public:
    platform::Ref<platform::Renderer> rEndSrc;
    std::shared_ptr<platform::Material> mtrlSrc;
    float valueOff = 0;
    float valueOn = 0;
    std::string ProperyName;
    int propertyHash_Hash = 0;
    platform::Ref<platform::Component> mono;

    void onAwake() override;
    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    // Apply the off / on value to the material (nothing is recorded).
    void SetOff() override;
    void SetOn() override;

protected:
    virtual bool sharedMaterial() const { return false; }
};

class TM_Imtrl_SFloat : public TM_Imtrl_IFloat {
protected:
    bool sharedMaterial() const override { return true; }
};

class TMB_Imtrl_ColorChange : public ColorChangeVar {
public:
    platform::Ref<platform::Component> mono;
    platform::Ref<platform::Renderer> rEndSrc;
    std::shared_ptr<platform::Material> mtrlSrc;
    std::string ProperyName;
    int propertyHash_Hash = 0;

    void onAwake() override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;

protected:
    virtual bool sharedMaterial() const { return false; }
};

class TM_Imtrl_SColorChangeRGBA : public TMB_Imtrl_ColorChange {
public:
    void Execute(float progress) override;

protected:
    bool sharedMaterial() const override { return true; }
};

class TMB_Imtrl_ColorGradient : public ColorChangeGradientVar {
public:
    platform::Ref<platform::Component> mono;
    platform::Ref<platform::Renderer> rEndSrc;
    std::shared_ptr<platform::Material> mtrlSrc;
    std::string ProperyName;
    int propertyHash_Hash = 0;

    void onAwake() override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
};

// All four channels of the gradient at the curve factor.
class TM_Imtrl_ColorGradientRGB : public TMB_Imtrl_ColorGradient {
public:
    void Execute(float progress) override;
};
