#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace platform {

enum class AccessibleRole : uint8_t { Button, Slider, Text, Image, Heading, Status };

// What a screen reader says about a UI element: its role and a label a
// visitor understands ("Play narration", "Panel 3, St Wenna's Chapel"). The
// scene fills them; a browser backend mirrors them into the page's
// accessibility tree, in the order the keyboard ring visits the controls.
class Accessible : public Component {
public:
    AccessibleRole role = AccessibleRole::Button;
    std::string label;
    // Said as soon as it appears (a found code, a collected sticker, a thank-you).
    bool live = false;

    // The label of `g`'s own description, or "" when it has none.
    static std::string LabelOf(const GameObject* g);
    // Gives `g` a description (or replaces its label and role).
    static Accessible* Describe(GameObject* g, std::string label, AccessibleRole role = AccessibleRole::Button);
};

}  // namespace platform
