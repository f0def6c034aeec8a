/*
 * Draws a texture as one coloured quad over the rectangle.
 */
#include "platform/scene/ui/RawImage.h"

#include "platform/scene/ui/RectTransform.h"

namespace platform {

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture_) return;
    // Only the visible part counts: a texture 256 wide with a uv width of 0.5 gives 128.
    rt->SetSizeDelta({texture_->width() * uvRect.width, texture_->height() * uvRect.height});
}

void RawImage::OnPopulateMesh(UIMesh& mesh) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.AddQuad(r.min(), r.max(), uvRect.min(), uvRect.max(), Color32::FromColor(color_));
}

}  // namespace platform
