#pragma once

#include "platform/core/Component.h"

namespace platform {

class RectTransform;

// Clips the elements below it to its rectangle, for drawing and for pointer
// ray casts. Its own image (if any) is drawn only with showMaskGraphic.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
    RectTransform* rectTransform() const;
};

}  // namespace platform
