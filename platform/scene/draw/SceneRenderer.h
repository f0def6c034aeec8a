#pragma once

#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/services/render/RenderSystem.h"

namespace platform {

class Canvas;
class Camera;
class Painter;
class TextGraphic;

// What the render system's frames show: the world through each enabled camera
// in depth order, then the canvases that belong to it; then the overlay
// canvases in sorting order. Cameras with a target texture are drawn into it
// first, so the screen shows this frame's picture of them.
class SceneRenderer final : public FrameSource {
public:
    void DrawFrame(Painter& screen, bool waitForPictures) override;
    bool drawsOffscreen() const override;
    // One line per text drawn (see the .cpp for its columns).
    std::string CaptureNotes() override;

    // Every text the next frame would show (visible, not faded out, not clipped
    // away, on the screen at least in part) with the screen box its lines take,
    // y up, for layout checks.
    struct ShownText {
        const TextGraphic* text = nullptr;
        Rect screen;
    };
    static std::vector<ShownText> ShownTexts();

private:
    void DrawCanvas(Painter& p, Canvas* canvas, const Rect* cameraRect);
    void DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases);

    std::vector<Color32> readBack_;
};

}  // namespace platform
