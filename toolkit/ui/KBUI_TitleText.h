#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// A title and a body text that show and hide together.
class KBUI_TitleText : public platform::Component {
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> content;
    platform::Ref<KToggle> selfAnim;

    void Set(const std::string& titleText, const std::string& contentText) {
        if (title) title->SetText(titleText);
        if (content) content->SetText(contentText);
    }
};

}  // namespace Kest
