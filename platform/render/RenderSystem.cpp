#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/world/Camera.h"
#include "platform/world/Renderer.h"

namespace platform {

RenderSystem::RenderSystem(std::unique_ptr<Painter> painter) : painter_(std::move(painter)) {
    Screen::ReportSize(painter_->width(), painter_->height());
    Screen::SetResizeHandler([this](int w, int h) {
        painter_->Resize(w, h);
        Screen::ReportSize(painter_->width(), painter_->height());
    });
}

RenderSystem::~RenderSystem() { Screen::SetResizeHandler(nullptr); }

std::unique_ptr<RenderSystem> RenderSystem::CreateHeadless(int width, int height) {
    auto p = Painter::CreateOffscreen(width, height);
    if (!p) return nullptr;
    return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(p)));
}

std::unique_ptr<RenderSystem> RenderSystem::CreateWindowed(const std::string& title, int width, int height,
                                                           std::string* error, bool fullscreen) {
    auto p = Painter::CreateWindow(title, width, height, error, fullscreen);
    if (!p) return nullptr;
    return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(p)));
}

RenderSystem* RenderSystem::current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->GetSubsystem<RenderSystem>() : nullptr;
}

bool RenderSystem::hasWindow() const { return painter_->hasWindow(); }

void RenderSystem::SyncWindowSize() {
    if (painter_->SyncSize()) Screen::ReportSize(painter_->width(), painter_->height());
}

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

void RenderSystem::DrawCanvas(Painter& painter, Canvas* canvas, const Rect* cameraRect) {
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

void RenderSystem::DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases) {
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

void RenderSystem::DrawFrame() {
    Painter& p = *painter_;
    SyncWindowSize();
    p.BeginFrame();
    p.Clear(Color::black());
    for (Canvas* c : Canvas::all()) c->UpdateRootPlacement();

    std::vector<Camera*> cams(Camera::allCameras().begin(), Camera::allCameras().end());
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Canvas*> canvases = DrawnCanvases();

    // Cameras with a target texture first, so the screen shows this frame's picture of them.
    for (Camera* cam : cams) {
        if (!cam->targetTexture) continue;
        RenderTexture& target = *cam->targetTexture;
        Painter& tp = target.painter();
        tp.SetWaitForPictures(picturesWait_.value_or(!painter_->hasWindow()));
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
        if (c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) DrawCanvas(c, nullptr);
    p.Flush();
}

void RenderSystem::Render() {
    // A frame like the last one drawn is not drawn again: the surface (or the
    // window) still shows it. A capture or an uncovered window draws anyway.
    // Pictures are made at the sizes drawn when a frame first needs them.
    // Headless runs draw the same every time: they wait for them. A window
    // draws placeholders meanwhile.
    Texture2D::ReleaseUnreadPixels();
    const bool wait = picturesWait_.value_or(!painter_->hasWindow());
    painter_->SetWaitForPictures(wait);
    // Cameras drawing into textures are drawn for real every frame, so such a
    // frame is never taken as unchanged.
    SyncWindowSize();
    bool offscreenCameras = std::any_of(Camera::allCameras().begin(), Camera::allCameras().end(),
                                        [](Camera* c) { return c->targetTexture != nullptr; });
    uint64_t signature = 0;
    if (!offscreenCameras) {
        // Signing sets going every picture the frame lacks, all at once; a run
        // that waits takes them in and signs what it will draw.
        for (int pass = 0; pass < 3; ++pass) {
            painter_->BeginSignature();
            DrawFrame();
            signature = painter_->EndSignature();
            if (!painter_->TakeMissedPictures() || !wait) break;
            Texture2D::CompleteAllDecodes();
        }
    }
    lastFrameDrawn_ = offscreenCameras || !drawnOnce_ || signature != lastSignature_ || invalid_ || !pending_.empty();
    if (!lastFrameDrawn_) {
        painter_->EndFrame();
        return;
    }
    drawnOnce_ = true;
    invalid_ = false;
    lastSignature_ = signature;
    ++framesDrawn_;
    // The frame just signed is drawn from its record; the scene is walked again
    // only when there is none.
    if (offscreenCameras || !painter_->DrawSigned()) DrawFrame();
    if (!pending_.empty()) {
        Capture c;
        c.width = painter_->width();
        c.height = painter_->height();
        painter_->ReadPixels(c.pixels);
        for (auto& path : pending_) {
            Capture each = c;
            each.path = std::move(path);
            ready_.push_back(std::move(each));
        }
        pending_.clear();
    }
    painter_->Present();
    painter_->EndFrame();
}

void RenderSystem::PostRender() {
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& c : ready) {
        std::vector<uint8_t> png = sdl::EncodePNG(c.pixels.data(), c.width, c.height);
        std::string error;
        if (png.empty()) {
            Debug::LogError("screen capture: cannot encode " + c.path);
            continue;
        }
        std::string dir = Path::GetDirectoryName(c.path);
        if (!dir.empty()) Files::CreateDirectories(dir);
        if (!Files::WriteAllBytes(c.path, png.data(), png.size(), &error))
            Debug::LogError("screen capture: cannot write " + c.path + ": " + error);
    }
}

void RenderSystem::RequestCapture(std::string path) { pending_.push_back(std::move(path)); }

std::shared_ptr<Texture2D> RenderSystem::DrawToTexture() {
    DrawFrame();
    // What is on the surface now may differ from the last frame shown.
    invalid_ = true;
    std::vector<Color32> pixels;
    painter_->ReadPixels(pixels);
    auto t = Texture2D::Create(painter_->width(), painter_->height(), "Screen");
    std::copy(pixels.begin(), pixels.end(), t->mutableTopDownPixels());
    t->Apply();
    return t;
}

}  // namespace platform
