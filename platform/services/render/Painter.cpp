#include "platform/services/render/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/services/render/Font.h"
#include "platform/services/render/FontCache.h"
#include "platform/services/render/SdlSupport.h"

namespace platform {

namespace {

constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
constexpr uint64_t kEvictAfterFrames = 300;

// What a texture is drawn from: one upload per level drawn lately.
struct TexEntry {
    uint64_t version = 0;
    std::vector<SDL_Texture*> mips;    // by level, made on demand
    std::vector<uint64_t> drawnFrame;  // by level: the frame it was last drawn
    FilterMode filter = FilterMode::Bilinear;
};

struct Page {
    SDL_Texture* texture = nullptr;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

// Texels of a texture scaled to one size, as the software renderer scales
// them on the way to the target.
struct ScaledKey {
    SDL_Texture* source = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // texels
    int width = 0, height = 0;       // pixels
    bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
        size_t h = std::hash<const void*>()(k.source);
        for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) h = h * 1000003u ^ std::hash<int>()(v);
        return h;
    }
};
struct ScaledCopy {
    SDL_Texture* texture = nullptr;
    uint64_t drawnFrame = 0;
};

// An upright quad as the software renderer copies it.
struct CopiedQuad {
    SDL_FPoint p0, p1;  // top-left and bottom-right, pixels
    SDL_FPoint t0, t1;  // their texture coordinates
    SDL_Color color;
};

constexpr uint64_t kScaledCopyFrames = 30;  // a scaled copy not drawn this long goes

}  // namespace

// Adds bytes to a running 64-bit signature, eight at a time.
uint64_t Mix(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    auto step = [&h](uint64_t word) {
        h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdULL;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        step(w);
    }
    uint64_t tail = size;
    for (; i < size; ++i) tail = (tail << 8) | p[i];
    step(tail);
    return h;
}
template <class T> uint64_t MixValue(uint64_t h, const T& v) { return Mix(h, &v, sizeof v); }

