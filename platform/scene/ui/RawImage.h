/*
 * Shares ownership of a texture and supplies it, with a quad covering the rectangle, to the
 * graphic base class for drawing.
 */
#pragma once

#include <memory>

#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Graphic.h"

namespace platform {

// A texture drawn in the rectangle, through a uv rectangle.
class RawImage : public Graphic {
public:
    Texture2D* texture() const { return texture_.get(); }
    const std::shared_ptr<Texture2D>& sharedTexture() const { return texture_; }
    // Leaves the rectangle's size alone; SetNativeSize has to be called afterwards to match the
    // new texture.
    void SetTexture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }
    Rect uvRect{0, 0, 1, 1};

    void SetNativeSize();
    void OnPopulateMesh(UIMesh& mesh) const override;
    const Texture2D* mainTexture() const override { return texture_.get(); }

private:
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace platform
