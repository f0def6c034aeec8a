#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"

namespace platform {

class Camera;
class RectTransform;

enum class RenderMode {
    ScreenSpaceOverlay = 0,  // drawn over everything; world units are screen pixels
    ScreenSpaceCamera = 1,   // a plane at planeDistance in front of worldCamera, filling its view
    WorldSpace = 2,          // placed in the world by its own transform, drawn by worldCamera (else the main camera)
};

enum class ScaleMode {
    ConstantPixelSize = 0,  // scaleFactor as set
    ScaleWithScreenSize = 1,  // from referenceResolution and matchWidthOrHeight
    // On a screen wider than the reference the whole reference rectangle fits
    // (the smaller of the width and height ratios), so a portrait layout on a
    // landscape screen keeps its full height and gains width instead of losing
    // height; on a taller screen it scales as ScaleWithScreenSize.
    Expand = 2,
};

// The root of a tree of UI elements: scales them from the reference resolution
// to the screen and decides when they are drawn. A disabled canvas draws
// nothing and receives no pointer events. Canvases are drawn in sortingOrder
// (higher on top); a nested canvas is part of its root unless it overrides
// sorting.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    bool overrideSorting = false;

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    // 0 matches the width, 1 the height, between blends them (in log space).
    float matchWidthOrHeight = 0.5f;
    // Used as is in ConstantPixelSize mode.
    float constantScaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    // Screen pixels per reference pixel (of the root canvas).
    float scaleFactor() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The nearest canvas above this one, if any.
    Canvas* parentCanvas() const;
    // Enabled, active, and no canvas above it disabled.
    bool shown() const;
    RectTransform* rectTransform() const;
    // Effective draw order (the root's unless this one overrides sorting).
    int renderOrder() const;
    // The camera that maps this canvas to the screen; none for overlays.
    Camera* eventCamera() const;

    // Places and sizes the root canvas for the current screen (done every
    // frame before drawing and when the canvas wakes).
    void UpdateRootPlacement();

    // Enabled root canvases and override-sorting nested ones, unsorted.
    static const std::vector<Canvas*>& all();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Found again only when the object tree changed: every frame asks each
    // canvas for its root, and thousands of canvases walking their parents'
    // components was a large part of a frame.
    mutable Canvas* parentCanvas_ = nullptr;
    mutable uint64_t parentVersion_ = UINT64_MAX;
};

}  // namespace platform
