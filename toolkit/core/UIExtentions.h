#pragma once

namespace Kest {

struct UIExtentions {
    // The mouse pointer, or any finger touching now, is over a UI element.
    static bool PointerBlockedByUI();
};

}  // namespace Kest
