#include "platform/scene/draw/SceneRenderer.h"

#include <algorithm>
#include <optional>

#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasWalk.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Renderer.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/RenderTexture.h"

namespace platform {

namespace {

// A canvas is hidden when it or a canvas above it is disabled.
bool CanvasShown(const Canvas* c) {
    if (!c->isActiveAndEnabled()) return false;
    for (GameObject* p = c->gameObject()->parent(); p; p = p->parent())
        if (auto* up = p->GetComponent<Canvas>())
            if (!up->enabled()) return false;
    return true;
}

// Canvases that draw on their own: roots, and nested ones that override sorting.
std::vector<Canvas*> DrawnCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::all())
        if ((c->isRootCanvas() || c->overrideSorting) && CanvasShown(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->renderOrder() < b->renderOrder(); });
    return out;
}

}  // namespace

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

}  // namespace platform
