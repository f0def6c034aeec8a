/*
 * Casts the object's transform, giving null for a plain one.
 */
#include "platform/ui/Mask.h"

#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

}  // namespace platform
