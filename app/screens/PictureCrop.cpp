/*
 * Trims a sprite's rectangle to a frame's proportions while sharing its texture.
 */
#include "app/screens/PictureCrop.h"

#include "platform/services/render/Sprite.h"

namespace app {

std::shared_ptr<platform::Sprite> CropToFill(const std::shared_ptr<platform::Sprite>& picture, platform::Vector2 frame) {
    if (!picture || frame.x <= 0 || frame.y <= 0) return picture;
    const platform::Rect r = picture->rect();
    if (r.width <= 0 || r.height <= 0) return picture;
    const float want = frame.x / frame.y;
    const float have = r.width / r.height;
    platform::Rect crop = r;
    // Too wide: the height stays and both sides lose the same amount. A 400x200 picture in a
    // 100x100 frame has want 1 and have 2, so the width becomes 200 and x moves by 100.
    if (have > want) {
        crop.width = r.height * want;
        crop.x = r.x + (r.width - crop.width) * 0.5f;
    } else if (have < want) {
        crop.height = r.width / want;
        crop.y = r.y + (r.height - crop.height) * 0.5f;
    } else {
        return picture;
    }
    return platform::Sprite::Create(picture->sharedTexture(), crop, {0.5f, 0.5f}, picture->pixelsPerUnit(), {},
                                    picture->name());
}

}  // namespace app