struct Painter::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    int width = 0, height = 0;
    uint64_t frame = 0;

    std::unordered_map<uint64_t, TexEntry> textures;
    std::vector<Page> pages;
    std::map<std::tuple<const Font*, int, bool, bool, char32_t>, GlyphImage> glyphs;

    bool signing = false;
    uint64_t signature = 0;
    bool waitForPictures = false;
    bool missedPictures = false;

    // What the last signing was given, so that drawing that frame does not
    // walk the scene a second time.
    struct Command {
        enum Kind : uint8_t { Clip, NoClip, Fill, Clear, Triangles, Glyphs } kind;
        Rect rect{};
        Color color{};
        const Texture2D* texture = nullptr;
        int level = 0;  // mip level, or the atlas page
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    std::vector<Command> recorded;
    std::vector<ScreenVertex> recordedVertices;
    std::vector<int> recordedIndices;
    bool recording = false;      // the last signing can be drawn from the record
    uint64_t atlasStarts = 0;    // glyph pages thrown away and begun again
    uint64_t signedAtlasStarts = 0;

    void Record(Command c, const ScreenVertex* v, int n, const int* idx, int m) {
        c.firstVertex = static_cast<uint32_t>(recordedVertices.size());
        c.vertexCount = static_cast<uint32_t>(std::max(n, 0));
        c.firstIndex = static_cast<uint32_t>(recordedIndices.size());
        c.indexCount = static_cast<uint32_t>(std::max(m, 0));
        if (n > 0) recordedVertices.insert(recordedVertices.end(), v, v + n);
        if (m > 0) recordedIndices.insert(recordedIndices.end(), idx, idx + m);
        recorded.push_back(c);
    }
    std::vector<ScreenVertex> tinted;

    SDL_Texture* batchTexture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool clipEmpty = false;
    std::optional<SDL_Rect> clip;  // in the target's pixels; none: all of it
    bool copiesQuads = false;      // the renderer draws upright quads as scaled copies

    // Scaled copies of what is drawn at one size frame after frame (a page's
    // background, the cards of a list): scaled once, then blended in as they are.
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled;
    std::unordered_map<ScaledKey, uint64_t, ScaledKeyHash> scaledSeen;  // drawn once, in that frame
    size_t scaledBytes = 0;
    std::vector<int> callIndices;  // scratch for DrawScaledCopies

    ~Impl() {
        DropTextures();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
    }

    template <class Pred> void DropScaledWhere(Pred drop) {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (!drop(*it)) {
                ++it;
                continue;
            }
            SDL_DestroyTexture(it->second.texture);
            scaledBytes -= static_cast<size_t>(it->first.width) * static_cast<size_t>(it->first.height) * 4;
            it = scaled.erase(it);
        }
    }
    // Scaled copies made from `source`, or all of them.
    void DropScaled(SDL_Texture* source) {
        DropScaledWhere([&](const auto& e) { return !source || e.first.source == source; });
        std::erase_if(scaledSeen, [&](const auto& e) { return !source || e.first.source == source; });
    }
    void DestroySource(SDL_Texture* t) {
        if (!t) return;
        DropScaled(t);
        SDL_DestroyTexture(t);
    }

    void DropTextures() {
        DropScaled(nullptr);
        for (auto& [id, e] : textures)
            for (SDL_Texture* t : e.mips)
                if (t) SDL_DestroyTexture(t);
        textures.clear();
        for (auto& p : pages)
            if (p.texture) SDL_DestroyTexture(p.texture);
        pages.clear();
        glyphs.clear();
        batchTexture = nullptr;
        vertices.clear();
        indices.clear();
    }

    void DrawBatch() {
        if (!indices.empty() && renderer)
            SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size()));
        indices.clear();
    }
    void Flush() {
        DrawBatch();
        vertices.clear();
    }

    // snap: upright rectangles get whole-pixel corners (glyphs keep their own
    // size instead, drawn at the size they were rasterised for).
    void Append(SDL_Texture* tex, const ScreenVertex* v, int n, const int* idx, int m, bool snap) {
        if (clipEmpty || n <= 0 || m <= 0) return;
        if (tex != batchTexture) {
            Flush();
            batchTexture = tex;
        }
        int base = static_cast<int>(vertices.size());
        size_t firstIndex = indices.size();
        for (int i = 0; i < n; ++i) {
            SDL_Vertex sv;
            sv.position = {v[i].x, static_cast<float>(height) - v[i].y};
            sv.color = {v[i].color.r, v[i].color.g, v[i].color.b, v[i].color.a};
            sv.tex_coord = {v[i].u, 1.0f - v[i].v};
            vertices.push_back(sv);
        }
        for (int i = 0; i + 3 <= m; i += 3) {
            const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
            if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) continue;  // would read past the vertices
            // Blended at no opacity it leaves every pixel as it was (hit areas,
            // faded-out pages): not drawn, which on a software target saves a
            // pass over each of its pixels.
            if (v[a].color.a == 0 && v[b].color.a == 0 && v[c].color.a == 0) continue;
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
        StartQuadsAtTopLeft(firstIndex, snap);
        int texW = 0, texH = 0;
        if (tex && copiesQuads && SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH) == 0 && texW > 0 && texH > 0) {
            CutScaledQuadsToClip(firstIndex, texW, texH);
            DrawScaledCopies(firstIndex, tex, texW, texH);
        }
    }

    // The quad at q as the renderer copies it: upright, one colour, texels
    // along the axes and not mirrored.
    bool AsCopy(const int* q, CopiedQuad& out) const {
        if (q[3] != q[0] || q[4] != q[2]) return false;
        const SDL_Vertex& tl = vertices[static_cast<size_t>(q[0])];
        const SDL_Vertex& br = vertices[static_cast<size_t>(q[2])];
        const SDL_Vertex& e1 = vertices[static_cast<size_t>(q[1])];
        const SDL_Vertex& e2 = vertices[static_cast<size_t>(q[5])];
        const SDL_Vertex* tr = e1.position.y == tl.position.y ? &e1 : &e2;
        const SDL_Vertex* bl = tr == &e1 ? &e2 : &e1;
        if (!(tl.position.x < br.position.x && tl.position.y < br.position.y)) return false;
        if (tr->position.x != br.position.x || tr->position.y != tl.position.y || bl->position.x != tl.position.x ||
            bl->position.y != br.position.y)
            return false;
        if (tr->tex_coord.y != tl.tex_coord.y || tr->tex_coord.x != br.tex_coord.x ||
            bl->tex_coord.x != tl.tex_coord.x || bl->tex_coord.y != br.tex_coord.y)
            return false;
        if (!(br.tex_coord.x > tl.tex_coord.x && br.tex_coord.y > tl.tex_coord.y)) return false;
        if (std::memcmp(&tl.color, &br.color, sizeof tl.color) != 0 ||
            std::memcmp(&tl.color, &e1.color, sizeof tl.color) != 0 ||
            std::memcmp(&tl.color, &e2.color, sizeof tl.color) != 0)
            return false;
        out = {tl.position, br.position, tl.tex_coord, br.tex_coord, tl.color};
        return true;
    }

    // The renderer scales a smoothed copy into a scratch image of its size and
    // blends that in. One drawn at the same size two frames running keeps such
    // an image, and from then on only blends it in: the same pixels, without
    // the scaling.
    void DrawScaledCopies(size_t from, SDL_Texture* tex, int texW, int texH) {
        SDL_ScaleMode mode;
        if (SDL_GetTextureScaleMode(tex, &mode) != 0 || mode != SDL_ScaleModeLinear) return;
        // This call's quads go back into the batch one by one; one drawn from
        // its copy first draws what the batch holds before it.
        callIndices.assign(indices.begin() + static_cast<std::ptrdiff_t>(from), indices.end());
        indices.resize(from);
        for (size_t i = 0; i < callIndices.size();) {
            const size_t n = std::min<size_t>(6, callIndices.size() - i);
            CopiedQuad c;
            SDL_Rect d{};
            SDL_Texture* copy =
                n == 6 && AsCopy(&callIndices[i], c) ? ScaledCopyFor(tex, texW, texH, c, d) : nullptr;
            if (copy) {
                DrawBatch();
                SDL_SetTextureAlphaMod(copy, c.color.a);
                SDL_SetTextureColorMod(copy, c.color.r, c.color.g, c.color.b);
                SDL_RenderCopy(renderer, copy, nullptr, &d);
            } else {
                indices.insert(indices.end(), callIndices.begin() + static_cast<std::ptrdiff_t>(i),
                               callIndices.begin() + static_cast<std::ptrdiff_t>(i + n));
            }
            i += n;
        }
    }

    // The copy of the quad's texels at its size when there is one or it is
    // time to make it; `d` is where the renderer would put it.
    SDL_Texture* ScaledCopyFor(SDL_Texture* tex, int texW, int texH, const CopiedQuad& c, SDL_Rect& d) {
        // Rounded as the renderer rounds them.
        ScaledKey k{tex, static_cast<int>(c.t0.x * static_cast<float>(texW)),
                    static_cast<int>(c.t0.y * static_cast<float>(texH))};
        k.w = static_cast<int>(c.t1.x * static_cast<float>(texW) - static_cast<float>(k.x));
        k.h = static_cast<int>(c.t1.y * static_cast<float>(texH) - static_cast<float>(k.y));
        d = {static_cast<int>(c.p0.x), static_cast<int>(c.p0.y), static_cast<int>(c.p1.x - c.p0.x),
             static_cast<int>(c.p1.y - c.p0.y)};
        k.width = d.w;
        k.height = d.h;
        if (k.w <= 0 || k.h <= 0 || d.w <= 0 || d.h <= 0 || (k.w == d.w && k.h == d.h)) return nullptr;
        // Cut by the clip, the renderer scales only the part that shows, which
        // samples a little differently: such copies are left to it.
        const SDL_Rect c0 = clip.value_or(SDL_Rect{0, 0, width, height});
        if (d.x < c0.x || d.y < c0.y || d.x + d.w > c0.x + c0.w || d.y + d.h > c0.y + c0.h) return nullptr;
        if (auto hit = scaled.find(k); hit != scaled.end()) {
            hit->second.drawnFrame = frame;
            return hit->second.texture;
        }
        // Made on the second frame in a row at this size (a zoom or a slide
        // changes size every frame), within two screens' worth of pixels.
        const size_t bytes = static_cast<size_t>(d.w) * static_cast<size_t>(d.h) * 4;
        const size_t budget = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 * 2;
        auto seen = scaledSeen.find(k);
        if (seen == scaledSeen.end() || seen->second + 1 < frame || scaledBytes + bytes > budget) {
            scaledSeen[k] = frame;
            return nullptr;
        }
        scaledSeen.erase(seen);
        SDL_Texture* made = MakeScaled(k);
        if (!made) return nullptr;
        scaledBytes += bytes;
        scaled.emplace(k, ScaledCopy{made, frame});
        return made;
    }

    // Scaled by the renderer as it scales a copy, into a texture of the size.
    SDL_Texture* MakeScaled(const ScaledKey& k) {
        Uint32 format = 0;
        if (SDL_QueryTexture(k.source, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, k.width, k.height);
        if (!t) return nullptr;
        SDL_BlendMode mode;
        Uint8 a, r, g, b;
        SDL_GetTextureBlendMode(k.source, &mode);
        SDL_GetTextureAlphaMod(k.source, &a);
        SDL_GetTextureColorMod(k.source, &r, &g, &b);
        SDL_SetTextureBlendMode(k.source, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(k.source, 255);
        SDL_SetTextureColorMod(k.source, 255, 255, 255);
        const SDL_Rect src{k.x, k.y, k.w, k.h};
        const bool ok = SDL_SetRenderTarget(renderer, t) == 0 && SDL_RenderCopy(renderer, k.source, &src, nullptr) == 0;
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetTextureBlendMode(k.source, mode);
        SDL_SetTextureAlphaMod(k.source, a);
        SDL_SetTextureColorMod(k.source, r, g, b);
        if (!ok) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, mode);
        return t;
    }

    // Along one axis a quad spans p0..p1 on the target and t0..t1 in texels;
    // keeps what can show in lo..hi, widened to whole texels. False: nothing shows.
    static bool CutSpan(float& p0, float& p1, float& t0, float& t1, bool& cutStart, bool& cutEnd, float lo, float hi) {
        cutStart = cutEnd = false;
        if (p0 >= lo && p1 <= hi) return true;
        const float a = std::max(p0, lo), b = std::min(p1, hi);
        if (b <= a) return false;
        const float perPixel = (t1 - t0) / (p1 - p0);
        // A texel more on each cut side: smoothing near a copy's edge reads
        // only its own texels, so that edge must lie out of sight.
        const float ta = std::floor(t0 + (a - p0) * perPixel) - 1, tb = std::ceil(t0 + (b - p0) * perPixel) + 1;
        // The renderer truncates the copy's corners to whole pixels: cut ones
        // are rounded here instead, half a pixel at most from where they fall.
        const float q0 = p0;
        if (ta > t0) {
            p0 = std::round(q0 + (ta - t0) / perPixel);
            cutStart = true;
        }
        if (tb < t1) {
            p1 = std::round(q0 + (tb - t0) / perPixel);
            cutEnd = true;
        }
        if (cutStart) t0 = ta;
        if (cutEnd) t1 = tb;
        return true;
    }

    // The software renderer scales a copy that reaches past the target whole,
    // into a scratch image of its full size, before it clips: a picture zoomed
    // to several screens cost that many screens of scaling a frame. A scaled
    // upright quad is cut to the texels that can show, which that renderer
    // draws the same to within a pixel.
    void CutScaledQuadsToClip(size_t from, int texW, int texH) {
        const SDL_Rect c = clip.value_or(SDL_Rect{0, 0, width, height});
        const auto w = static_cast<float>(texW), h = static_cast<float>(texH);
        bool dropped = false;
        for (size_t i = from; i + 6 <= indices.size(); i += 6) {
            int* q = &indices[i];
            CopiedQuad quad;
            if (!AsCopy(q, quad)) continue;
            float x0 = quad.p0.x, x1 = quad.p1.x, y0 = quad.p0.y, y1 = quad.p1.y;
            float u0 = quad.t0.x * w, u1 = quad.t1.x * w, v0 = quad.t0.y * h, v1 = quad.t1.y * h;
            const bool scaled = std::fabs((u1 - u0) - (x1 - x0)) > 0.01f || std::fabs((v1 - v0) - (y1 - y0)) > 0.01f;
            if (!scaled) continue;
            bool cutL, cutR, cutT, cutB;
            const bool shows = CutSpan(x0, x1, u0, u1, cutL, cutR, static_cast<float>(c.x), static_cast<float>(c.x + c.w)) &&
                               CutSpan(y0, y1, v0, v1, cutT, cutB, static_cast<float>(c.y), static_cast<float>(c.y + c.h));
            if (!shows) {
                std::fill(q, q + 6, -1);
                dropped = true;
                continue;
            }
            if (!(cutL || cutR || cutT || cutB)) continue;
            // The renderer reads the copy's texels as (int)(u * size) and its
            // width as (int)(u1 * size - that): cut edges sit a fraction inside
            // their texel so that rounding cannot move them by one.
            SDL_FPoint t0{cutL ? (u0 + 0.25f) / w : quad.t0.x, cutT ? (v0 + 0.25f) / h : quad.t0.y};
            SDL_FPoint t1{cutR ? (u1 + 0.5f) / w : quad.t1.x, cutB ? (v1 + 0.5f) / h : quad.t1.y};
            const SDL_Color colour = quad.color;
            const int base = static_cast<int>(vertices.size());
            vertices.push_back({{x0, y0}, colour, t0});
            vertices.push_back({{x1, y0}, colour, {t1.x, t0.y}});
            vertices.push_back({{x1, y1}, colour, t1});
            vertices.push_back({{x0, y1}, colour, {t0.x, t1.y}});
            q = &indices[i];
            const int corners[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            std::copy(corners, corners + 6, q);
        }
        if (dropped) std::erase(indices, -1);
    }

    // SDL draws a textured triangle pair that forms an upright rectangle as one
    // scaled copy, and when the pair starts at the bottom-left or top-right
    // corner that copy loses the last row and column of the texture. Quads are
    // turned to start at their top-left corner, which it copies right.
    void StartQuadsAtTopLeft(size_t from, bool snap) {
        for (size_t i = from; i + 6 <= indices.size(); i += 6) {
            int* q = &indices[i];
            if (q[3] != q[0] || q[4] != q[2]) continue;
            int corner[4] = {q[0], q[1], q[2], q[5]};
            if (snap) SnapUprightQuad(corner);
            int tl = 0;
            for (int k = 1; k < 4; ++k) {
                const SDL_FPoint& a = vertices[static_cast<size_t>(corner[k])].position;
                const SDL_FPoint& b = vertices[static_cast<size_t>(corner[tl])].position;
                if (a.x + a.y < b.x + b.y) tl = k;
            }
            if (tl == 0) continue;
            int r[4];
            for (int k = 0; k < 4; ++k) r[k] = corner[(tl + k) % 4];
            q[0] = r[0];
            q[1] = r[1];
            q[2] = r[2];
            q[3] = r[0];
            q[4] = r[2];
            q[5] = r[3];
        }
    }

    // That copy rounds its place and its size each on their own, so two
    // rectangles meeting at a fraction of a pixel can part by one (the seams of
    // a sliced image). Upright rectangles get whole-pixel corners: neighbours
    // share the same corner values and so meet exactly.
    void SnapUprightQuad(const int corner[4]) {
        SDL_FPoint* p[4];
        for (int k = 0; k < 4; ++k) p[k] = &vertices[static_cast<size_t>(corner[k])].position;
        auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        // Two of the corners share each x and two each y.
        int sameX = 0, sameY = 0;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                sameX += same(p[a]->x, p[b]->x);
                sameY += same(p[a]->y, p[b]->y);
            }
        if (sameX != 2 || sameY != 2) return;
        for (SDL_FPoint* v : p) {
            v->x = std::round(v->x);
            v->y = std::round(v->y);
        }
    }

    SDL_Texture* Upload(const Color32* pixels, int w, int h, FilterMode filter) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, pixels, w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return t;
    }

    // The upload to draw a texture with at `level`, made here when it can be;
    // `drawn` says which level it is (-1: none yet, the placeholder). A picture
    // from a file whose size is still being made draws at the nearest level
    // uploaded meanwhile, unless pictures are waited for.
    SDL_Texture* TextureFor(const Texture2D& tex, int level, int& drawn) {
        drawn = -1;
        if (tex.width() <= 0 || tex.height() <= 0) return nullptr;
        TexEntry& e = textures[tex.GetInstanceID()];
        if (e.version != tex.version() || e.filter != tex.filterMode) {
            for (SDL_Texture* t : e.mips) DestroySource(t);
            e.mips.clear();
            e.drawnFrame.clear();
            e.version = tex.version();
            e.filter = tex.filterMode;
        }
        level = tex.ClampLevel(level);
        if (static_cast<int>(e.mips.size()) <= level) {
            e.mips.resize(static_cast<size_t>(level) + 1, nullptr);
            e.drawnFrame.resize(e.mips.size(), 0);
        }
        auto k = static_cast<size_t>(level);
        if (!e.mips[k]) {
            if (level == 0 && !tex.decodesOnDemand()) {
                e.mips[k] = Upload(tex.topDownPixels(), tex.width(), tex.height(), tex.filterMode);
            } else if (auto made = tex.MakeLevel(level, waitForPictures && !signing)) {
                e.mips[k] = Upload(made->pixels.data(), made->width, made->height, tex.filterMode);
            } else {
                missedPictures = true;
                size_t best = e.mips.size();
                for (size_t i = 0; i < e.mips.size(); ++i)
                    if (e.mips[i] && (best == e.mips.size() || (i > k ? i - k : k - i) < (best > k ? best - k : k - best)))
                        best = i;
                if (best == e.mips.size()) return nullptr;
                k = best;
            }
        }
        if (!e.mips[k]) return nullptr;
        e.drawnFrame[k] = frame;
        drawn = static_cast<int>(k);
        return e.mips[k];
    }

    bool Pack(int w, int h, int& page, SDL_Rect& r) {
        auto tryPage = [&](Page& p) {
            if (p.shelfX + w > kPageSize) {
                p.shelfY += p.shelfHeight + 1;
                p.shelfX = 0;
                p.shelfHeight = 0;
            }
            if (p.shelfY + h > kPageSize) return false;
            r = {p.shelfX, p.shelfY, w, h};
            p.shelfX += w + 1;
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        };
        if (w > kPageSize || h > kPageSize) return false;
        if (!pages.empty() && tryPage(pages.back())) {
            page = static_cast<int>(pages.size()) - 1;
            return true;
        }
        if (static_cast<int>(pages.size()) >= kMaxPages) {
            // The atlas is full: start over; glyphs are rendered again as needed.
            Flush();
            for (auto& p : pages) DestroySource(p.texture);
            pages.clear();
            glyphs.clear();
            batchTexture = nullptr;
            ++atlasStarts;
        }
        Page p;
        // Not cleared as a whole (4 MB a page, at the first frame): each glyph
        // goes up with a transparent border over the gaps around it.
        p.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
        if (!p.texture) return false;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        pages.push_back(p);
        if (!tryPage(pages.back())) return false;
        page = static_cast<int>(pages.size()) - 1;
        return true;
    }
};

