/*
 * Turns UI and world triangles into screen-pixel triangles and passes them to a painter. The
 * contexts build vertices, choose mip levels and cut up quads or text; the sink projects each
 * batch through the mapping, clips it at the near plane and emits it in one painter call. Overlay
 * mappings skip both projection and clipping. The UI context's matrix and alpha apply to whatever
 * is submitted next, so they must be set first. Vertex buffers are members reused from call to
 * call, so their contents last only until the next submission.
 */
#include "platform/scene/draw/DrawContext.h"

#include <algorithm>
#include <cmath>

#include "platform/services/render/Font.h"
#include "platform/scene/world/Camera.h"

namespace platform {

ScreenMapping::ScreenMapping(const Camera& camera)
    : overlay_(false), viewProjection_(camera.viewProjectionMatrix()), pixelRect_(camera.pixelRect()) {
    // Zero switches off the behind-camera test in ToScreen, which makes no sense for an
    // orthographic w. The factor just below 1 keeps points lying exactly on the near plane from
    // failing through rounding.
    nearW_ = camera.orthographic ? 0.0f : camera.nearClipPlane * 0.999f;
}

Vector4 ScreenMapping::ToClip(Vector3 p) const {
    if (overlay_) return {p.x, p.y, 0, 1};
    return viewProjection_ * Vector4(p, 1.0f);
}

Vector2 ScreenMapping::ClipToScreen(Vector4 c) const {
    if (overlay_) return {c.x, c.y};
    // Keeps the division finite when w is almost zero. A clearly negative w is still divided as it
    // is and mirrors the point, so callers must deal with points behind the camera themselves.
    float w = std::fabs(c.w) > 1e-9f ? c.w : 1e-9f;
    // Maps -1..1 onto the camera's rectangle without flipping y. With a rectangle at x 0 and 800
    // wide, x/w = 0.5 gives 0.75 * 800 = 600.
    return {pixelRect_.x + (c.x / w * 0.5f + 0.5f) * pixelRect_.width,
            pixelRect_.y + (c.y / w * 0.5f + 0.5f) * pixelRect_.height};
}

bool ScreenMapping::ToScreen(Vector3 world, Vector2& screen) const {
    Vector4 c = ToClip(world);
    // On failure the output argument is left untouched, so it must not be read.
    if (!overlay_ && c.w <= nearW_ && nearW_ > 0) return false;
    screen = ClipToScreen(c);
    return true;
}

int MipLevelFor(float texels, float pixels) {
    // The comparisons are negated so that NaN also ends up at level 0.
    if (!(pixels > 0.5f) || !(texels > pixels * 1.5f)) return 0;
    // Rounds down, towards the sharper level: 1024 texels over 300 pixels is a ratio of about 3.4,
    // log2 about 1.77, so level 1.
    return std::clamp(static_cast<int>(std::floor(std::log2(texels / pixels))), 0, 8);
}

// ---------------------------------------------------------------- projection

namespace {

struct ClipVertex {
    Vector4 clip;
    Vector2 uv;
    Color32 color;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    // The bytes promote to int before subtracting, so a falling channel works: 200 to 100 at t =
    // 0.25 gives 175. With t in 0..1 the result stays within a byte.
    auto lc = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {a.clip + (b.clip - a.clip) * t, Vector2::LerpUnclamped(a.uv, b.uv, t),
            Color32(lc(a.color.r, b.color.r), lc(a.color.g, b.color.g), lc(a.color.b, b.color.b),
                    lc(a.color.a, b.color.a))};
}

}  // namespace

// Leaves the projected batch in out_ and outIdx_ and then calls emit once, even when clipping has
// removed every triangle. The emit callback must use the buffers at once, since the next call
// clears them.
template <class Emit> void TriangleSink::Project(const WorldVertex* v, int n, const int* idx, int m, Emit&& emit) {
    out_.clear();
    outIdx_.clear();
    if (mapping_.overlay()) {
        for (int i = 0; i < n; ++i) out_.push_back({v[i].position.x, v[i].position.y, v[i].uv.x, v[i].uv.y, v[i].color});
        // Vertices were copied one for one, so the caller's indices still fit.
        outIdx_.assign(idx, idx + m);
        emit();
        return;
    }
    // Perspective: clip each triangle against the near plane (z >= -w in clip
    // space), then divide.
    std::vector<ClipVertex> cv(static_cast<size_t>(n));
    // Each vertex is transformed once here, however many triangles share it.
    for (int i = 0; i < n; ++i) cv[static_cast<size_t>(i)] = {mapping_.ToClip(v[i].position), v[i].uv, v[i].color};
    // The extra test on w keeps out vertices whose perspective division would blow up.
    auto inside = [](const ClipVertex& c) { return c.clip.z + c.clip.w >= 0 && c.clip.w > 1e-6f; };
    auto dist = [](const ClipVertex& c) { return c.clip.z + c.clip.w; };
    auto put = [&](const ClipVertex& c) {
        Vector2 s = mapping_.ClipToScreen(c.clip);
        out_.push_back({s.x, s.y, c.uv.x, c.uv.y, c.color});
        return static_cast<int>(out_.size()) - 1;
    };
    for (int t = 0; t + 2 < m; t += 3) {
        int ia = idx[t], ib = idx[t + 1], ic = idx[t + 2];
        // A triangle with an index out of range is dropped on its own; the rest of the batch still
        // draws.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
        const ClipVertex* tri[3] = {&cv[static_cast<size_t>(ia)], &cv[static_cast<size_t>(ib)], &cv[static_cast<size_t>(ic)]};
        int in = inside(*tri[0]) + inside(*tri[1]) + inside(*tri[2]);
        if (in == 0) continue;
        // Beyond the far plane entirely.
        if (tri[0]->clip.z > tri[0]->clip.w && tri[1]->clip.z > tri[1]->clip.w && tri[2]->clip.z > tri[2]->clip.w)
            continue;
        if (in == 3) {
            // Emitted triangles do not share vertices, so out_ grows by three here even for a
            // connected mesh.
            int a = put(*tri[0]), b = put(*tri[1]), c = put(*tri[2]);
            outIdx_.insert(outIdx_.end(), {a, b, c});
            continue;
        }
        // One plane cuts a triangle into at most four corners: two inside plus two crossings. With
        // one inside, three remain.
        ClipVertex poly[4];
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const ClipVertex& p = *tri[k];
            const ClipVertex& q = *tri[(k + 1) % 3];
            bool pin = inside(p), qin = inside(q);
            if (pin) poly[count++] = p;
            if (pin != qin) {
                float dp = dist(p), dq = dist(q);
                // The share of the edge from p to the plane: distances 3 and -1 give 3 / 4 = 0.75.
                // The distances are linear in clip space, which is why cutting happens before the
                // division.
                float s = dp / (dp - dq);
                ClipVertex x = Lerp(p, q, s);
                // Rounding or a crossing close to the eye can bring w to zero, and put divides by
                // it.
                if (x.clip.w < 1e-6f) x.clip.w = 1e-6f;
                poly[count++] = x;
            }
        }
        if (count < 3) continue;
        int first = put(poly[0]);
        int prev = put(poly[1]);
        // Fans out from the first corner, keeping the winding: four corners give 0-1-2 and 0-2-3.
        for (int k = 2; k < count; ++k) {
            int cur = put(poly[k]);
            outIdx_.insert(outIdx_.end(), {first, prev, cur});
            prev = cur;
        }
    }
    emit();
}

