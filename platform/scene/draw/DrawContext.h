#pragma once

// Internal: what UI graphics and world renderers draw through. They hand over
// triangles in their own space; the context maps them to the screen (through a
// camera where there is one), clips them and passes them to the painter.

#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/TextLayout.h"
#include "platform/scene/ui/Graphic.h"

namespace platform {

class Camera;
class Font;

// Maps world points to screen pixels: directly (overlay canvases, whose world
// units are screen pixels) or through a camera.
class ScreenMapping {
public:
    ScreenMapping() = default;  // overlay
    explicit ScreenMapping(const Camera& camera);
    bool overlay() const { return overlay_; }
    // Clip-space position (x, y, z, w) of a world point.
    Vector4 ToClip(Vector3 world) const;
    Vector2 ClipToScreen(Vector4 clip) const;
    // Screen position; false when behind the camera.
    bool ToScreen(Vector3 world, Vector2& screen) const;
    float nearW() const { return nearW_; }

private:
    bool overlay_ = true;
    Matrix4x4 viewProjection_;
    Rect pixelRect_;
    float nearW_ = 0;
};

struct WorldVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
};

// Projects, near-clips and submits triangles.
class TriangleSink {
public:
    TriangleSink(Painter& painter, const ScreenMapping& mapping) : painter_(painter), mapping_(mapping) {}
    void Submit(const Texture2D* texture, int mip, const WorldVertex* v, int n, const int* idx, int m);
    void SubmitGlyphs(int page, const WorldVertex* v, int n, const int* idx, int m);
    Painter& painter() { return painter_; }
    const ScreenMapping& mapping() const { return mapping_; }

private:
    template <class Emit> void Project(const WorldVertex* v, int n, const int* idx, int m, Emit&& emit);
    Painter& painter_;
    const ScreenMapping& mapping_;
    std::vector<ScreenVertex> out_;
    std::vector<int> outIdx_;
};

// Mip level for drawing `texels` texture pixels over `pixels` screen pixels.
int MipLevelFor(float texels, float pixels);

class UIDrawContext {
public:
    UIDrawContext(Painter& painter, const ScreenMapping& mapping) : sink_(painter, mapping) {}

    // Set for each graphic before it draws.
    Matrix4x4 localToWorld;
    float alpha = 1.0f;

    void SubmitMesh(const UIMesh& mesh, const Texture2D* texture);
    // Glyphs of a laid-out text; origin is the local position of the layout's
    // top-left corner.
    void SubmitText(const Font& font, const TextLayoutResult& layout, Vector2 origin, Color baseColor);
    // Screen pixels per local unit, near the local point.
    float PixelScale(Vector2 local) const;
    TriangleSink& sink() { return sink_; }

private:
    TriangleSink sink_;
    std::vector<WorldVertex> verts_;
    std::vector<int> idx_;
};

class WorldDrawContext {
public:
    WorldDrawContext(Painter& painter, const Camera& camera);
    const Camera& camera() const { return camera_; }
    const ScreenMapping& mapping() const { return mapping_; }

    // A textured quad (corners bottom-left, top-left, top-right, bottom-right,
    // uv over uvRect), split into a grid as its perspective needs.
    void SubmitQuad(const Vector3 corners[4], Rect uvRect, Color32 color, const Texture2D* texture);
    void SubmitTriangles(const Texture2D* texture, const WorldVertex* v, int n, const int* idx, int m);
    // Triangles already in screen pixels.
    void SubmitScreenTriangles(const ScreenVertex* v, int n, const int* idx, int m);

private:
    const Camera& camera_;
    ScreenMapping mapping_;
    TriangleSink sink_;
};

}  // namespace platform
