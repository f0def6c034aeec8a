#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/Geometry.h"
#include "platform/render/Texture.h"

namespace platform {

class Painter;
class Canvas;
class Camera;

// Draws every frame (in Render): the world through each enabled camera in
// depth order, then the canvases that belong to it; then the overlay canvases
// in sorting order. The same drawing goes into a window or into an offscreen
// surface for headless runs. Screen captures asked for before a frame is drawn
// are read from that frame and written after it (in PostRender).
class RenderSystem : public Subsystem {
public:
    // An offscreen surface; works without any display.
    static std::unique_ptr<RenderSystem> CreateHeadless(int width = 540, int height = 960);
    // A resizable window; none (with the reason) when there is no display.
    static std::unique_ptr<RenderSystem> CreateWindowed(const std::string& title, int width, int height,
                                                        std::string* error, bool fullscreen = false);
    ~RenderSystem() override;

    void Render() override;
    void PostRender() override;

    bool hasWindow() const;
    // Draws the scene as it is now, without showing it, and returns the pixels.
    std::shared_ptr<Texture2D> DrawToTexture();
    // Captures the next drawn frame to a PNG file (written atomically).
    void RequestCapture(std::string path);
    int pendingCaptures() const { return static_cast<int>(pending_.size() + ready_.size()); }
    // Follows the window after the platform reports a new size.
    void SyncWindowSize();
    // The next frame is drawn even if it looks like the last one (the window
    // was uncovered, or its pixels were lost).
    void Invalidate() { invalid_ = true; }
    // Whether the last Render drew, or found the frame unchanged and left the
    // surface as it was; and how many frames were drawn so far.
    bool lastFrameDrawn() const { return lastFrameDrawn_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

    // Whether frames wait for the pictures they draw: by default headless runs
    // do (so runs repeat) and a window does not (a placeholder meanwhile).
    void SetPicturesWait(bool wait) { picturesWait_ = wait; }

    // The render system of the running runtime, if it has one.
    static RenderSystem* current();

private:
    explicit RenderSystem(std::unique_ptr<Painter> painter);
    void DrawFrame();
    void DrawCanvas(Canvas* canvas, const Rect* cameraRect) { DrawCanvas(*painter_, canvas, cameraRect); }
    void DrawCanvas(Painter& p, Canvas* canvas, const Rect* cameraRect);
    void DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases);

    struct Capture {
        std::string path;
        std::vector<Color32> pixels;
        int width = 0, height = 0;
    };
    std::unique_ptr<Painter> painter_;
    std::vector<std::string> pending_;
    std::vector<Capture> ready_;
    std::vector<Color32> readBack_;
    uint64_t lastSignature_ = 0;
    bool drawnOnce_ = false;
    bool invalid_ = false;
    bool lastFrameDrawn_ = false;
    uint64_t framesDrawn_ = 0;
    std::optional<bool> picturesWait_;
};

}  // namespace platform
