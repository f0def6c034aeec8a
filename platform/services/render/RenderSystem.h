#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Geometry.h"
#include "platform/services/render/Texture.h"

namespace platform {

class Painter;

// What a frame shows, drawn into the painter the render system hands over. The
// scene layer's is platform/scene/draw/SceneRenderer.h; the host wires it in.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual void DrawFrame(Painter& screen, bool waitForPictures) = 0;
    // Whether the frame also draws into textures: such frames are drawn every
    // time, never taken as unchanged.
    virtual bool drawsOffscreen() const = 0;
    // What a capture writes beside its picture (NAME.texts.tsv), if anything:
    // lets tests check what a screenshot shows without reading it by eye.
    virtual std::string CaptureNotes() { return ""; }
};

// Draws every frame (in Render) from its frame source, into a window or into
// an offscreen surface for headless runs; a frame that signs like the last one
// is not drawn again. Screen captures asked for before a frame is drawn are
// read from that frame and written after it (in PostRender).
class RenderSystem : public Subsystem {
public:
    // An offscreen surface; works without any display.
    static std::unique_ptr<RenderSystem> CreateHeadless(std::unique_ptr<FrameSource> frames, int width = 540,
                                                        int height = 960);
    // A resizable window; none (with the reason) when there is no display.
    static std::unique_ptr<RenderSystem> CreateWindowed(std::unique_ptr<FrameSource> frames, const std::string& title,
                                                        int width, int height, std::string* error,
                                                        bool fullscreen = false);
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
    RenderSystem(std::unique_ptr<Painter> painter, std::unique_ptr<FrameSource> frames);
    void DrawFrame();

    struct Capture {
        std::string path;
        std::string texts;
        std::vector<Color32> pixels;
        int width = 0, height = 0;
    };
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<FrameSource> frames_;
    std::vector<std::string> pending_;
    std::vector<Capture> ready_;
    uint64_t lastSignature_ = 0;
    bool drawnOnce_ = false;
    bool invalid_ = false;
    bool lastFrameDrawn_ = false;
    uint64_t framesDrawn_ = 0;
    std::optional<bool> picturesWait_;
};

}  // namespace platform
