/*
 * Binds the generic state-source templates to UI components. The two macros and the hand-written
 * canvas group class decide which targets are held, the structs in source_props decide which value
 * is read and written, and each alias at the end pairs one holder with one property. SSC_Single
 * and SSC_Multi then use the property's Get to fill a new record and its Set to apply a blend of
 * two. The property structs hold no state and take the target by reference, so a null target has
 * to be ruled out before they are called.
 */
#pragma once

#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/S_SourceComponent.h"
#include "toolkit/animation/TM_Color.h"

// State sources on UI: rectangles, images, rich-text labels, canvas groups.

QM_SSC_SINGLE_BASE(SSC_RcT, platform::RectTransform, rtrSrc);
// Here rtrSrc is a list. Link searches only while the list is empty, so a list that already has
// entries is kept as it is, null entries included.
QM_SSC_MULTI_BASE(SSC_RcT_R, platform::RectTransform, rtrSrc);
QM_SSC_SINGLE_BASE(SSC_Img, platform::Image, imgSrc);
QM_SSC_MULTI_BASE(SSC_Img_R, platform::Image, imgSrc);
QM_SSC_SINGLE_BASE(SSC_Txt, platform::RichTextLabel, txtSrc);

// The first canvas group on the host or below, else the nearest on its ancestors.
class SSC_Cgr : public S_SourceComponent {
public:
    using Target = platform::CanvasGroup;
    // Link leaves a group that is already set alone; HardLink replaces it on every call.
    platform::Ref<platform::CanvasGroup> cgrSrc;
    void Link(platform::Component* host) override {
        if (!cgrSrc) HardLink(host);
    }
    // Searches downward first and goes up the ancestors only when that finds nothing. The host
    // test protects the dereference in the second search.
    void HardLink(platform::Component* host) override {
        platform::CanvasGroup* g = module_targets::First<platform::CanvasGroup>(host);
        if (!g && host) g = host->gameObject()->GetComponentInParent<platform::CanvasGroup>();
        // Reset runs even when both searches fail, so a relink that finds nothing drops the
        // earlier group, and the next Execute or SnapTo reports a missing target.
        cgrSrc.Reset(g);
    }
    std::string GetSourceName() const override { return source_targets::NameOf(cgrSrc.get(), "Empty"); }
    platform::CanvasGroup* target() const { return cgrSrc.get(); }
};

