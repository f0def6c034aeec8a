/*
 * Writes interpolated colours or alphas to graphics as a toggle progresses, with one set of
 * templates over a traits type X that reads and writes a target's colour. The base templates hold
 * the targets, find them in Link and HardLink and, except for gradients, capture present values in
 * SetOff and SetOn. The module templates derive from them and add Execute, which turns progress
 * into a factor, mixes the two ends or samples a gradient, and writes through X::Set. In the list
 * versions element i of each value array belongs to target i, so the arrays and the target list
 * must keep equal lengths.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "toolkit/animation/T_Module.h"

// The colour modules of every colour target kind (UI image, sprite renderer,
// rich-text label), generated from one set of templates. A target kind X gives:
//   using Target = <component kind>;
//   static constexpr const char* tag = "Img";
//   static platform::Color Get(const Target&);  static void Set(Target&, platform::Color);
//   static constexpr bool gradientHardLinkSelfOnly;  // HardLink of the gradient base
// QM_COLOR_MODULES(tag, X) then names the eighteen bases and thirty modules.

namespace color_modules {

// Both parameters are colours, so swapping them compiles but gives a wrong result. With rgb (1, 0,
// 0, 1) and present (0, 0, 1, 0.25) the result is (1, 0, 0, 0.25).
inline platform::Color KeepAlpha(platform::Color rgb, platform::Color present) {
    return {rgb.r, rgb.g, rgb.b, present.a};
}

}  // namespace color_modules

// ---------------------------------------------------------------- single-target bases

template <class X>
class TMB_ColorChange : public ColorChangeVar {
public:
    // Named imgSrc for every X, labels and sprites included, so the module templates can rely on
    // one field name.
    platform::Ref<typename X::Target> imgSrc;
    // Keeps a target that is already set and searches only otherwise. The result tells whether a
    // target is held afterwards.
    bool Link(platform::Component* host) override {
        if (!imgSrc) imgSrc.Reset(module_targets::First<typename X::Target>(host));
        return static_cast<bool>(imgSrc);
    }
    // Searches again unconditionally; if nothing is found, the earlier target is lost.
    void HardLink(platform::Component* host) override { imgSrc.Reset(module_targets::First<typename X::Target>(host)); }
    // Captures the present colour with its alpha, which the RGB module later ignores and the RGBA
    // module uses. Without a target the stored end stays unchanged.
    void SetOff() override {
        if (auto* t = imgSrc.get()) colorChangeOff = X::Get(*t);
    }
    void SetOn() override {
        if (auto* t = imgSrc.get()) colorChangeOn = X::Get(*t);
    }
};

// Has no SetOff or SetOn of its own, since one present colour cannot describe a whole gradient.
template <class X>
class TMB_ColorChangeGradient : public ColorChangeGradientVar {
public:
    platform::Ref<typename X::Target> imgSrc;
    bool Link(platform::Component* host) override {
        if (!imgSrc) imgSrc.Reset(module_targets::First<typename X::Target>(host));
        return static_cast<bool>(imgSrc);
    }
    void HardLink(platform::Component* host) override {
        // Chosen at compile time for each target kind. Self looks at the host alone, while First
        // also covers active descendants, so with the flag set HardLink can end up without a
        // target where Link would find one on a child.
        if constexpr (X::gradientHardLinkSelfOnly) imgSrc.Reset(module_targets::Self<typename X::Target>(host));
        else imgSrc.Reset(module_targets::First<typename X::Target>(host));
    }
};

// Stores two alphas instead of two colours, so capturing an end here takes only the alpha of the
// present colour.
template <class X>
class TMB_Fade : public FadeVar {
public:
    platform::Ref<typename X::Target> imgSrc;
    bool Link(platform::Component* host) override {
        if (!imgSrc) imgSrc.Reset(module_targets::First<typename X::Target>(host));
        return static_cast<bool>(imgSrc);
    }
    void HardLink(platform::Component* host) override { imgSrc.Reset(module_targets::First<typename X::Target>(host)); }
    void SetOff() override {
        if (auto* t = imgSrc.get()) fadeOff = X::Get(*t).a;
    }
    void SetOn() override {
        if (auto* t = imgSrc.get()) fadeOn = X::Get(*t).a;
    }
};

// ---------------------------------------------------------------- multi-target bases

template <class X>
class TMB_ColorChangeR : public ColorChangeRVar {
public:
    std::vector<platform::Ref<typename X::Target>> imgSrc;
    bool Link(platform::Component* host) override {
        // The value arrays go in together with the targets because their lengths have to match.
        // HardLink makes the same call with the flag set to true and ignores the result.
        return module_targets::LinkAll(host, imgSrc, false, colorChangeOff, colorChangeOn);
    }
    void HardLink(platform::Component* host) override {
        module_targets::LinkAll(host, imgSrc, true, colorChangeOff, colorChangeOn);
    }
    void SetOff() override { module_targets::RecordEach(imgSrc, colorChangeOff, X::Get); }
    void SetOn() override { module_targets::RecordEach(imgSrc, colorChangeOn, X::Get); }
    // Both forms of SetOff are overridden in this class; declaring only one would hide the other
    // from calls made through this type. This one records the target at arrayID.
    void SetOff(int arrayID) override { module_targets::RecordOne(imgSrc, colorChangeOff, arrayID, X::Get); }
    void SetOn(int arrayID) override { module_targets::RecordOne(imgSrc, colorChangeOn, arrayID, X::Get); }
};

template <class X>
class TMB_ColorChangeRGradient : public ColorChangeGradientRVar {
public:
    std::vector<platform::Ref<typename X::Target>> imgSrc;
    // A gradient contains its whole colour range, so there is one value array to link here instead
    // of an off and on pair.
    bool Link(platform::Component* host) override { return module_targets::LinkAll(host, imgSrc, false, gradient); }
    void HardLink(platform::Component* host) override { module_targets::LinkAll(host, imgSrc, true, gradient); }
};

template <class X>
class TMB_FadeR : public FadeRVar {
public:
    std::vector<platform::Ref<typename X::Target>> imgSrc;
    bool Link(platform::Component* host) override { return module_targets::LinkAll(host, imgSrc, false, fadeOff, fadeOn); }
    // Both alpha arrays are replaced.
    void HardLink(platform::Component* host) override { module_targets::LinkAll(host, imgSrc, true, fadeOff, fadeOn); }
    // Passes Alpha where the colour base passes X::Get, because the arrays hold floats.
    void SetOff() override { module_targets::RecordEach(imgSrc, fadeOff, Alpha); }
    void SetOn() override { module_targets::RecordEach(imgSrc, fadeOn, Alpha); }
    void SetOff(int arrayID) override { module_targets::RecordOne(imgSrc, fadeOff, arrayID, Alpha); }
    void SetOn(int arrayID) override { module_targets::RecordOne(imgSrc, fadeOn, arrayID, Alpha); }

private:
    // Static, so it can be handed over as a plain function without an object.
    static float Alpha(const typename X::Target& t) { return X::Get(t).a; }
};

// ---------------------------------------------------------------- modules

// Red, green and blue of the colour Lerp; the target's alpha is kept.
template <class X>
class TM_ColorChangeRGB : public TMB_ColorChange<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        auto* t = this->imgSrc.get();
        if (!t) return this->ReportMissingTarget();
        // The alpha is read from the target at the moment of writing, so a fade running on the
        // same target is not undone. Black to (1, 0.5, 0) at factor 0.5 writes (0.5, 0.25, 0) with
        // the present alpha.
        X::Set(*t, color_modules::KeepAlpha(
                       platform::Color::LerpUnclamped(this->colorChangeOff, this->colorChangeOn, c), X::Get(*t)));
    }
    // With tag "Img" this gives "TM_Img_ColorChangeRGB", the alias that QM_COLOR_MODULES declares,
    // so tag and the macro's TAG argument should agree.
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeRGB"; }
};

// Writes all four channels, so when it shares a target with a fade module, whichever executes last
// sets the alpha.
template <class X>
class TM_ColorChangeRGBA : public TMB_ColorChange<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        auto* t = this->imgSrc.get();
        if (!t) return this->ReportMissingTarget();
        // Unclamped, unlike the gradient modules: a channel going from 0.2 to 0.8 reaches 0.92 at
        // factor 1.2.
        X::Set(*t, platform::Color::LerpUnclamped(this->colorChangeOff, this->colorChangeOn, c));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeRGBA"; }
};

// The gradient clamps its parameter, so an overshooting curve holds the end colour.
template <class X>
class TM_ColorChangeGradientRGB : public TMB_ColorChangeGradient<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        auto* t = this->imgSrc.get();
        if (!t) return this->ReportMissingTarget();
        X::Set(*t, color_modules::KeepAlpha(this->gradient.Evaluate(c), X::Get(*t)));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeGradientRGB"; }
};

// Takes the alpha from the gradient too, so the gradient's alpha matters here, whereas the RGB
// variant discards it.
template <class X>
class TM_ColorChangeGradientRGBA : public TMB_ColorChangeGradient<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        auto* t = this->imgSrc.get();
        if (!t) return this->ReportMissingTarget();
        X::Set(*t, this->gradient.Evaluate(c));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeGradientRGBA"; }
};

// Alpha only; red, green and blue are kept.
template <class X>
class TM_Fade : public TMB_Fade<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        auto* t = this->imgSrc.get();
        if (!t) return this->ReportMissingTarget();
        // Starts from the target's present colour on each call, so tempColor carries nothing over
        // from the previous step.
        this->tempColor = X::Get(*t);
        // From fadeOff 1 to fadeOn 0.2, a factor of 0.25 gives 0.8. Nothing clamps the result, so
        // a factor outside 0 to 1 goes beyond the two ends.
        this->tempColor.a = this->fadeOff + (this->fadeOn - this->fadeOff) * c;
        X::Set(*t, this->tempColor);
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_Fade"; }
};

// One factor is computed for the whole list, so all targets move in step and differ only in their
// own off and on colours.
template <class X>
class TM_ColorChangeRGB_R : public TMB_ColorChangeR<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        this->Report(module_targets::ApplyEach(
            this->imgSrc, {this->colorChangeOff.size(), this->colorChangeOn.size()}, [&](auto& t, size_t i) {
                // Each target's own alpha is read inside the loop, so targets at different stages
                // of a fade keep their differences.
                X::Set(t, color_modules::KeepAlpha(
                              platform::Color::LerpUnclamped(this->colorChangeOff[i], this->colorChangeOn[i], c),
                              X::Get(t)));
            }));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeRGB_R"; }
};

template <class X>
class TM_ColorChangeRGBA_R : public TMB_ColorChangeR<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        this->Report(module_targets::ApplyEach(
            this->imgSrc, {this->colorChangeOff.size(), this->colorChangeOn.size()}, [&](auto& t, size_t i) {
                // Indexes both arrays without a bounds check, which is why their sizes are passed
                // to ApplyEach next to the targets.
                X::Set(t, platform::Color::LerpUnclamped(this->colorChangeOff[i], this->colorChangeOn[i], c));
            }));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeRGBA_R"; }
};

template <class X>
class TM_ColorChangeGradientRGB_R : public TMB_ColorChangeRGradient<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        // Only one size is passed, because each target has a single gradient. Every gradient is
        // sampled at the same factor.
        this->Report(module_targets::ApplyEach(this->imgSrc, {this->gradient.size()}, [&](auto& t, size_t i) {
            X::Set(t, color_modules::KeepAlpha(this->gradient[i].Evaluate(c), X::Get(t)));
        }));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeGradientRGB_R"; }
};

template <class X>
class TM_ColorChangeGradientRGBA_R : public TMB_ColorChangeRGradient<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        this->Report(module_targets::ApplyEach(this->imgSrc, {this->gradient.size()},
                                               [&](auto& t, size_t i) { X::Set(t, this->gradient[i].Evaluate(c)); }));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_ColorChangeGradientRGBA_R"; }
};

// Fades each target between its own pair of alphas and leaves the other channels as they are.
template <class X>
class TM_Fade_R : public TMB_FadeR<X> {
public:
    void Execute(float progress) override {
        float c = this->Factor(progress);
        this->Report(module_targets::ApplyEach(this->imgSrc, {this->fadeOff.size(), this->fadeOn.size()},
                                               [&](auto& t, size_t i) {
                                                   // One tempColor serves the whole loop. It must be
                                                   // refilled from each target before the alpha is
                                                   // changed, or the previous target's red, green and
                                                   // blue would be written to this one.
                                                   this->tempColor = X::Get(t);
                                                   // With fadeOff {0, 1} and fadeOn {1, 0}, a factor of
                                                   // 0.25 gives alphas 0.25 and 0.75.
                                                   this->tempColor.a =
                                                       this->fadeOff[i] + (this->fadeOn[i] - this->fadeOff[i]) * c;
                                                   X::Set(t, this->tempColor);
                                               }));
    }
    std::string ModuleName() const override { return std::string("TM_") + X::tag + "_Fade_R"; }
};

// Names the bases and modules of one target kind: QM_COLOR_MODULES(Img, ImgColor)
// gives TMB_Img_ColorChange ... TM_Img_Fade_R.
#define QM_COLOR_MODULES(TAG, X)                                                    \
    using TMB_##TAG##_ColorChange = TMB_ColorChange<X>;                             \
    using TMB_##TAG##_ColorChangeR = TMB_ColorChangeR<X>;                           \
    using TMB_##TAG##_ColorChangeGradient = TMB_ColorChangeGradient<X>;             \
    using TMB_##TAG##_ColorChangeRGradient = TMB_ColorChangeRGradient<X>;           \
    using TMB_##TAG##_Fade = TMB_Fade<X>;                                           \
    using TMB_##TAG##_FadeR = TMB_FadeR<X>;                                         \
    using TM_##TAG##_ColorChangeRGB = TM_ColorChangeRGB<X>;                         \
    using TM_##TAG##_ColorChangeRGBA = TM_ColorChangeRGBA<X>;                       \
    using TM_##TAG##_ColorChangeRGB_R = TM_ColorChangeRGB_R<X>;                     \
    using TM_##TAG##_ColorChangeRGBA_R = TM_ColorChangeRGBA_R<X>;                   \
    using TM_##TAG##_ColorChangeGradientRGB = TM_ColorChangeGradientRGB<X>;         \
    using TM_##TAG##_ColorChangeGradientRGBA = TM_ColorChangeGradientRGBA<X>;       \
    using TM_##TAG##_ColorChangeGradientRGB_R = TM_ColorChangeGradientRGB_R<X>;     \
    using TM_##TAG##_ColorChangeGradientRGBA_R = TM_ColorChangeGradientRGBA_R<X>;   \
    using TM_##TAG##_Fade = TM_Fade<X>;                                             \
    using TM_##TAG##_Fade_R = TM_Fade_R<X>
