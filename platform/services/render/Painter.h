#pragma once

// Internal: the drawing surface behind the render system. One implementation
// on SDL's 2D renderer draws into a window or, for headless runs, into an
// offscreen software surface. Coordinates are screen pixels from the
// bottom-left corner, y up; the painter flips them for SDL.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Geometry.h"
#include "platform/services/render/Texture.h"

namespace platform {

class Font;

struct ScreenVertex {
    float x = 0, y = 0;  // pixels, origin bottom-left
    float u = 0, v = 0;  // texture coordinates, v up
    Color32 color;
};

// A glyph bitmap in the atlas, at one pixel size.
struct GlyphImage {
    int page = -1;           // -1: nothing to draw (space, missing)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v up
    int width = 0, height = 0;  // bitmap size in pixels
    int offsetX = 0;            // left edge relative to the pen
    int ascent = 0;             // top edge above the baseline
};

class Painter {
public:
    // An offscreen software surface; never fails for sane sizes.
    static std::unique_ptr<Painter> CreateOffscreen(int width, int height);
    // A resizable window; none (with the reason) when there is no display.
    // Full screen: borderless over the whole of the first display.
    static std::unique_ptr<Painter> CreateWindow(const std::string& title, int width, int height, std::string* error,
                                                 bool fullscreen = false);
    ~Painter();

    bool hasWindow() const;
    int width() const;
    int height() const;
    // Follows the window's drawable size; returns true when it changed.
    bool SyncSize();
    void Resize(int width, int height);

    // Between these two nothing is drawn: every call only adds to a signature of
    // the frame (sizes, clips, colours, textures and their versions, vertices),
    // so a frame like the last one drawn can be told apart without drawing it.
    void BeginSignature();
    uint64_t EndSignature();
    // Draws what the last signing was given, without walking the scene again;
    // false (nothing drawn) when there is no such record.
    bool DrawSigned();

    void BeginFrame();
    void SetClip(std::optional<Rect> screenRect);
    void FillRect(Rect screenRect, Color c);
    void Clear(Color c);
    // Triangles with a texture (none = untextured). mipLevel picks a
    // pre-shrunk copy for textures drawn much smaller than their size.
    void DrawTriangles(const Texture2D* texture, int mipLevel, const ScreenVertex* vertices, int vertexCount,
                       const int* indices, int indexCount);
    // The same with an atlas page of glyphs.
    void DrawGlyphTriangles(int page, const ScreenVertex* vertices, int vertexCount, const int* indices,
                            int indexCount);
    const GlyphImage& Glyph(const Font& font, int px, bool bold, bool italic, char32_t ch);
    void Flush();
    // The drawn pixels, rows top-down.
    void ReadPixels(std::vector<Color32>& out);
    void Present();

    // Once a frame, drawn or found unchanged: frees uploads that were not drawn
    // (nor signed) for a while.
    void EndFrame();

    // Pictures still being made are waited for when drawing (headless runs, so
    // they draw the same each time); otherwise, as in a window, they draw at a
    // level already here or as a placeholder meanwhile. Never waited for while
    // signing: that only sets them going, and says so here.
    void SetWaitForPictures(bool wait);
    bool TakeMissedPictures();

private:
    Painter();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
