#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"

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
    // One line per text drawn (FormatTextNotes).
    std::string CaptureNotes() override;

    // A text drawn in a frame, in drawing order, for layout and contrast checks.
    // Boxes are screen pixels, y up; a box that does not reach the screen is empty.
    struct TextNote {
        std::string path;        // the text's object
        Color32 colour;          // its alpha times its groups'
        std::optional<Rect> inked;   // what its laid-out lines take
        std::optional<Rect> rect;    // its own rectangle
        std::optional<Rect> clip;    // the clip it is drawn in, if any
        std::optional<Rect> parent;  // its parent's rectangle, if the parent is a UI element
        bool cut = false;        // lines dropped for want of room
        bool covered = false;    // what is drawn after it hides a quarter of it or more
        std::string text;        // tabs and line breaks as spaces
        // The part of the inked box that can show: within the clip.
        std::optional<Rect> shown() const;
    };
    // Every text the next frame would draw, with something to show.
    static std::vector<TextNote> TextNotes();
    // One tab-separated line per note, and back (a screenshot's NAME.texts.tsv).
    static std::string FormatTextNotes(const std::vector<TextNote>& notes);
    static std::vector<TextNote> ParseTextNotes(std::string_view tsv);

private:
    void DrawCanvas(Painter& p, Canvas* canvas, const Rect* cameraRect);
    void DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases);

    std::vector<Color32> readBack_;
};

}  // namespace platform
