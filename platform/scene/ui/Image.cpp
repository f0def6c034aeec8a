/*
 * Builds the triangles that show a sprite, or a plain coloured rectangle, in the element's space.
 * OnPopulateMesh picks one of four builders by type_; sliced and tiled images fall back to a
 * simpler builder when the sprite or its border does not suit them. Sizes in sprite pixels become
 * rectangle units through pixelsPerUnit, which layout, slicing and tiling share. Radial fills are
 * a fan of triangles around a centre, cut at the rectangle's sides.
 */
#include "platform/scene/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"

namespace platform {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Where a ray from c at angle a leaves the rectangle r (c inside or on it).
Vector2 ExitPoint(Rect r, Vector2 c, float a) {
    Vector2 d{std::cos(a), std::sin(a)};
    // Takes the nearest side that the ray is heading for. Directions almost parallel to a side
    // skip it, which avoids dividing by nearly zero.
    float t = 1e30f;
    if (d.x > 1e-7f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-7f) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 1e-7f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-7f) t = std::min(t, (r.yMin() - c.y) / d.y);
    // No side ahead, or c slightly outside through rounding: the result is c itself.
    if (t > 1e29f || t < 0) t = 0;
    return c + d * t;
}

float Wrap(float a) {
    // fmod keeps the sign of its input, so a negative remainder is moved up one turn: -90 degrees
    // becomes 270.
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

}  // namespace

float Image::pixelsPerUnit() const {
    float spritePpu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    float reference = 100.0f;
    if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit;
    // A sprite at 200 pixels per unit on a canvas with reference 100 and multiplier 1 gives 2, so
    // 64 sprite pixels span 32 units.
    return spritePpu / (reference > 0 ? reference : 100.0f) * pixelsPerUnitMultiplier_;
}

float Image::preferredWidth() const { return sprite_ ? sprite_->rect().width / pixelsPerUnit() : 0; }
float Image::preferredHeight() const { return sprite_ ? sprite_->rect().height / pixelsPerUnit() : 0; }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    rt->SetSizeDelta({preferredWidth(), preferredHeight()});
}

Rect Image::AspectFitted(Rect r) const {
    if (!sprite_ || sprite_->rect().height <= 0 || r.height <= 0) return r;
    float spriteAspect = sprite_->rect().width / sprite_->rect().height;
    float rectAspect = r.width / r.height;
    Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
    // The sprite is relatively wider, so the width stays and the height shrinks; the pivot shares
    // out the spare space. A 2:1 sprite in a 100 by 100 rectangle with pivot 0.5 becomes 100 by
    // 50, raised by 25.
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    float w = r.height * spriteAspect;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

void Image::OnPopulateMesh(UIMesh& mesh) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color32 c = Color32::FromColor(color_);
    switch (type_) {
        case Type::Simple: PopulateSimple(mesh, preserveAspect ? AspectFitted(r) : r, c); break;
        case Type::Sliced: PopulateSliced(mesh, r, c); break;
        case Type::Tiled: PopulateTiled(mesh, r, c); break;
        case Type::Filled: PopulateFilled(mesh, preserveAspect ? AspectFitted(r) : r, c); break;
    }
}

void Image::PopulateSimple(UIMesh& mesh, Rect r, Color32 c) const {
    Rect uv = sprite_ ? sprite_->uvRect() : Rect(0, 0, 1, 1);
    mesh.AddQuad(r.min(), r.max(), uv.min(), uv.max(), c);
}

void Image::PopulateSliced(UIMesh& mesh, Rect r, Color32 c) const {
    if (!sprite_ || sprite_->border() == Vector4()) {
        PopulateSimple(mesh, r, c);
        return;
    }
    Sprite::SliceGrid g = sprite_->Slice(r, pixelsPerUnit(), sprite_->uvRect());
    const float* xs = g.xs;
    const float* ys = g.ys;
    const float* us = g.us;
    const float* vs = g.vs;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            // A side without a border gives a column or row of no size, which needs no quad.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            mesh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
}