Painter::Painter() : impl_(std::make_unique<Impl>()) {}
Painter::~Painter() = default;

std::unique_ptr<Painter> Painter::CreateOffscreen(int width, int height) {
    std::unique_ptr<Painter> p(new Painter());
    p->Resize(width, height);
    if (!p->impl_->renderer) return nullptr;
    return p;
}

std::unique_ptr<Painter> Painter::CreateWindow(const std::string& title, int width, int height, std::string* error,
                                               bool fullscreen) {
    if (!sdl::InitVideo(error)) return nullptr;
    std::unique_ptr<Painter> p(new Painter());
    Impl& m = *p->impl_;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect display;
    if (fullscreen && SDL_GetDisplayBounds(0, &display) == 0) {
        // Borderless over the whole display as well as full screen: a kiosk's X
        // session may run no window manager to honour the full-screen request.
        flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
        x = display.x;
        y = display.y;
        width = display.w;
        height = display.h;
    }
    m.window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!m.window) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    m.copiesQuads = SDL_GetRendererInfo(m.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_StopTextInput();
    p->SyncSize();
    return p;
}

bool Painter::hasWindow() const { return impl_->window != nullptr; }
int Painter::width() const { return impl_->width; }
int Painter::height() const { return impl_->height; }

bool Painter::SyncSize() {
    Impl& m = *impl_;
    if (!m.window) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    if (w == m.width && h == m.height) return false;
    m.width = std::max(1, w);
    m.height = std::max(1, h);
    return true;
}

