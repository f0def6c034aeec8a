#pragma once

#include <memory>
#include <string>

#include "platform/core/Geometry.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/services/render/Texture.h"

namespace platform {

// A rectangle of a texture with a pivot, a nine-slice border and a scale
// (pixels per world unit). Rect, pivot and border are in texture pixels with
// the origin at the texture's bottom-left corner.
class Sprite : public Object {
public:
    // pivot is normalised over the rect ((0.5, 0.5) = centre); border is
    // (left, bottom, right, top) in pixels. The rect is clamped to the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          Vector4 border = {}, std::string name = "");
    // The whole texture, centred pivot, named after the texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.0f,
                                               Vector4 border = {});

    const std::string& name() const override { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    Texture2D* texture() const { return texture_.get(); }
    const std::shared_ptr<Texture2D>& sharedTexture() const { return texture_; }
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    // Pivot in pixels from the rect's bottom-left corner.
    Vector2 pivot() const { return pivot_; }
    Vector2 normalizedPivot() const;
    // (left, bottom, right, top) in pixels.
    Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Local box in world units around the pivot (z size 0).
    Bounds bounds() const;
    // The rect as texture coordinates (0..1, v up from the bottom).
    Rect uvRect() const;

    // The 3 x 3 grid of a sliced draw of this sprite into r: edges in r's units
    // (borders at `unitsPerPixel` scale, shrunk together when r is smaller than
    // them) and the matching texture coordinates inside uv (which may be flipped).
    struct SliceGrid {
        float xs[4], ys[4], us[4], vs[4];
    };
    SliceGrid Slice(Rect r, float pixelsPerUnitForBorders, Rect uv) const;

private:
    std::string name_;
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    Vector4 border_;
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace platform