namespace source_props {

// Value selects the record type through SVR_Access: Vector2 makes SSC_Single store an SVR_Vector2
// and SSC_Multi an SVR_Vector2_R.
struct AnchoredPosition {
    using Value = platform::Vector2;
    // Becomes part of the name in messages: "Rct_Move" gives "SSC_Rct_Move" for one target and
    // "SSC_Rct_Move_R" for a list. Keep it in step with the aliases at the end.
    static constexpr const char* kind = "Rct_Move";
    static constexpr const char* displayName = "UI Move";
    static Value Get(const platform::RectTransform& r) { return r.anchoredPosition(); }
    static void Set(platform::RectTransform& r, Value v) { r.SetAnchoredPosition(v); }
};
struct SizeDelta {
    using Value = platform::Vector2;
    static constexpr const char* kind = "Rct_Size";
    static constexpr const char* displayName = "UI Size";
    static Value Get(const platform::RectTransform& r) { return r.sizeDelta(); }
    static void Set(platform::RectTransform& r, Value v) { r.SetSizeDelta(v); }
};

// Colour, colour without alpha, and alpha alone, on any graphic colour.
template <class T> struct ColorRGBA {
    using Value = platform::Color;
    static Value Get(const T& t) { return t.color(); }
    static void Set(T& t, Value v) { t.SetColor(v); }
};
// Get returns the alpha too, so a record holds a full colour, but Set ignores the recorded alpha.
// Writing (1, 0, 0, 1) to a target whose alpha is 0.3 gives (1, 0, 0, 0.3).
template <class T> struct ColorRGB {
    using Value = platform::Color;
    static Value Get(const T& t) { return t.color(); }
    static void Set(T& t, Value v) { t.SetColor(color_modules::KeepAlpha(v, t.color())); }
};
// Reads the whole colour and writes it back with one channel changed, so it can share a target
// with ColorRGB without either undoing the other.
template <class T> struct Alpha {
    using Value = float;
    static Value Get(const T& t) { return t.color().a; }
    static void Set(T& t, Value v) {
        platform::Color c = t.color();
        c.a = v;
        t.SetColor(c);
    }
};

struct ImgColorRGB : ColorRGB<platform::Image> {
    static constexpr const char* kind = "Img_ColorChangeRGB";
    static constexpr const char* displayName = "UI Color RGB";
};
struct ImgColorRGBA : ColorRGBA<platform::Image> {
    static constexpr const char* kind = "Img_ColorChangeRGBA";
    static constexpr const char* displayName = "UI Color RGBA";
};
struct ImgFade : Alpha<platform::Image> {
    static constexpr const char* kind = "Img_Fade";
    static constexpr const char* displayName = "UI Fade";
    // SSC_Single::Init detects that this member exists and names the record with it, leading space
    // included. SSC_Multi::Init does not look for it and uses the component's name.
    static constexpr const char* singleRecordName = " Fade";
};
struct ImgFill {
    using Value = float;
    static constexpr const char* kind = "Img_Fill";
    static constexpr const char* displayName = "UI Fill";
    static Value Get(const platform::Image& i) { return i.fillAmount(); }
    // The value arrives unclamped from the blend: 0.2 to 0.8 gives 0.5 at curve value 0.5, but
    // 0.92 at 1.2.
    static void Set(platform::Image& i, Value v) { i.SetFillAmount(v); }
};
struct TxtColorRGB : ColorRGB<platform::RichTextLabel> {
    static constexpr const char* kind = "Txt_ColorChangeRGB";
    static constexpr const char* displayName = "Txt Color RGB";
};
struct TxtFade : Alpha<platform::RichTextLabel> {
    static constexpr const char* kind = "Txt_Fade";
    static constexpr const char* displayName = "Txt Fade";
    static constexpr const char* singleRecordName = " Fade";
};
struct GroupAlpha {
    using Value = float;
    static constexpr const char* kind = "Cgr_CanvasGroup";
    static constexpr const char* displayName = "Canvas Fade";
    static Value Get(const platform::CanvasGroup& g) { return g.alpha(); }
    static void Set(platform::CanvasGroup& g, Value v) { g.SetAlpha(v); }
};

}  // namespace source_props

using SSC_Rct_Move = SSC_Single<SSC_RcT, source_props::AnchoredPosition>;
using SSC_Rct_Move_R = SSC_Multi<SSC_RcT_R, source_props::AnchoredPosition>;
using SSC_Rct_Size = SSC_Single<SSC_RcT, source_props::SizeDelta>;
using SSC_Rct_Size_R = SSC_Multi<SSC_RcT_R, source_props::SizeDelta>;
using SSC_Img_ColorChangeRGB = SSC_Single<SSC_Img, source_props::ImgColorRGB>;
using SSC_Img_ColorChangeRGB_R = SSC_Multi<SSC_Img_R, source_props::ImgColorRGB>;
using SSC_Img_ColorChangeRGBA = SSC_Single<SSC_Img, source_props::ImgColorRGBA>;
using SSC_Img_ColorChangeRGBA_R = SSC_Multi<SSC_Img_R, source_props::ImgColorRGBA>;
using SSC_Img_Fade = SSC_Single<SSC_Img, source_props::ImgFade>;
using SSC_Img_Fade_R = SSC_Multi<SSC_Img_R, source_props::ImgFade>;
using SSC_Img_Fill = SSC_Single<SSC_Img, source_props::ImgFill>;
using SSC_Img_Fill_R = SSC_Multi<SSC_Img_R, source_props::ImgFill>;
using SSC_Txt_ColorChangeRGB = SSC_Single<SSC_Txt, source_props::TxtColorRGB>;
using SSC_Txt_Fade = SSC_Single<SSC_Txt, source_props::TxtFade>;
using SSC_Cgr_CanvasGroup = SSC_Single<SSC_Cgr, source_props::GroupAlpha>;
