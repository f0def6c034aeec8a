#include "platform/scene/draw/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <optional>

#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasWalk.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Renderer.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/RenderTexture.h"
#include "platform/services/render/Screen.h"

namespace platform {

namespace {

// Canvases that draw on their own: roots, and nested ones that override sorting.
std::vector<Canvas*> DrawnCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::all())
        if ((c->isRootCanvas() || c->overrideSorting) && c->shown()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->renderOrder() < b->renderOrder(); });
    return out;
}

// Each band of rows takes the colour of the sky in the direction through its middle.
void DrawSky(Painter& p, const Camera& cam, Rect pr) {
    constexpr float kBand = 2;
    for (float y = pr.y; y < pr.y + pr.height; y += kBand) {
        float h = std::min(kBand, pr.y + pr.height - y);
        Ray ray = cam.ScreenPointToRay({pr.x + pr.width * 0.5f, y + h * 0.5f, 0});
        float up = ray.direction.normalized().y;
        Color c = up >= 0 ? Color::Lerp(cam.horizonColor, cam.skyColor, std::sqrt(std::min(up, 1.0f)))
                          : Color::Lerp(cam.horizonColor, cam.groundColor, std::min(-up * 4, 1.0f));
        p.FillRect({pr.x, y, pr.width, h}, c);
    }
}

}  // namespace

std::vector<SceneRenderer::ShownText> SceneRenderer::ShownTexts() {
    std::vector<ShownText> out;
    for (Canvas* canvas : DrawnCanvases()) {
        Camera* cam = canvas->eventCamera();
        ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
        CanvasWalker walker(mapping);
        walker.Walk(canvas, [&](const WalkItem& item) {
            auto* text = dynamic_cast<const TextGraphic*>(item.graphic);
            if (!item.draw || item.alpha <= 0.02f || !text || text->color().a <= 0.02f) return;
            const Rect local = text->linesRect();
            if (local.width <= 0 || local.height <= 0) return;
            const Matrix4x4 m = text->transform()->localToWorldMatrix();
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (Vector2 c : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMax(), local.yMin()},
                              Vector2{local.xMin(), local.yMax()}, Vector2{local.xMax(), local.yMax()}}) {
                Vector2 s;
                if (!mapping.ToScreen(m.MultiplyPoint3x4({c.x, c.y, 0}), s)) return;
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
            std::optional<Rect> shown = Intersect(Rect::MinMaxRect(x0, y0, x1, y1), item.clip);
            const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
            std::optional<Rect> onScreen = Intersect(shown, screen);
            if (!onScreen || onScreen->width <= 0.5f || onScreen->height <= 0.5f) return;
            // A clip keeps its text within it; a text cut by the screen still shows where it is.
            out.push_back({text, item.clip ? *shown : Rect::MinMaxRect(x0, y0, x1, y1)});
        });
    }
    return out;
}

bool SceneRenderer::drawsOffscreen() const {
    return std::any_of(Camera::allCameras().begin(), Camera::allCameras().end(),
                       [](Camera* c) { return c->targetTexture != nullptr; });
}
void SceneRenderer::DrawCanvas(Painter& painter, Canvas* canvas, const Rect* cameraRect) {
    Camera* cam = canvas->eventCamera();
    ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
    UIDrawContext ctx(painter, mapping);
    CanvasWalker walker(mapping);
    std::optional<Rect> currentClip;
    bool clipSet = false;
    std::optional<Rect> base = cameraRect ? std::optional<Rect>(*cameraRect) : std::nullopt;
    walker.Walk(canvas, [&](const WalkItem& item) {
        if (!item.draw || item.alpha <= 0.0f) return;
        std::optional<Rect> clip = Intersect(base, item.clip);
        if (!clipSet || clip != currentClip) {
            painter.SetClip(clip);
            currentClip = clip;
            clipSet = true;
        }
        ctx.localToWorld = item.graphic->transform()->localToWorldMatrix();
        ctx.alpha = item.alpha;
        item.graphic->Draw(ctx);
    });
    painter.SetClip(std::nullopt);
}

