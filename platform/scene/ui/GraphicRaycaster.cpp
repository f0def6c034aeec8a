/*
 * Finds which graphics of one canvas lie under a screen point, and keeps the list of enabled
 * raycasters that all() exposes. Raycast walks the canvas, filters each graphic, sorts its own
 * hits and appends them to the caller's results, leaving the order between canvases to the caller.
 */
#include "platform/scene/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/core/LiveList.h"
#include "platform/scene/ui/CanvasWalk.h"
#include "platform/scene/world/Camera.h"

namespace platform {

namespace {
LiveList<GraphicRaycaster>& Live() {
    static LiveList<GraphicRaycaster> list;
    return list;
}
}  // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::all() { return Live().items(); }
void GraphicRaycaster::OnEnable() { Live().Add(this); }
void GraphicRaycaster::OnDisable() { Live().Remove(this); }

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(Vector2 screen, std::vector<RaycastResult>& results) const {
    Canvas* c = canvas();
    // A canvas below a disabled canvas component is hidden with it.
    if (!c || !c->shown() || !isActiveAndEnabled()) return;
    Camera* cam = c->eventCamera();
    // An overlay canvas works without a camera, using the default mapping; in the other modes
    // there is nothing to map the point with.
    if (c->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !cam) return;
    ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
    if (cam && !cam->pixelRect().Contains(screen)) return;
    std::vector<RaycastResult> hits;
    CanvasWalker walker(mapping);
    walker.Walk(c, [&](const WalkItem& item) {
        Graphic* g = item.graphic;
        if (!g->raycastTarget || !item.raycastAllowed) return;
        if (item.clip && !item.clip->Contains(screen)) return;
        if (!g->IsRaycastLocationValid(screen, cam)) return;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module.Reset(const_cast<GraphicRaycaster*>(this));
        r.sortingOrder = c->renderOrder();
        r.depth = item.index;
        r.screenPosition = screen;
        hits.push_back(r);
    });
    // Higher depth is in front, so it comes first. Sorting the local list leaves hits already in
    // results where they are.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    results.insert(results.end(), hits.begin(), hits.end());
}

}  // namespace platform