void TriangleSink::Submit(const Texture2D* texture, int mip, const WorldVertex* v, int n, const int* idx, int m) {
    Project(v, n, idx, m, [&] {
        painter_.DrawTriangles(texture, mip, out_.data(), static_cast<int>(out_.size()), outIdx_.data(),
                               static_cast<int>(outIdx_.size()));
    });
}

void TriangleSink::SubmitGlyphs(int page, const WorldVertex* v, int n, const int* idx, int m) {
    Project(v, n, idx, m, [&] {
        painter_.DrawGlyphTriangles(page, out_.data(), static_cast<int>(out_.size()), outIdx_.data(),
                                    static_cast<int>(outIdx_.size()));
    });
}

// ---------------------------------------------------------------- UI

void UIDrawContext::SubmitMesh(const UIMesh& mesh, const Texture2D* texture) {
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    verts_.clear();
    float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UIVertex& uv : mesh.vertices) {
        Color32 c = uv.color;
        // Clamping the alpha first keeps the rounded product within a byte; 255 at 0.5 becomes
        // 128.
        c.a = static_cast<uint8_t>(std::lround(c.a * Mathf::Clamp01(alpha)));
        Vector3 w = localToWorld.MultiplyPoint3x4(Vector3(uv.position.x, uv.position.y, 0));
        verts_.push_back({w, uv.uv, c});
        minU = std::min(minU, uv.uv.x);
        maxU = std::max(maxU, uv.uv.x);
        minV = std::min(minV, uv.uv.y);
        maxV = std::max(maxV, uv.uv.y);
    }
    int mip = 0;
    if (texture) {
        // Compare the texels covered with the pixels they land on.
        for (const WorldVertex& w : verts_) {
            Vector2 s;
            // Corners behind the camera do not count towards the size. If none is left, the
            // extents stay negative and the mip level stays 0.
            if (!sink_.mapping().ToScreen(w.position, s)) continue;
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
        float tx = (maxU - minU) * texture->width(), ty = (maxV - minV) * texture->height();
        float px = maxX - minX, py = maxY - minY;
        // The axis needing more detail decides: 1024x64 texels on 256x64 pixels gives levels 2 and
        // 0, so 0 is used.
        if (px > 0 && py > 0) mip = std::min(MipLevelFor(tx, px), MipLevelFor(ty, py));
    }
    sink_.Submit(texture, mip, verts_.data(), static_cast<int>(verts_.size()), mesh.indices.data(),
                 static_cast<int>(mesh.indices.size()));
}

