/*
 * Works out how canvases nest, scale and sit on the screen, and lists the enabled ones. Scale,
 * draw order and event camera are settled by the root, found by climbing parentCanvas, whose
 * result is cached per tree version. UpdateRootPlacement turns the root's mode and scale into its
 * rectangle's size, position and scale; nested canvases are left as they are. Awake supplies the
 * RectTransform that the placement in OnEnable needs.
 */
#include "platform/scene/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/LiveList.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/world/Camera.h"

namespace platform {

namespace {
LiveList<Canvas>& Live() {
    static LiveList<Canvas> list;
    return list;
}
}  // namespace

// Nested canvases are in the list too, whether or not they override sorting, so a caller that
// wants only roots must filter.
const std::vector<Canvas*>& Canvas::all() { return Live().items(); }

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Wider than the reference (a landscape monitor): the whole height fits. A
    // screen taller than it (a phone) scales as ScaleWithScreenSize does.
    if (uiScaleMode == ScaleMode::Expand && w * referenceResolution.y >= h * referenceResolution.x)
        return std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel out. With reference 1080x1920, match
    // 0.5 and a 2160x1920 screen, lw is 1 and lh is 0, so the scale is 2^0.5, about 1.41.
    float lw = std::log2(w / referenceResolution.x);
    float lh = std::log2(h / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * m);
}

Canvas* Canvas::parentCanvas() const {
    uint64_t version = GameObject::treeVersion();
    // The cached raw pointer is used only while the tree version stands still. The search starts
    // at the parent object, so a canvas never finds itself.
    if (parentVersion_ != version) {
        GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
        parentCanvas_ = p ? p->GetComponentInParent<Canvas>(true) : nullptr;
        parentVersion_ = version;
    }
    return parentCanvas_;
}

bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* up = c->parentCanvas()) c = up;
    return const_cast<Canvas*>(c);
}

bool Canvas::shown() const {
    if (!isActiveAndEnabled()) return false;
    // A disabled canvas component leaves the objects below it active, so the canvases above have
    // to be checked one by one.
    for (const Canvas* up = parentCanvas(); up; up = up->parentCanvas())
        if (!up->enabled()) return false;
    return true;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

int Canvas::renderOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    return rootCanvas()->sortingOrder;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* c = root->worldCamera.get()) return c;
    // A camera canvas without a camera gets none here, matching UpdateRootPlacement, which lays it
    // out in screen pixels like an overlay.
    return root->renderMode == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

void Canvas::UpdateRootPlacement() {
    if (!isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float s = scaleFactor();
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (renderMode == RenderMode::WorldSpace) return;
    // In canvas units, so that size times scale covers the screen: 2160x3840 at scale 2 gives
    // 1080x1920.
    Vector2 size{w / s, h / s};
    Camera* cam = worldCamera.get();
    if (renderMode == RenderMode::ScreenSpaceCamera && cam) {
        // A plane facing the camera that exactly fills its view.
        Transform* ct = cam->transform();
        float visibleHeight = cam->orthographic
                                  ? 2.0f * cam->orthographicSize
                                  : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        // World units per canvas unit: an orthographicSize of 5 shows 10 units, so a canvas 1920
        // high is scaled by 10/1920.
        float unit = visibleHeight / size.y;
        Vector3 pos = ct->position() + ct->forward() * planeDistance;
        if (rt->anchorMin() != Vector2::zero() || rt->anchorMax() != Vector2::zero()) rt->SetAnchors({}, {});
        if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot({0.5f, 0.5f});
        if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
        rt->SetPosition(pos);
        rt->SetRotation(ct->rotation());
        rt->SetLocalScale({unit, unit, unit});
        return;
    }
    // Overlay (or a camera canvas without a camera): world units are screen pixels.
    if (rt->anchorMin() != Vector2::zero() || rt->anchorMax() != Vector2::zero()) rt->SetAnchors({}, {});
    if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    Vector3 centre{w * 0.5f, h * 0.5f, 0};
    if (rt->localPosition() != centre) rt->SetLocalPosition(centre);
    if (rt->localRotation() != Quaternion::identity()) rt->SetLocalRotation(Quaternion::identity());
    if (rt->localScale() != Vector3(s, s, s)) rt->SetLocalScale({s, s, s});
}

void Canvas::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    Live().Add(this);
    UpdateRootPlacement();
}

void Canvas::OnDisable() { Live().Remove(this); }
// Repeats the removal so that the list keeps no pointer to a destroyed canvas.
void Canvas::OnDestroy() { Live().Remove(this); }

}  // namespace platform
