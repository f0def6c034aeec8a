#include "platform/scene/ui/EventSystem.h"

#include <algorithm>

#include "platform/services/input/Input.h"
#include "platform/core/LiveList.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/GraphicRaycaster.h"

namespace platform {

namespace {

LiveList<EventSystem>& Live() {
    static LiveList<EventSystem> list;
    return list;
}

constexpr int kMousePointer = -1;

template <class Handler, class Fn> void Execute(GameObject* g, Fn&& fn) {
    if (!g || !g->activeInHierarchy()) return;
    Ref<GameObject> keep(g);
    for (auto* h : g->GetComponents<Handler>()) {
        auto* c = dynamic_cast<Component*>(h);
        if (!keep || !c || !c->isActiveAndEnabled()) continue;
        fn(*h);
    }
}

}  // namespace

EventSystem* EventSystem::current() {
    const auto& items = Live().items();
    return items.empty() ? nullptr : items.front();
}

void EventSystem::OnEnable() { Live().Add(this); }
void EventSystem::OnDisable() {
    Live().Remove(this);
    pointers_.clear();
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& results) const {
    results.clear();
    for (GraphicRaycaster* gr : GraphicRaycaster::all()) gr->Raycast(screen, results);
    // Overlays are in front of camera canvases; then sorting order; then drawing order.
    auto rank = [](const RaycastResult& r) {
        GraphicRaycaster* m = r.module.get();
        Canvas* c = m ? m->canvas() : nullptr;
        return c && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
    };
    std::stable_sort(results.begin(), results.end(), [&](const RaycastResult& a, const RaycastResult& b) {
        int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra > rb;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.module.get() != b.module.get()) return false;
        return a.depth > b.depth;
    });
}

RaycastResult EventSystem::RaycastFirst(Vector2 position) const {
    std::vector<RaycastResult> hits;
    RaycastAll(position, hits);
    return hits.empty() ? RaycastResult{} : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return false;
    // Asked fresh, so screens that changed during this frame count as they are now.
    return RaycastFirst(it->second.data.position).isValid();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::SetSelectedGameObject(GameObject* g) {
    GameObject* old = selected_.get();
    if (old == g) return;
    selected_.Reset(g);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
}

void EventSystem::ProcessPress(PointerEventData& e, bool pressed, bool released) {
    GameObject* current = e.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        e.eligibleForClick = true;
        e.delta = {};
        e.dragging = false;
        e.useDragThreshold = true;
        e.pressPosition = e.position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;
        // A press outside the selected object ends its selection.
        if (GameObject* sel = selected_.get())
            if (!current || !current->IsChildOf(sel)) SetSelectedGameObject(nullptr);
        GameObject* press = ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        if (!press) press = GetEventHandler<IPointerClickHandler>(current);
        e.pointerPress.Reset(press);
        e.rawPointerPress.Reset(current);
        e.clickCount = 1;
        GameObject* drag = GetEventHandler<IDragHandler>(current);
        e.pointerDrag.Reset(drag);
        if (drag)
            Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
                h.OnInitializePotentialDrag(e);
            });
    }
    if (released) {
        GameObject* pressedOn = e.rawPointerPress.get();
        if (pressedOn) ExecuteHierarchy<IPointerUpHandler>(pressedOn, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // A click needs press and release over the same element (its click handler).
        GameObject* clickNow = GetEventHandler<IPointerClickHandler>(current);
        GameObject* clickPressed = pressedOn ? GetEventHandler<IPointerClickHandler>(pressedOn) : nullptr;
        if (e.eligibleForClick && clickNow && clickNow == clickPressed)
            Execute<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging)
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        e.eligibleForClick = false;
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
        e.pointerDrag.Reset();
        e.dragging = false;
    }
}

