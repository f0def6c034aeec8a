/*
 * Draws a sprite as one quad, a 3x3 grid of slices or repeated tiles, in the plane of the object's
 * transform. The setters take size_ from the sprite where the mode calls for it, localRect turns
 * sprite, mode and size_ into a rectangle, and both bounds and Draw put that rectangle's corners
 * through the local-to-world matrix, so the two agree on where the sprite is.
 */
#include "platform/scene/world/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/scene/draw/DrawContext.h"

namespace platform {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> s) {
    sprite_ = std::move(s);
    if (drawMode_ == SpriteDrawMode::Simple && sprite_) size_ = sprite_->bounds().size();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode m) {
    // The old mode is tested before it is overwritten: leaving Simple takes the sprite's size,
    // while going from Sliced to Tiled keeps the size already set.
    if (m != SpriteDrawMode::Simple && drawMode_ == SpriteDrawMode::Simple && sprite_) size_ = sprite_->bounds().size();
    drawMode_ = m;
}

Rect SpriteRenderer::localRect() const {
    if (!sprite_) return {};
    Bounds b = sprite_->bounds();
    if (drawMode_ == SpriteDrawMode::Simple) return Rect(b.min().x, b.min().y, b.size().x, b.size().y);
    // Sliced and tiled keep the pivot where the sprite has it.
    Vector2 pivot = sprite_->normalizedPivot();
    // A pivot of (0.5, 0.5) with size_ (4, 2) gives a rectangle from (-2, -1) to (2, 1).
    return Rect(-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y);
}

Bounds SpriteRenderer::bounds() const {
    Rect r = localRect();
    Matrix4x4 m = transform()->localToWorldMatrix();
    // Starts as a point on the first corner, so the world origin is not pulled into the box. All
    // four corners are needed because the transform may rotate.
    Bounds b(m.MultiplyPoint3x4(Vector3(r.xMin(), r.yMin(), 0)), Vector3::zero());
    b.Encapsulate(m.MultiplyPoint3x4(Vector3(r.xMin(), r.yMax(), 0)));
    b.Encapsulate(m.MultiplyPoint3x4(Vector3(r.xMax(), r.yMax(), 0)));
    b.Encapsulate(m.MultiplyPoint3x4(Vector3(r.xMax(), r.yMin(), 0)));
    return b;
}

void SpriteRenderer::Draw(WorldDrawContext& ctx) const {
    if (!sprite_ || !sprite_->texture()) return;
    Color tint = color_ * sharedMaterial()->color();
    Color32 c = Color32::FromColor(tint);
    Matrix4x4 m = transform()->localToWorldMatrix();
    Rect r = localRect();
    Rect uv = sprite_->uvRect();
    // Mirrors the texture, not the geometry: x 0.25 with width 0.5 becomes x 0.75 with width -0.5.
    if (flipX) uv = Rect(uv.xMax(), uv.y, -uv.width, uv.height);
    if (flipY) uv = Rect(uv.x, uv.yMax(), uv.width, -uv.height);
    const Texture2D* tex = sprite_->texture();
    auto quad = [&](Rect part, Rect partUv) {
        Vector3 corners[4] = {m.MultiplyPoint3x4(Vector3(part.xMin(), part.yMin(), 0)),
                              m.MultiplyPoint3x4(Vector3(part.xMin(), part.yMax(), 0)),
                              m.MultiplyPoint3x4(Vector3(part.xMax(), part.yMax(), 0)),
                              m.MultiplyPoint3x4(Vector3(part.xMax(), part.yMin(), 0))};
        ctx.SubmitQuad(corners, partUv, c, tex);
    };
    Vector4 border = sprite_->border();
    if (drawMode_ == SpriteDrawMode::Sliced && border != Vector4()) {
        Sprite::SliceGrid g = sprite_->Slice(r, sprite_->pixelsPerUnit(), uv);
        const float* xs = g.xs;
        const float* ys = g.ys;
        const float* us = g.us;
        const float* vs = g.vs;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
                quad(Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]),
                     Rect(us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]));
            }
        return;
    }
    if (drawMode_ == SpriteDrawMode::Tiled) {
        Bounds sb = sprite_->bounds();
        float tw = sb.size().x, th = sb.size().y;
        // From 10000 tiles up, or with a sprite of no width or height, this falls through to one
        // stretched quad.
        if (tw > 0 && th > 0 && r.width / tw * r.height / th < 10000) {
            for (float y = r.yMin(); y < r.yMax() - 1e-5f; y += th) {
                float y1 = std::min(y + th, r.yMax());
                for (float x = r.xMin(); x < r.xMax() - 1e-5f; x += tw) {
                    float x1 = std::min(x + tw, r.xMax());
                    // A tile cut by the edge shows the same share of the texture: a width of 2.5
                    // with tiles 1 wide ends in a half tile using half of uv.width.
                    quad(Rect::MinMaxRect(x, y, x1, y1),
                         Rect(uv.x, uv.y, uv.width * (x1 - x) / tw, uv.height * (y1 - y) / th));
                }
            }
            return;
        }
    }
    quad(r, uv);
}

}  // namespace platform
