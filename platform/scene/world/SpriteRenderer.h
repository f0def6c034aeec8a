#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/world/Renderer.h"

namespace platform {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

// A sprite drawn in the world on the object's XY plane, at the sprite's size in
// world units (simple) or at `size` (sliced, tiled).
class SpriteRenderer : public Renderer {
public:
    Sprite* sprite() const { return sprite_.get(); }
    const std::shared_ptr<Sprite>& sharedSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

    SpriteDrawMode drawMode() const { return drawMode_; }
    // Switching to sliced or tiled starts from the sprite's own size.
    void SetDrawMode(SpriteDrawMode m);
    // World units; used by sliced and tiled drawing.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s) { size_ = s; }

    bool flipX = false;
    bool flipY = false;

    Bounds bounds() const override;
    void Draw(WorldDrawContext& context) const override;

    // The drawn rectangle in local space.
    Rect localRect() const;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    Vector2 size_{1, 1};
};

}  // namespace platform