void Painter::Resize(int width, int height) {
    Impl& m = *impl_;
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (m.window) {
        SDL_SetWindowSize(m.window, width, height);
        SyncSize();
        return;
    }
    if (m.renderer && width == m.width && height == m.height) return;
    m.DropTextures();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.surface) SDL_FreeSurface(m.surface);
    m.renderer = nullptr;
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m.surface) {
        Debug::LogError(std::string("cannot make the offscreen surface: ") + SDL_GetError());
        return;
    }
    m.renderer = SDL_CreateSoftwareRenderer(m.surface);
    if (!m.renderer) {
        Debug::LogError(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
        return;
    }
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    m.copiesQuads = true;
    m.width = width;
    m.height = height;
}

void Painter::BeginSignature() {
    Impl& m = *impl_;
    m.Flush();
    m.signing = true;
    m.signature = MixValue(MixValue(0, m.width), m.height);
    m.recorded.clear();
    m.recordedVertices.clear();
    m.recordedIndices.clear();
    m.recording = true;
    m.signedAtlasStarts = m.atlasStarts;
}

uint64_t Painter::EndSignature() {
    Impl& m = *impl_;
    m.signing = false;
    // Glyphs placed on pages since thrown away cannot be drawn from the record.
    if (m.atlasStarts != m.signedAtlasStarts) m.recording = false;
    return m.signature;
}

