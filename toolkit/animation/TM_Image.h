/*
 * Lets a toggle's progress drive UI images. Each module class here keeps its targets beside an off
 * and an on value, and Execute is the step that works from them. Link or HardLink has to supply
 * the image, unless the public field is filled directly, before a step has anything to act on.
 * ImgColorTarget is the adapter through which the colour modules read and write an image's colour.
 */
#pragma once

#include <vector>

#include "platform/scene/ui/Image.h"
#include "toolkit/animation/TM_Color.h"
#include "toolkit/animation/T_Module.h"

// UI image modules: fill amount, pixels-per-unit multiplier, and the colour
// modules on the image's graphic colour.

struct ImgColorTarget {
    using Target = platform::Image;
    static constexpr const char* tag = "Img";
    static constexpr bool gradientHardLinkSelfOnly = false;
    // Returns a copy, so changing one channel takes a Get, an edit and a Set.
    static platform::Color Get(const platform::Image& i) { return i.color(); }
    static void Set(platform::Image& i, platform::Color c) { i.SetColor(c); }
};
// Must stay below ImgColorTarget, which it takes as an argument.
QM_COLOR_MODULES(Img, ImgColorTarget);

// Linking sets the image to the filled type.
class TM_Img_Fill : public T_Module {
public:
    platform::Ref<platform::Image> imgSrc;
    float fillOff = 0;
    float fillOn = 0;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};

// Element i of fillOff and fillOn belongs to imgSrc[i]. Keep the three lengths equal:
// module_targets::ApplyEach applies nothing at all when a value array differs in length from the
// targets.
class TM_Img_Fill_R : public T_Module {
public:
    std::vector<platform::Ref<platform::Image>> imgSrc;
    std::vector<float> fillOff;
    std::vector<float> fillOn;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
    void SetOff(int arrayID) override;
    void SetOn(int arrayID) override;
};

class TM_Img_PixelPerUnit : public T_Module {
public:
    platform::Ref<platform::Image> imgSrc;
    float offValue = 0;
    float onValue = 0;

    void Execute(float progress) override;
    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
    void SetOff() override;
    void SetOn() override;
};