void SceneRenderer::DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases) {
    Rect pr = cam->pixelRect();
    if (pr.width <= 0 || pr.height <= 0) return;
    p.SetClip(pr);
    if (cam->clearFlags == CameraClearFlags::SolidColor) p.FillRect(pr, cam->backgroundColor);
    if (cam->clearFlags == CameraClearFlags::Skybox) DrawSky(p, *cam, pr);
    WorldDrawContext ctx(p, *cam);
    auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    Vector3 camPos = cam->transform()->position(), fwd = cam->transform()->forward();
    struct Item {
        Renderer* r;
        float distance;
    };
    std::vector<Item> items;
    for (Renderer* r : Renderer::all()) {
        GameObject* g = r->gameObject();
        if (!(cam->cullingMask & (1 << (g->layer & 31)))) continue;
        Bounds b = r->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
        items.push_back({r, Vector3::Dot(b.center - camPos, fwd)});
    }
    // Back to front within the same sorting layer and order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.r->sortingLayer != b.r->sortingLayer) return a.r->sortingLayer < b.r->sortingLayer;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        return a.distance > b.distance;
    });
    p.SetClip(pr);
    for (const Item& it : items) it.r->Draw(ctx);
    for (Canvas* c : canvases) {
        RenderMode mode = c->rootCanvas()->renderMode;
        if (mode == RenderMode::ScreenSpaceOverlay) continue;
        if (c->eventCamera() != cam) continue;
        if (mode == RenderMode::WorldSpace && !(cam->cullingMask & (1 << (c->gameObject()->layer & 31)))) continue;
        DrawCanvas(p, c, &pr);
    }
    p.SetClip(std::nullopt);
}

void SceneRenderer::DrawFrame(Painter& p, bool waitForPictures) {
    for (Canvas* c : Canvas::all()) c->UpdateRootPlacement();

    std::vector<Camera*> cams(Camera::allCameras().begin(), Camera::allCameras().end());
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Canvas*> canvases = DrawnCanvases();

    // Cameras with a target texture first, so the screen shows this frame's picture of them.
    for (Camera* cam : cams) {
        if (!cam->targetTexture) continue;
        RenderTexture& target = *cam->targetTexture;
        Painter& tp = target.painter();
        tp.SetWaitForPictures(waitForPictures);
        tp.BeginFrame();
        tp.Clear(Color::clear());
        DrawCamera(tp, cam, canvases);
        tp.Flush();
        tp.ReadPixels(readBack_);
        if (readBack_.size() == static_cast<size_t>(target.width()) * static_cast<size_t>(target.height())) {
            std::copy(readBack_.begin(), readBack_.end(), target.mutableTopDownPixels());
            target.Apply();
        }
        tp.EndFrame();
    }
    for (Camera* cam : cams)
        if (!cam->targetTexture) DrawCamera(p, cam, canvases);
    for (Canvas* c : canvases)
        if (c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) DrawCanvas(p, c, nullptr);
}