bool Painter::DrawSigned() {
    Impl& m = *impl_;
    if (!m.recording || m.signing) return false;
    m.recording = false;
    using C = Impl::Command;
    for (const C& c : m.recorded) {
        const ScreenVertex* v = m.recordedVertices.data() + c.firstVertex;
        const int* idx = m.recordedIndices.data() + c.firstIndex;
        const int n = static_cast<int>(c.vertexCount), k = static_cast<int>(c.indexCount);
        switch (c.kind) {
            case C::Clip: SetClip(c.rect); break;
            case C::NoClip: SetClip(std::nullopt); break;
            case C::Fill: FillRect(c.rect, c.color); break;
            case C::Clear: Clear(c.color); break;
            case C::Triangles: DrawTriangles(c.texture, c.level, v, n, idx, k); break;
            case C::Glyphs: DrawGlyphTriangles(c.level, v, n, idx, k); break;
        }
    }
    m.Flush();
    return true;
}

void Painter::BeginFrame() { SetClip(std::nullopt); }

void Painter::SetClip(std::optional<Rect> r) {
    Impl& m = *impl_;
    if (m.signing) {
        m.signature = MixValue(m.signature, 'C');
        if (r) m.signature = MixValue(m.signature, *r);
        Impl::Command c{r ? Impl::Command::Clip : Impl::Command::NoClip};
        if (r) c.rect = *r;
        m.recorded.push_back(c);
        return;
    }
    m.Flush();
    if (!m.renderer) return;
    m.clipEmpty = false;
    m.clip.reset();
    if (!r) {
        SDL_RenderSetClipRect(m.renderer, nullptr);
        return;
    }
    int x0 = static_cast<int>(std::floor(r->xMin())), x1 = static_cast<int>(std::ceil(r->xMax()));
    int y0 = static_cast<int>(std::floor(static_cast<float>(m.height) - r->yMax()));
    int y1 = static_cast<int>(std::ceil(static_cast<float>(m.height) - r->yMin()));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m.width);
    y1 = std::min(y1, m.height);
    if (x1 <= x0 || y1 <= y0) {
        m.clipEmpty = true;
        return;
    }
    SDL_Rect sr{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(m.renderer, &sr);
    m.clip = sr;
}