// Projects the point and another one local unit above it and measures the gap, so under
// perspective the result holds only near that point. If either lies behind the camera the scale is
// taken as 1.
float UIDrawContext::PixelScale(Vector2 local) const {
    Vector3 a = localToWorld.MultiplyPoint3x4(Vector3(local.x, local.y, 0));
    Vector3 b = localToWorld.MultiplyPoint3x4(Vector3(local.x, local.y + 1, 0));
    Vector2 sa, sb;
    if (!sink_.mapping().ToScreen(a, sa) || !sink_.mapping().ToScreen(b, sb)) return 1.0f;
    return (sb - sa).magnitude();
}

void UIDrawContext::SubmitText(const Font& font, const TextLayoutResult& layout, Vector2 origin, Color baseColor) {
    if (layout.glyphs.empty()) return;
    float pixelScale = PixelScale(origin);
    // Text shrunk to almost nothing is skipped, and so is a NaN scale.
    if (!(pixelScale > 1e-4f)) return;
    Color32 base = Color32::FromColor(baseColor);
    float a = Mathf::Clamp01(alpha);
    // One batch per atlas page, in glyph order.
    struct Quad {
        int page;
        WorldVertex v[4];
    };
    std::vector<Quad> quads;
    quads.reserve(layout.glyphs.size());
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.hidden || g.ch == U' ' || g.ch == U'\n' || g.ch == U'\t') continue;
        // Rendered at the size it shows on screen; placed in layout units.
        int px = std::max(1, static_cast<int>(std::lround(g.size * pixelScale)));
        // Above 48 pixels, sizes snap to the nearest multiple of 4, so 49 becomes 48 and 50
        // becomes 52. Text that changes size gradually then asks for fewer different glyph images,
        // and k below makes up the difference.
        if (px > 48) px = (px + 2) / 4 * 4;
        const GlyphImage& img = sink_.painter().Glyph(font, px, g.bold, g.italic, g.ch);
        if (img.page < 0) continue;
        // Converts image pixels back to layout units: size 20 rendered at 40 pixels gives 0.5.
        float k = g.size / static_cast<float>(px);
        float x0 = origin.x + g.x + img.offsetX * k;
        float x1 = x0 + img.width * k;
        // The baseline is measured downwards from the layout's top while local y points up, hence
        // the subtraction. With origin 100, baseline 16, ascent 30 and k 0.5 the top is 100 - (16
        // - 15) = 99.
        float yTop = origin.y - (g.baseline - img.ascent * k);
        float yBottom = yTop - img.height * k;
        Color32 c = g.hasColor ? g.color : base;
        // A glyph with its own colour still takes the base alpha, so fading the text fades
        // coloured parts along with it.
        float ca = (g.hasColor ? (g.color.a / 255.0f) * (base.a / 255.0f) : base.a / 255.0f) * a;
        c.a = static_cast<uint8_t>(std::lround(ca * 255.0f));
        Quad q;
        q.page = img.page;
        // Corners run bottom-left, top-left, top-right, bottom-right; the uv list and the indices
        // below depend on that order.
        Vector3 p[4] = {{x0, yBottom, 0}, {x0, yTop, 0}, {x1, yTop, 0}, {x1, yBottom, 0}};
        Vector2 uv[4] = {{img.u0, img.v0}, {img.u0, img.v1}, {img.u1, img.v1}, {img.u1, img.v0}};
        for (int i = 0; i < 4; ++i) q.v[i] = {localToWorld.MultiplyPoint3x4(p[i]), uv[i], c};
        quads.push_back(q);
    }
    size_t i = 0;
    // Only neighbouring glyphs are merged, which preserves draw order: pages 0, 0, 1, 0 make three
    // batches.
    while (i < quads.size()) {
        int page = quads[i].page;
        verts_.clear();
        idx_.clear();
        for (; i < quads.size() && quads[i].page == page; ++i) {
            int b = static_cast<int>(verts_.size());
            verts_.insert(verts_.end(), quads[i].v, quads[i].v + 4);
            idx_.insert(idx_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        sink_.SubmitGlyphs(page, verts_.data(), static_cast<int>(verts_.size()), idx_.data(), static_cast<int>(idx_.size()));
    }
}

// ---------------------------------------------------------------- world

WorldDrawContext::WorldDrawContext(Painter& painter, const Camera& camera)
    : camera_(camera), mapping_(camera), sink_(painter, mapping_) {}

void WorldDrawContext::SubmitTriangles(const Texture2D* texture, const WorldVertex* v, int n, const int* idx, int m) {
    sink_.Submit(texture, 0, v, n, idx, m);
}

void WorldDrawContext::SubmitScreenTriangles(const ScreenVertex* v, int n, const int* idx, int m) {
    // Goes straight to the painter, past the mapping and the near clip.
    sink_.painter().DrawTriangles(nullptr, 0, v, n, idx, m);
}

void WorldDrawContext::SubmitQuad(const Vector3 c[4], Rect uvRect, Color32 color, const Texture2D* texture) {
    // How far the perspective bends the quad decides how finely to split it:
    // each cell is drawn affine, so cells must be small where depth varies.
    Vector4 clip[4];
    float wMin = 1e30f, wMax = -1e30f;
    Vector2 s[4];
    float extent = 0;
    for (int i = 0; i < 4; ++i) {
        clip[i] = mapping_.ToClip(c[i]);
        wMin = std::min(wMin, clip[i].w);
        wMax = std::max(wMax, clip[i].w);
        s[i] = mapping_.ClipToScreen(clip[i]);
    }
    // The longest edge on screen, in pixels, sets the number of cells below.
    for (int i = 0; i < 4; ++i) extent = std::max(extent, (s[i] - s[(i + 1) % 4]).magnitude());
    int cells = 1;
    bool perspective = !camera_.orthographic;
    if (perspective && (wMin <= 1e-6f || wMax / wMin > 1.01f)) {
        float px = wMin > 1e-6f ? extent : 4096.0f;
        cells = std::clamp(static_cast<int>(std::ceil(px / 48.0f)), 2, 32);
    }
    Vector3 bl = c[0], tl = c[1], tr = c[2], br = c[3];
    auto at = [&](float u, float v) {
        Vector3 bottom = Vector3::LerpUnclamped(bl, br, u);
        Vector3 top = Vector3::LerpUnclamped(tl, tr, u);
        return Vector3::LerpUnclamped(bottom, top, v);
    };
    std::vector<WorldVertex> verts;
    std::vector<int> idx = {0, 1, 2, 0, 2, 3};
    // Texels per cell, because each cell picks its own mip level and the far end of a tilted quad
    // can use a coarser one.
    float tw = texture ? uvRect.width * texture->width() / cells : 0;
    float th = texture ? uvRect.height * texture->height() / cells : 0;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            float u0 = static_cast<float>(x) / cells, u1 = static_cast<float>(x + 1) / cells;
            float v0 = static_cast<float>(y) / cells, v1 = static_cast<float>(y + 1) / cells;
            Vector3 p[4] = {at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0)};
            Vector2 uv[4] = {{uvRect.x + u0 * uvRect.width, uvRect.y + v0 * uvRect.height},
                             {uvRect.x + u0 * uvRect.width, uvRect.y + v1 * uvRect.height},
                             {uvRect.x + u1 * uvRect.width, uvRect.y + v1 * uvRect.height},
                             {uvRect.x + u1 * uvRect.width, uvRect.y + v0 * uvRect.height}};
            verts.clear();
            for (int i = 0; i < 4; ++i) verts.push_back({p[i], uv[i], color});
            int mip = 0;
            if (texture) {
                Vector2 q[4];
                bool visible = true;
                for (int i = 0; i < 4; ++i) visible = mapping_.ToScreen(p[i], q[i]) && visible;
                // A cell with a corner behind the camera has no usable size and stays at level 0.
                if (visible) {
                    // Takes the longer of two opposite edges, so a tapering cell leans towards the
                    // sharper level.
                    float pw = std::max((q[3] - q[0]).magnitude(), (q[2] - q[1]).magnitude());
                    float ph = std::max((q[1] - q[0]).magnitude(), (q[2] - q[3]).magnitude());
                    mip = std::min(MipLevelFor(tw, pw), MipLevelFor(th, ph));
                }
            }
            sink_.Submit(texture, mip, verts.data(), 4, idx.data(), 6);
        }
}

}  // namespace platform
