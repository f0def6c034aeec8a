#pragma once

#include "platform/scene/ui/Text.h"
#include "toolkit/animation/TM_Color.h"

// Colour modules on rich-text labels. The gradient base's HardLink looks at the
// host object only (its Link searches descendants too).
struct TxtColorTarget {
    using Target = platform::RichTextLabel;
    static constexpr const char* tag = "Txt";
    static constexpr bool gradientHardLinkSelfOnly = true;
    static platform::Color Get(const platform::RichTextLabel& t) { return t.color(); }
    static void Set(platform::RichTextLabel& t, platform::Color c) { t.SetColor(c); }
};
QM_COLOR_MODULES(Txt, TxtColorTarget);