void Painter::FillRect(Rect r, Color c) {
    Impl& m = *impl_;
    if (m.signing) {
        m.signature = MixValue(MixValue(MixValue(m.signature, 'F'), r), c);
        Impl::Command cmd{Impl::Command::Fill};
        cmd.rect = r;
        cmd.color = c;
        m.recorded.push_back(cmd);
        return;
    }
    m.Flush();
    if (!m.renderer || m.clipEmpty) return;
    Color32 k = Color32::FromColor(c);
    SDL_SetRenderDrawColor(m.renderer, k.r, k.g, k.b, k.a);
    SDL_BlendMode mode;
    SDL_GetRenderDrawBlendMode(m.renderer, &mode);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_FRect fr{r.x, static_cast<float>(m.height) - r.yMax(), r.width, r.height};
    SDL_RenderFillRectF(m.renderer, &fr);
    SDL_SetRenderDrawBlendMode(m.renderer, mode);
}

void Painter::Clear(Color c) {
    Impl& m = *impl_;
    if (m.signing) {
        m.signature = MixValue(MixValue(m.signature, 'K'), c);
        Impl::Command cmd{Impl::Command::Clear};
        cmd.color = c;
        m.recorded.push_back(cmd);
        return;
    }
    m.Flush();
    if (!m.renderer) return;
    Color32 k = Color32::FromColor(c);
    SDL_RenderSetClipRect(m.renderer, nullptr);
    m.clip.reset();
    SDL_SetRenderDrawColor(m.renderer, k.r, k.g, k.b, k.a);
    SDL_RenderClear(m.renderer);
}

