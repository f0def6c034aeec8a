#pragma once

#include "platform/core/Runtime.h"

namespace platform {

// The UI's part of each frame: before any Update, the current event system
// turns this frame's pointers into UI events; before drawing, root canvases
// follow the screen, layouts run and scroll views settle on their content.
class UISystem : public Subsystem {
public:
    void EarlyUpdate() override;
    void PreRender() override;
};

}  // namespace platform