namespace {

std::string Box(std::optional<Rect> r) {
    if (!r) return "-\t-\t-\t-";
    auto n = [](float v) { return std::to_string(std::lround(v)); };
    return n(r->xMin()) + "\t" + n(r->yMin()) + "\t" + n(r->xMax()) + "\t" + n(r->yMax());
}

std::optional<Rect> ScreenBoxOf(const Matrix4x4& toWorld, Rect local, const ScreenMapping& mapping) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 c : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMin(), local.yMax()},
                      Vector2{local.xMax(), local.yMin()}, Vector2{local.xMax(), local.yMax()}}) {
        Vector2 s;
        if (!mapping.ToScreen(toWorld.MultiplyPoint3x4({c.x, c.y, 0}), s)) return std::nullopt;
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

// One line per text drawn, in drawing order: path, colour (r g b a, 0-255, the
// alpha with its groups'), the laid-out text's screen box, its rectangle's box,
// the clip box (or -), whether lines were cut, whether what is drawn after it
// hides it (a quarter of it or more, by area and opacity), then the text. Screen
// pixels, y up.
std::string SceneRenderer::CaptureNotes() {
    struct Drawn {
        std::optional<Rect> box;
        float opacity = 0;
        std::string line;  // texts only
    };
    std::vector<Drawn> drawn;
    std::vector<Canvas*> canvases = DrawnCanvases();
    // The frame draws the cameras' canvases first, then the overlays.
    std::stable_partition(canvases.begin(), canvases.end(),
                          [](Canvas* c) { return c->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay; });
    for (Canvas* canvas : canvases) {
        Camera* cam = canvas->eventCamera();
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !cam) continue;
        ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
        // Every text drawn, far-scrolled list items too.
        CanvasWalker walker(mapping, true);
        walker.Walk(canvas, [&](const WalkItem& item) {
            if (!item.draw || item.alpha <= 0.0f) return;
            RectTransform* rt = item.graphic->rectTransform();
            if (!rt) return;
            Matrix4x4 m = item.graphic->transform()->localToWorldMatrix();
            auto* text = dynamic_cast<TextGraphic*>(item.graphic);
            if (!text) {
                drawn.push_back({Intersect(item.clip, ScreenBoxOf(m, rt->rect(), mapping)),
                                 item.graphic->color().a * Mathf::Clamp01(item.alpha), ""});
                return;
            }
            if (text->text().empty()) return;
            const TextLayoutResult& lay = text->layout();
            if (lay.glyphs.empty()) return;
            Rect r = rt->rect();
            float top = r.yMax() - (r.height - lay.height) * VerticalFraction(text->alignment);
            float x0 = 1e30f, x1 = -1e30f;
            for (const TextLine& l : lay.lines) {
                if (l.width <= 0) continue;
                x0 = std::min(x0, r.xMin() + l.offsetX);
                x1 = std::max(x1, r.xMin() + l.offsetX + l.width);
            }
            if (x1 < x0) return;
            auto inked = ScreenBoxOf(m, Rect::MinMaxRect(x0, top - lay.height, x1, top), mapping);
            auto rect = ScreenBoxOf(m, r, mapping);
            Color32 c = Color32::FromColor(text->color());
            std::string said = text->text();
            for (char& ch : said)
                if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
            std::string line = text->gameObject()->GetPath() + "\t" + std::to_string(c.r) + "\t" +
                               std::to_string(c.g) + "\t" + std::to_string(c.b) + "\t" +
                               std::to_string(std::lround(c.a * Mathf::Clamp01(item.alpha))) + "\t" + Box(inked) +
                               "\t" + Box(rect) + "\t" + Box(item.clip) + "\t" + (lay.truncated ? "1" : "0");
            drawn.push_back({Intersect(item.clip, inked), 0, line + "\t" + said});
        });
    }
    std::string out;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].line.empty()) continue;
        const std::optional<Rect>& box = drawn[i].box;
        float clear = 1;
        for (size_t j = i + 1; j < drawn.size() && box; ++j) {
            const std::optional<Rect>& over = drawn[j].box;
            if (!drawn[j].line.empty() || !over) continue;
            float w = std::min(over->xMax(), box->xMax()) - std::max(over->xMin(), box->xMin());
            float h = std::min(over->yMax(), box->yMax()) - std::max(over->yMin(), box->yMin());
            float area = box->width * box->height;
            if (w > 0 && h > 0 && area > 0) clear *= 1 - Mathf::Clamp01(drawn[j].opacity) * std::min(1.0f, w * h / area);
        }
        std::string line = drawn[i].line;
        size_t tab = line.rfind('\t');
        line.insert(tab, clear < 0.75f ? "\t1" : "\t0");
        out += line + "\n";
    }
    return out;
}

}  // namespace platform