void Image::PopulateTiled(UIMesh& mesh, Rect r, Color32 c) const {
    if (!sprite_ || sprite_->border() != Vector4()) {
        // A bordered sprite keeps its frame: the middle stretches as when sliced.
        if (sprite_) PopulateSliced(mesh, r, c);
        else PopulateSimple(mesh, r, c);
        return;
    }
    float ppu = pixelsPerUnit();
    float tileW = sprite_->rect().width / ppu, tileH = sprite_->rect().height / ppu;
    // The loops below step by these sizes and would not end with a zero step.
    if (tileW <= 0 || tileH <= 0) return;
    // Keep the tile count sane for tiny tiles in huge rectangles.
    float minTile = std::sqrt(r.width * r.height / 10000.0f);
    // Both sides grow by the same factor to keep the tile's shape. For a 1000 by 1000 rectangle
    // minTile is 10, so a 5 by 20 tile is doubled to 10 by 40.
    if (tileW < minTile || tileH < minTile) {
        float k = std::max(minTile / tileW, minTile / tileH);
        tileW *= k;
        tileH *= k;
    }
    Rect uv = sprite_->uvRect();
    // The small margin stops rounding from adding a sliver of a tile at the far edge.
    for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += tileH) {
        float y1 = std::min(y + tileH, r.yMax());
        float fv = (y1 - y) / tileH;
        for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tileW) {
            float x1 = std::min(x + tileW, r.xMax());
            // The last tile is cut, not squeezed: with width 25 and tiles of 10, the third is 5
            // wide and shows half of the texture's width.
            float fu = (x1 - x) / tileW;
            mesh.AddQuad({x, y}, {x1, y1}, uv.min(), {uv.xMin() + uv.width * fu, uv.yMin() + uv.height * fv}, c);
        }
    }
}

void Image::PopulateFilled(UIMesh& mesh, Rect r, Color32 c) const {
    if (fillAmount_ <= 0.0f) return;
    Rect uv = sprite_ ? sprite_->uvRect() : Rect(0, 0, 1, 1);
    // Texture coordinates follow the position in the whole rectangle, so a partial fill uncovers
    // the sprite instead of squeezing it.
    auto uvAt = [&](Vector2 p) {
        Vector2 n = Rect::PointToNormalized(r, p);
        return Vector2{uv.x + n.x * uv.width, uv.y + n.y * uv.height};
    };
    float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Rect part = r;
        if (fillMethod_ == FillMethod::Horizontal) {
            part.width = r.width * f;
            if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * f;
            if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) part.y = r.yMax() - part.height;
        }
        mesh.AddQuad(part.min(), part.max(), uvAt(part.min()), uvAt(part.max()), c);
        return;
    }
    // Radial fills: a wedge from a centre, cut by the rectangle.
    float deg = Mathf::Deg2Rad;
    Vector2 centre;
    float lo = 0, range = 0;
    // Keeps the table index within 0 to 3 whatever origin was set; 5 becomes 1.
    int o = fillOrigin_ & 3;
    if (fillMethod_ == FillMethod::Radial90) {
        // Lowest angle of the wedge for each corner, in degrees counterclockwise from the right.
        // The top-left corner covers -90 to 0, which points into the rectangle.
        static const float los[4] = {0, -90, 180, 90};
        Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
        centre = corners[o];
        lo = los[o] * deg;
        range = 90 * deg;
    } else if (fillMethod_ == FillMethod::Radial180) {
        static const float los[4] = {0, -90, 180, 90};
        Vector2 mids[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()},
                           {r.xMax(), r.center().y}};
        centre = mids[o];
        lo = los[o] * deg;
        range = 180 * deg;
    } else {
        // Here the table holds the direction in which the fill begins, so it needs no shift for a
        // clockwise fill.
        static const float starts[4] = {-90, 0, 90, 180};
        centre = r.center();
        lo = starts[o] * deg;
        range = 360 * deg;
    }
    float dir = fillClockwise ? -1.0f : 1.0f;
    float start = lo;
    // A clockwise sweep runs down from the wedge's upper edge.
    if (fillMethod_ != FillMethod::Radial360 && fillClockwise) start = lo + range;
    float sweep = range * f;

    // Outline points paired with their angle along the sweep. For a clockwise Radial90 from the
    // bottom-left of a 100 by 100 square at 0.75, the sweep is 67.5 degrees: it starts at the
    // top-left, passes the top-right at 45, and ends about 41 up the right side.
    std::vector<std::pair<float, Vector2>> boundary;
    boundary.push_back({0.0f, ExitPoint(r, centre, start)});
    Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
    for (Vector2 k : corners) {
        Vector2 d = k - centre;
        // The centre can itself be a corner, which has no direction from there.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float along = Wrap((std::atan2(d.y, d.x) - start) * dir);
        // Corners at either end of the sweep are dropped, since the exit points already stand
        // there.
        if (along > 1e-5f && along < sweep - 1e-5f) boundary.push_back({along, k});
    }
    // The start point stays first; the corners must be in sweep order or the fan would fold over
    // itself.
    std::sort(boundary.begin() + 1, boundary.end(), [](auto& a, auto& b) { return a.first < b.first; });
    boundary.push_back({sweep, ExitPoint(r, centre, start + dir * sweep)});

    int ci = mesh.AddVertex(centre, uvAt(centre), c);
    int prev = mesh.AddVertex(boundary[0].second, uvAt(boundary[0].second), c);
    for (size_t i = 1; i < boundary.size(); ++i) {
        int cur = mesh.AddVertex(boundary[i].second, uvAt(boundary[i].second), c);
        mesh.AddTriangle(ci, prev, cur);
        prev = cur;
    }
}

}  // namespace platform
