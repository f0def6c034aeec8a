#pragma once

// Internal: the graphics of a canvas in drawing order (back to front), with
// the alpha, clip and ray-cast state their parents give them. Drawing and
// pointer ray casts both walk canvases this way, so they always agree.

#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Graphic.h"
#include "platform/scene/ui/Mask.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"

namespace platform {

struct WalkItem {
    Graphic* graphic = nullptr;
    float alpha = 1.0f;
    std::optional<Rect> clip;  // screen pixels
    bool raycastAllowed = true;
    bool draw = true;
    int index = 0;
};

// Screen-space box around a rectangle's world corners.
inline std::optional<Rect> ScreenBox(const RectTransform* rt, const ScreenMapping& mapping) {
    auto corners = rt->GetWorldCorners();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& c : corners) {
        Vector2 s;
        if (!mapping.ToScreen(c, s)) return std::nullopt;
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

inline std::optional<Rect> Intersect(std::optional<Rect> a, std::optional<Rect> b) {
    if (!a) return b;
    if (!b) return a;
    float x0 = std::max(a->xMin(), b->xMin()), y0 = std::max(a->yMin(), b->yMin());
    float x1 = std::min(a->xMax(), b->xMax()), y1 = std::min(a->yMax(), b->yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

class CanvasWalker {
public:
    // scrolledOut: whether to walk the items of a scrolled list that lie more
    // than a view away from its view (drawing and hits skip them; a long list
    // would otherwise cost every frame for what cannot be seen).
    explicit CanvasWalker(const ScreenMapping& mapping, bool scrolledOut = false)
        : mapping_(mapping), scrolledOut_(scrolledOut) {}

    template <class F> void Walk(Canvas* root, F&& visit) {
        index_ = 0;
        lists_.clear();
        if (!scrolledOut_)
            for (ScrollRect* s : ScrollRect::all()) {
                RectTransform* content = s->content.get();
                RectTransform* view = s->viewRect();
                if (!content || !view || !s->isActiveAndEnabled()) continue;
                std::optional<Rect> box = ScreenBox(view, mapping_);
                if (!box) continue;
                // A view's size of margin each way: an item a little outside
                // its own rectangle still shows.
                lists_.push_back({content->gameObject(), Rect(box->x - box->width, box->y - box->height,
                                                              box->width * 3, box->height * 3)});
            }
        Visit(root->gameObject(), 1.0f, std::nullopt, true, true, visit);
    }

private:
    template <class F>
    void Visit(GameObject* g, float alpha, std::optional<Rect> clip, bool rays, bool isRoot, F& visit) {
        if (!g || g->IsDestroyed() || !g->activeInHierarchy()) return;
        if (!isRoot)
            if (auto* c = g->GetComponent<Canvas>()) {
                // A disabled canvas hides its part; an overriding one is drawn on its own.
                if (!c->enabled() || c->overrideSorting) return;
            }
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            alpha = cg->ignoreParentGroups ? cg->alpha() : alpha * cg->alpha();
            rays = cg->ignoreParentGroups ? cg->blocksRaycasts : rays && cg->blocksRaycasts;
        }
        Mask* mask = nullptr;
        for (auto* m : g->GetComponents<Mask>())
            if (m->enabled()) mask = m;
        for (auto* graphic : g->GetComponents<Graphic>()) {
            if (!graphic->enabled()) continue;
            WalkItem item;
            item.graphic = graphic;
            item.alpha = alpha;
            item.clip = clip;
            item.raycastAllowed = rays;
            item.draw = !(mask && !mask->showMaskGraphic);
            item.index = index_++;
            visit(item);
        }
        if (mask)
            if (auto* rt = mask->rectTransform()) {
                auto box = ScreenBox(rt, mapping_);
                clip = Intersect(clip, box ? box : std::optional<Rect>(Rect()));
            }
        const Rect* near = nullptr;
        for (const ScrolledList& l : lists_)
            if (l.content == g) near = &l.near;
        // Children may be added while visiting; walk a snapshot.
        auto kids = g->children();
        for (auto& child : kids) {
            if (near)
                if (auto* rt = dynamic_cast<const RectTransform*>(child->transform()))
                    if (std::optional<Rect> box = ScreenBox(rt, mapping_); box && !box->Overlaps(*near)) continue;
            Visit(child.get(), alpha, clip, rays, false, visit);
        }
    }

    struct ScrolledList {
        const GameObject* content;
        Rect near;  // screen pixels
    };
    const ScreenMapping& mapping_;
    bool scrolledOut_ = false;
    std::vector<ScrolledList> lists_;
    int index_ = 0;
};

}  // namespace platform
