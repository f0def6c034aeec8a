/*
 * Cuts a sprite out of a texture and derives the geometry for drawing it. Create brings rect,
 * pivot, border and scale into range once, and bounds, uvRect and Slice then compute from those
 * stored values without checking them again.
 */
#include "platform/services/render/Sprite.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border, std::string name) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        float x0 = std::clamp(rect.xMin(), 0.0f, w), y0 = std::clamp(rect.yMin(), 0.0f, h);
        // The upper edges are clamped from x0 and y0, so the size is never negative: in a texture
        // 100 wide, 50..150 becomes 50..100 and 120..150 becomes an empty 100..100.
        float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
        rect = Rect::MinMaxRect(x0, y0, x1, y1);
        if (name.empty()) name = texture->name();
    } else {
        rect = {};
    }
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    // Uses the clamped rect, so a centred pivot stays centred on what is left.
    s->pivot_ = {pivot.x * rect.width, pivot.y * rect.height};
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    // Borders never overlap: each pair is limited to the rect's size.
    auto fit = [](float& a, float& b, float size) {
        a = std::max(0.0f, a);
        b = std::max(0.0f, b);
        // Both shrink by one factor: 30 and 10 in a size of 20 become 15 and 5.
        if (a + b > size && a + b > 0) {
            float k = size / (a + b);
            a *= k;
            b *= k;
        }
    };
    fit(border.x, border.z, rect.width);
    fit(border.y, border.w, rect.height);
    s->border_ = border;
    s->name_ = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit, Vector4 border) {
    Rect r = texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())) : Rect();
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit, border);
}

Vector2 Sprite::normalizedPivot() const {
    return {rect_.width > 0 ? pivot_.x / rect_.width : 0.5f, rect_.height > 0 ? pivot_.y / rect_.height : 0.5f};
}

Bounds Sprite::bounds() const {
    Vector2 size = rect_.size() / pixelsPerUnit_;
    // A 100 x 50 rect at 100 pixels per unit with its pivot at the bottom-left has size (1, 0.5)
    // and centre (0.5, 0.25).
    Vector2 centre = (rect_.size() * 0.5f - pivot_) / pixelsPerUnit_;
    return Bounds(Vector3(centre.x, centre.y, 0), Vector3(size.x, size.y, 0));
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

Sprite::SliceGrid Sprite::Slice(Rect r, float ppu, Rect uv) const {
    Vector4 bpx = border_;
    float l = bpx.x / ppu, b = bpx.y / ppu, rr = bpx.z / ppu, t = bpx.w / ppu;
    // Borders of 20 and 20 in a width of 30 shrink to 15 each. The texture coordinates below still
    // use the full border, so its picture is squeezed, not cropped.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    float tw = texture_ ? static_cast<float>(texture_->width()) : 1;
    float th = texture_ ? static_cast<float>(texture_->height()) : 1;
    float sx = uv.width < 0 ? -1.0f : 1.0f, sy = uv.height < 0 ? -1.0f : 1.0f;
    return SliceGrid{{r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()},
                     {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()},
                     {uv.xMin(), uv.xMin() + sx * bpx.x / tw, uv.xMax() - sx * bpx.z / tw, uv.xMax()},
                     {uv.yMin(), uv.yMin() + sy * bpx.y / th, uv.yMax() - sy * bpx.w / th, uv.yMax()}};
}

}  // namespace platform
