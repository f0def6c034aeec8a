#pragma once

#include "platform/core/Component.h"

namespace platform {

// Recognition runs while an image tracker is enabled on an active object, and
// the camera opens with it. Switching it off ends recognition at once: every
// target still tracked reports its loss inside that call, no found or lost comes
// while it is off, and a result the worker computed before the switch is thrown
// away; switched on again, targets in view are found afresh.
class ImageTracker : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
