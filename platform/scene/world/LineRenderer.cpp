/*
 * Turns a list of points into a camera-facing band of screen triangles. Draw projects each point
 * once with its width and colour, then builds a quad for each segment whose two ends are on screen
 * and submits them all in one call. WorldPoint applies the object's transform when the points are
 * local, and both bounds and Draw go through it, so culling and drawing agree on where the line
 * is.
 */
#include "platform/scene/world/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/world/Camera.h"

namespace platform {

// A negative count is taken as 0, since the cast to size_t would otherwise ask for a huge array.
void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<size_t>(std::max(0, n))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

Vector3 LineRenderer::WorldPoint(int index) const {
    Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds(transform()->position(), Vector3::zero());
    Bounds b(WorldPoint(0), Vector3::zero());
    for (int i = 1; i < positionCount(); ++i) b.Encapsulate(WorldPoint(i));
    // The points alone have no thickness, so the box is widened by the larger end width.
    b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
    return b;
}

void LineRenderer::Draw(WorldDrawContext& ctx) const {
    int n = positionCount();
    if (n < 2) return;
    const Camera& cam = ctx.camera();
    Vector3 camUp = cam.transform()->up();
    Color tint = sharedMaterial()->color();
    // Points on screen with their widths in pixels; the band faces the camera.
    struct P {
        Vector2 s;
        float w;
        Color32 c;
        bool ok;
    };
    // A loop repeats point 0 as an extra last point. With n = 3 the blend runs 0, 1/3, 2/3, 1 over
    // points 0, 1, 2, 0, so the closing segment ends in the end colour and width.
    int count = loop ? n + 1 : n;
    std::vector<P> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int k = i % n;
        float t = count > 1 ? static_cast<float>(i) / (count - 1) : 0;
        Vector3 wp = WorldPoint(k);
        float width = Mathf::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
        Vector2 s, s2;
        // The width in pixels is measured by projecting a second point, one width away along the
        // camera's up, so perspective thins the far end. Both points must project or the width has
        // no meaning.
        bool ok = ctx.mapping().ToScreen(wp, s) && ctx.mapping().ToScreen(wp + camUp * width, s2);
        Color c = Color::LerpUnclamped(startColor, endColor, t) * tint;
        pts[static_cast<size_t>(i)] = {s, ok ? (s2 - s).magnitude() : 0, Color32::FromColor(c), ok};
    }
    std::vector<ScreenVertex> verts;
    std::vector<int> idx;
    auto perp = [](Vector2 d) { return Vector2{-d.y, d.x}; };
    for (int i = 0; i + 1 < count; ++i) {
        const P& a = pts[static_cast<size_t>(i)];
        const P& b = pts[static_cast<size_t>(i) + 1];
        if (!a.ok || !b.ok) continue;
        Vector2 d = (b.s - a.s).normalized();
        // Two points on the same pixel give no direction to build a band along.
        if (d.sqrMagnitude() == 0) continue;
        // Mitred ends where the neighbouring segments are on screen too.
        auto offsetAt = [&](int at, Vector2 segDir) {
            Vector2 nrm = perp(segDir);
            const P& p = pts[static_cast<size_t>(at)];
            Vector2 other;
            bool hasOther = false;
            if (at == i && i > 0 && pts[static_cast<size_t>(i) - 1].ok) {
                other = (p.s - pts[static_cast<size_t>(i) - 1].s).normalized();
                hasOther = true;
            } else if (at == i + 1 && i + 2 < count && pts[static_cast<size_t>(i) + 2].ok) {
                other = (pts[static_cast<size_t>(i) + 2].s - p.s).normalized();
                hasOther = true;
            }
            if (hasOther && other.sqrMagnitude() > 0) {
                // The joint's edge runs across the average of the two directions, so both segments
                // work out the same corners there and meet without a gap.
                Vector2 tangent = (segDir + other).normalized();
                if (tangent.sqrMagnitude() > 0) {
                    Vector2 miter = perp(tangent);
                    float k = Vector2::Dot(miter, nrm);
                    // Dividing by k keeps the band's full width through the bend: a 90 degree turn
                    // has k = 0.707 and an offset of 0.707 widths instead of 0.5. Sharper bends
                    // would grow long spikes, so from k = 0.34 down, about a 140 degree turn, the
                    // end is cut square.
                    if (k > 0.34f) return miter * (p.w * 0.5f / k);
                }
            }
            return nrm * (p.w * 0.5f);
        };
        Vector2 oa = offsetAt(i, d), ob = offsetAt(i + 1, d);
        // Indices count from this quad's first vertex, as skipped segments add none. The corners
        // go round the quad, and the two triangles share the diagonal from base to base + 2.
        int base = static_cast<int>(verts.size());
        verts.push_back({a.s.x - oa.x, a.s.y - oa.y, 0, 0, a.c});
        verts.push_back({a.s.x + oa.x, a.s.y + oa.y, 0, 0, a.c});
        verts.push_back({b.s.x + ob.x, b.s.y + ob.y, 0, 0, b.c});
        verts.push_back({b.s.x - ob.x, b.s.y - ob.y, 0, 0, b.c});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    ctx.SubmitScreenTriangles(verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}

}  // namespace platform
