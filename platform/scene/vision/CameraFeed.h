#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/services/render/Texture.h"
#include "platform/services/media/CameraSource.h"

namespace platform {

class RawImage;

// The newest camera picture as a scene's backdrop, on a UI object. It fills its
// object's rectangle (stretched over the parent, which is the whole canvas on a
// canvas' child) as a phone's camera view does: cropped to the rectangle's shape,
// never stretched. Black until the first picture; the camera opens with it.
class CameraFeed : public Component {
public:
    // Set before the feed is enabled.
    CameraFacing facing = CameraFacing::Back;
    RawImage* image() const;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Ref<RawImage> image_;
    std::shared_ptr<Texture2D> texture_;
    uint64_t shown_ = 0;
};

}  // namespace platform