void Painter::DrawTriangles(const Texture2D* texture, int mipLevel, const ScreenVertex* v, int n, const int* idx,
                            int m) {
    Impl& p = *impl_;
    if (!p.renderer) return;
    int drawn = 0;
    SDL_Texture* t = texture ? p.TextureFor(*texture, mipLevel, drawn) : nullptr;
    // A picture not here yet: its quads in a quiet tint until it is.
    bool placeholder = texture && !t;
    if (p.signing) {
        p.signature = MixValue(MixValue(p.signature, 'T'), placeholder);
        if (texture) {
            p.signature = MixValue(MixValue(p.signature, texture->GetInstanceID()), texture->version());
            p.signature = MixValue(MixValue(p.signature, drawn), texture->filterMode);
        }
        p.signature = Mix(Mix(p.signature, v, sizeof(ScreenVertex) * static_cast<size_t>(std::max(n, 0))), idx,
                          sizeof(int) * static_cast<size_t>(std::max(m, 0)));
        Impl::Command c{Impl::Command::Triangles};
        c.texture = texture;
        c.level = mipLevel;
        p.Record(c, v, n, idx, m);
        return;
    }
    if (placeholder) {
        p.tinted.assign(v, v + std::max(n, 0));
        for (ScreenVertex& sv : p.tinted)
            sv.color = Color32(static_cast<uint8_t>(sv.color.r * 0.80f), static_cast<uint8_t>(sv.color.g * 0.78f),
                               static_cast<uint8_t>(sv.color.b * 0.74f), static_cast<uint8_t>(sv.color.a * 0.5f));
        p.Append(nullptr, p.tinted.data(), n, idx, m, true);
        return;
    }
    p.Append(t, v, n, idx, m, true);
}