void EventSystem::ProcessDrag(PointerEventData& e) {
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    if (e.delta.sqrMagnitude() == 0) return;
    if (!e.dragging) {
        float t = static_cast<float>(pixelDragThreshold);
        bool beyond = !e.useDragThreshold || (e.position - e.pressPosition).sqrMagnitude() >= t * t;
        if (!beyond) return;
        // The movement up to the threshold belongs to the first drag events, so
        // that the drag deltas add up to the whole movement from the press.
        e.delta = e.position - e.pressPosition;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
        // A drag is never a click; the pressed element lets go.
        if (GameObject* pressed = e.rawPointerPress.get(); pressed && e.pointerPress.get() != drag)
            ExecuteHierarchy<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        if (e.pointerPress.get() != drag) {
            e.pointerPress.Reset();
            e.rawPointerPress.Reset();
        }
    }
    if (e.pointerDrag.get()) Execute<IDragHandler>(e.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::ProcessMove(PointerEventData& e) { e.pointerEnter = e.pointerCurrentRaycast.gameObject; }

void EventSystem::Process() {
    // Fingers lifted last frame are forgotten now.
    for (auto it = pointers_.begin(); it != pointers_.end();)
        if (it->second.released) it = pointers_.erase(it);
        else ++it;

    // A pointer that stays where it was over an unchanged tree keeps its last
    // hit: walking every canvas for a still mouse was a tenth of a frame at a
    // large exhibition. A press, release or wheel always asks afresh, since what
    // is under the pointer may have moved there.
    auto update = [&](int id, Vector2 position, bool acts) -> PointerEventData& {
        auto [it, fresh] = pointers_.try_emplace(id);
        Pointer& p = it->second;
        p.data.pointerId = id;
        p.data.delta = fresh ? Vector2{} : position - p.data.position;
        p.data.position = position;
        uint64_t tree = GameObject::treeVersion();
        if (fresh || acts || p.data.delta != Vector2{} || p.hitTreeVersion != tree) {
            p.data.pointerCurrentRaycast = RaycastFirst(position);
            p.hitTreeVersion = tree;
        }
        return p.data;
    };

    // The mouse pointer always follows the mouse (which a first finger moves),
    // for hover and pointer-over-UI tests; it presses only when no finger touches.
    Vector3 mp = Input::mousePosition();
    bool mouseActs = Input::touchCount() == 0 && (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0) ||
                                                  Input::mouseScrollDelta().sqrMagnitude() > 0);
    PointerEventData& mouse = update(kMousePointer, {mp.x, mp.y}, mouseActs);
    if (Input::touchCount() == 0) {
        bool pressed = Input::GetMouseButtonDown(0), released = Input::GetMouseButtonUp(0);
        ProcessPress(mouse, pressed, false);
        ProcessMove(mouse);
        if (!pressed) ProcessDrag(mouse);
        if (released) ProcessPress(mouse, false, true);
        Vector2 wheel = Input::mouseScrollDelta();
        if (wheel.sqrMagnitude() > 0) {
            mouse.scrollDelta = wheel;
            ExecuteHierarchy<IScrollHandler>(mouse.pointerCurrentRaycast.gameObject.get(),
                                             [&](IScrollHandler& h) { h.OnScroll(mouse); });
        }
        return;
    }
    // While fingers touch, a press the mouse had is over (without a click).
    if (GameObject* drag = mouse.pointerDrag.get(); drag && mouse.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(mouse); });
    mouse.pointerPress.Reset();
    mouse.rawPointerPress.Reset();
    mouse.pointerDrag.Reset();
    mouse.dragging = false;
    mouse.eligibleForClick = false;

    for (const Touch& t : Input::touches()) {
        bool pressed = t.phase == TouchPhase::Began;
        bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (pressed) pointers_.erase(t.fingerId);
        PointerEventData& e = update(t.fingerId, t.position, pressed || released);
        ProcessPress(e, pressed, false);
        ProcessMove(e);
        if (!pressed) ProcessDrag(e);
        if (released) {
            ProcessPress(e, false, true);
            pointers_[t.fingerId].released = true;
        }
    }
}

}  // namespace platform
