#include "platform/services/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/Screen.h"
#include "platform/services/render/SdlSupport.h"

namespace platform {

RenderSystem::RenderSystem(std::unique_ptr<Painter> painter, std::unique_ptr<FrameSource> frames)
    : painter_(std::move(painter)), frames_(std::move(frames)) {
    Screen::ReportSize(painter_->width(), painter_->height());
    Screen::SetResizeHandler([this](int w, int h) {
        painter_->Resize(w, h);
        Screen::ReportSize(painter_->width(), painter_->height());
    });
}

RenderSystem::~RenderSystem() { Screen::SetResizeHandler(nullptr); }

std::unique_ptr<RenderSystem> RenderSystem::CreateHeadless(std::unique_ptr<FrameSource> frames, int width, int height) {
    auto p = Painter::CreateOffscreen(width, height);
    if (!p) return nullptr;
    return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(p), std::move(frames)));
}

std::unique_ptr<RenderSystem> RenderSystem::CreateWindowed(std::unique_ptr<FrameSource> frames, const std::string& title,
                                                           int width, int height, std::string* error, bool fullscreen) {
    auto p = Painter::CreateWindow(title, width, height, error, fullscreen);
    if (!p) return nullptr;
    return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(p), std::move(frames)));
}

RenderSystem* RenderSystem::current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->GetSubsystem<RenderSystem>() : nullptr;
}

bool RenderSystem::hasWindow() const { return painter_->hasWindow(); }

void RenderSystem::SyncWindowSize() {
    if (painter_->SyncSize()) Screen::ReportSize(painter_->width(), painter_->height());
}

void RenderSystem::DrawFrame() {
    Painter& p = *painter_;
    SyncWindowSize();
    p.BeginFrame();
    p.Clear(Color::black());
    if (frames_) frames_->DrawFrame(p, picturesWait_.value_or(!painter_->hasWindow()));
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
    bool offscreenCameras = frames_ && frames_->drawsOffscreen();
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
        if (frames_) c.texts = frames_->CaptureNotes();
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
        if (c.texts.empty()) continue;
        std::string notes = (c.path.size() > 4 ? c.path.substr(0, c.path.size() - 4) : c.path) + ".texts.tsv";
        if (!Files::WriteAllText(notes, c.texts)) Debug::LogError("screen capture: cannot write " + notes);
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
