/*
 * Describes which sprite renderer properties can act as state sources. Each struct in source_props
 * is a stateless set of names and accessors, and the aliases combine it with SSC_Single or
 * SSC_Multi and the matching renderer base. A new property therefore needs one struct and its
 * aliases.
 */
#pragma once

#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/S_SourceComponent.h"
#include "toolkit/animation/SSC_UI.h"

// State sources on sprite renderers.

QM_SSC_SINGLE_BASE(SSC_Sp, platform::SpriteRenderer, imgSrc);
QM_SSC_MULTI_BASE(SSC_Sp_R, platform::SpriteRenderer, imgSrc);

namespace source_props {

struct SpColorRGB : ColorRGB<platform::SpriteRenderer> {
    // The kind text equals the alias name without its SSC_ prefix, and the single and _R aliases
    // share it.
    static constexpr const char* kind = "Sp_ColorChangeRGB";
    static constexpr const char* displayName = "Sprite Color RGB";
};
struct SpColorRGBA : ColorRGBA<platform::SpriteRenderer> {
    static constexpr const char* kind = "Sp_ColorChangeRGBA";
    static constexpr const char* displayName = "Sprite Color RGBA";
};
struct SpFade : Alpha<platform::SpriteRenderer> {
    static constexpr const char* kind = "Sp_Fade";
    static constexpr const char* displayName = "Sprite Fade";
    static constexpr const char* singleRecordName = " Fade";
};
// Written out in full, with its own Value type and accessors, where the colour structs above add
// only names to a shared base.
struct SpSize {
    using Value = platform::Vector2;
    static constexpr const char* kind = "Sp_Size";
    static constexpr const char* displayName = "Sprite Size";
    static constexpr const char* singleRecordName = " Size";
    static Value Get(const platform::SpriteRenderer& s) { return s.size(); }
    static void Set(platform::SpriteRenderer& s, Value v) { s.SetSize(v); }
};

}  // namespace source_props

using SSC_Sp_ColorChangeRGB = SSC_Single<SSC_Sp, source_props::SpColorRGB>;
using SSC_Sp_ColorChangeRGB_R = SSC_Multi<SSC_Sp_R, source_props::SpColorRGB>;
using SSC_Sp_ColorChangeRGBA = SSC_Single<SSC_Sp, source_props::SpColorRGBA>;
using SSC_Sp_ColorChangeRGBA_R = SSC_Multi<SSC_Sp_R, source_props::SpColorRGBA>;
using SSC_Sp_Fade = SSC_Single<SSC_Sp, source_props::SpFade>;
using SSC_Sp_Fade_R = SSC_Multi<SSC_Sp_R, source_props::SpFade>;
using SSC_Sp_Size_R = SSC_Multi<SSC_Sp_R, source_props::SpSize>;

// Its Link also sets the found renderer to the sliced draw mode.
class SSC_Sp_Size : public SSC_Single<SSC_Sp, source_props::SpSize> {
public:
    void Link(platform::Component* host) override {
        // The base Link has to run first, because target() is read straight after it; when that
        // gives null, the draw mode step is skipped.
        SSC_Single::Link(host);
        if (platform::SpriteRenderer* s = target()) s->SetDrawMode(platform::SpriteDrawMode::Sliced);
    }
};