void Painter::DrawGlyphTriangles(int page, const ScreenVertex* v, int n, const int* idx, int m) {
    Impl& p = *impl_;
    if (page < 0 || page >= static_cast<int>(p.pages.size())) return;
    if (p.signing) {
        p.signature = MixValue(MixValue(p.signature, 'G'), page);
        p.signature = Mix(Mix(p.signature, v, sizeof(ScreenVertex) * static_cast<size_t>(std::max(n, 0))), idx,
                          sizeof(int) * static_cast<size_t>(std::max(m, 0)));
        Impl::Command c{Impl::Command::Glyphs};
        c.level = page;
        p.Record(c, v, n, idx, m);
        return;
    }
    p.Append(p.pages[static_cast<size_t>(page)].texture, v, n, idx, m, false);
}

const GlyphImage& Painter::Glyph(const Font& font, int px, bool bold, bool italic, char32_t ch) {
    Impl& m = *impl_;
    px = std::clamp(px, 1, 512);
    auto key = std::make_tuple(&font, px, bold, italic, ch);
    auto it = m.glyphs.find(key);
    if (it != m.glyphs.end()) return it->second;
    GlyphImage g;
    TTF_Font* face = fontcache::Face(font, px, bold, italic);
    const GlyphMetrics& gm = fontcache::Glyph(font, px, bold, italic, ch);
    char32_t drawn = gm.present ? ch : U'?';
    if (face && m.renderer && drawn != U' ' && drawn != U'\n') {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(drawn), SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            int page = -1;
            SDL_Rect r;
            if (argb && m.Pack(argb->w, argb->h, page, r)) {
                // The glyph inside a one-pixel transparent frame: what filtering
                // reads beyond its edges is defined whatever the page held.
                const int bw = r.w + 2, bh = r.h + 2;
                std::vector<uint32_t> framed(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
                for (int y = 0; y < r.h; ++y)
                    std::memcpy(&framed[static_cast<size_t>(y + 1) * static_cast<size_t>(bw) + 1],
                                static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch),
                                static_cast<size_t>(r.w) * 4);
                SDL_Rect f{r.x - 1, r.y - 1, bw, bh};
                SDL_Rect whole{0, 0, kPageSize, kPageSize}, clipped;
                if (SDL_IntersectRect(&f, &whole, &clipped)) {
                    const uint32_t* from = &framed[static_cast<size_t>(clipped.y - f.y) * static_cast<size_t>(bw) +
                                                   static_cast<size_t>(clipped.x - f.x)];
                    SDL_UpdateTexture(m.pages[static_cast<size_t>(page)].texture, &clipped, from, bw * 4);
                }
                g.page = page;
                g.width = argb->w;
                g.height = argb->h;
                float inv = 1.0f / kPageSize;
                g.u0 = r.x * inv;
                g.u1 = (r.x + r.w) * inv;
                // v runs up: the bitmap's top row has the larger v.
                g.v1 = 1.0f - r.y * inv;
                g.v0 = 1.0f - (r.y + r.h) * inv;
                const GlyphMetrics& dm = fontcache::Glyph(font, px, bold, italic, drawn);
                g.offsetX = std::min(0, dm.minX);
                g.ascent = TTF_FontAscent(face);
            }
            if (argb && argb != s) SDL_FreeSurface(argb);
            SDL_FreeSurface(s);
        }
    }
    return m.glyphs.emplace(key, g).first->second;
}

void Painter::Flush() { impl_->Flush(); }

void Painter::ReadPixels(std::vector<Color32>& out) {
    Impl& m = *impl_;
    m.Flush();
    out.assign(static_cast<size_t>(m.width) * m.height, Color32{});
    if (!m.renderer) return;
    SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), m.width * 4);
}

void Painter::Present() {
    Impl& m = *impl_;
    m.Flush();
    if (m.renderer) SDL_RenderPresent(m.renderer);
}

void Painter::EndFrame() {
    Impl& m = *impl_;
    ++m.frame;
    m.DropScaledWhere([&](const auto& e) { return m.frame - e.second.drawnFrame > kScaledCopyFrames; });
    std::erase_if(m.scaledSeen, [&](const auto& e) { return e.second + 1 < m.frame; });
    for (auto it = m.textures.begin(); it != m.textures.end();) {
        TexEntry& e = it->second;
        bool any = false;
        for (size_t k = 0; k < e.mips.size(); ++k) {
            if (e.mips[k] && m.frame - e.drawnFrame[k] > kEvictAfterFrames) {
                m.DestroySource(e.mips[k]);
                e.mips[k] = nullptr;
            }
            any = any || e.mips[k];
        }
        if (!any) it = m.textures.erase(it);
        else ++it;
    }
}

void Painter::SetWaitForPictures(bool wait) { impl_->waitForPictures = wait; }

bool Painter::TakeMissedPictures() {
    bool missed = impl_->missedPictures;
    impl_->missedPictures = false;
    return missed;
}

}  // namespace platform
