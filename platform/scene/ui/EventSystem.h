#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Geometry.h"
#include "platform/core/Object.h"

namespace platform {

class Camera;
class GameObject;
class GraphicRaycaster;

// One hit of a pointer ray cast, front-most first.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    int sortingOrder = 0;  // of the canvas
    int depth = 0;         // draw order within the canvas; higher is in front
    Vector2 screenPosition;
    bool isValid() const { return gameObject.get() != nullptr; }
};

// What a pointer event says. Positions are screen pixels, origin bottom-left.
// pointerId: -1 the mouse, otherwise the finger id.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position;
    // Movement since the previous event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Under the pointer when it last moved, pressed, released or scrolled, or
    // the object tree last changed.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;    // took the press (down handler, else click handler)
    Ref<GameObject> rawPointerPress; // hit at the press
    Ref<GameObject> pointerDrag;     // takes the drag events
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    // Mouse wheel, for scroll events.
    Vector2 scrollDelta;
    // Set by a handler to stop the event going further (unused by the system).
    bool used = false;
    void Use() { used = true; }
};

// Handler interfaces: a component implements the ones it needs. An event goes
// to the hit object or the nearest parent with an enabled handler of its kind.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Told when the selection moves away (input fields end editing).
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Turns the mouse and the fingers into pointer events on UI elements. One is
// current; the UI system drives it once per frame, after input is read and
// before any Update. While fingers touch, they are the pointers; otherwise the mouse is.
class EventSystem : public Component {
public:
    // Pixels a pointer must move from its press before a drag begins.
    int pixelDragThreshold = 10;

    static EventSystem* current();

    // True when the pointer is over a UI element of an enabled canvas. -1 (the
    // default) is the mouse; a finger id asks about that finger.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every graphic ray caster's hits at a screen point, front-most first.
    void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;

    // The selected object (an input field being edited, say).
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* g);

    // One frame of pointer processing from the current input.
    void Process();

    // The data of a pointer, if it is known.
    const PointerEventData* GetPointerData(int pointerId) const;

    // Sends an event to the nearest handler on g or its parents; returns the
    // object that handled it, or none.
    template <class Handler, class Fn> static GameObject* ExecuteHierarchy(GameObject* g, Fn&& fn);
    template <class Handler> static GameObject* GetEventHandler(GameObject* g);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pointer {
        PointerEventData data;
        bool released = false;
        uint64_t hitTreeVersion = 0;  // the object tree when last hit-tested
    };
    void ProcessPress(PointerEventData& e, bool pressed, bool released);
    void ProcessMove(PointerEventData& e);
    void ProcessDrag(PointerEventData& e);
    void ReleasePointer(PointerEventData& e);
    RaycastResult RaycastFirst(Vector2 position) const;

    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
};

template <class Handler> GameObject* EventSystem::GetEventHandler(GameObject* g) {
    for (; g; g = g->parent()) {
        if (!g->activeInHierarchy()) continue;
        for (auto* h : g->GetComponents<Handler>()) {
            auto* c = dynamic_cast<Component*>(h);
            if (c && c->isActiveAndEnabled()) return g;
        }
    }
    return nullptr;
}

template <class Handler, class Fn> GameObject* EventSystem::ExecuteHierarchy(GameObject* g, Fn&& fn) {
    GameObject* target = GetEventHandler<Handler>(g);
    if (!target) return nullptr;
    Ref<GameObject> keep(target);
    for (auto* h : target->GetComponents<Handler>()) {
        auto* c = dynamic_cast<Component*>(h);
        if (!keep || !c || !c->isActiveAndEnabled()) continue;
        fn(*h);
    }
    return keep.get();
}

}  // namespace platform
