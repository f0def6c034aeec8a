/*
 * Looks up the mask's rectangle, null when the object has a plain transform.
 */
#include "platform/scene/ui/Mask.h"

#include "platform/scene/ui/RectTransform.h"

namespace platform {

RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

}  // namespace platform
