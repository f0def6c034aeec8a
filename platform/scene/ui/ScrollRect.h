#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Geometry.h"
#include "platform/scene/ui/EventSystem.h"

namespace platform {

class RectTransform;

// Drags a content rectangle inside a viewport. Elastic ends pull the content
// back when dragged past them; inertia keeps it moving after release. The
// normalised position is 0..1 per axis (0 = left/bottom edge of the content in
// view, 1 = right/top). Drag events may also be forwarded to it by hand.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    // None means this object's own rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Content pixels per mouse-wheel notch.
    float scrollSensitivity = 50.0f;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 v) {
        SetHorizontalNormalizedPosition(v.x);
        SetVerticalNormalizedPosition(v.y);
    }
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

    // Raised with the normalised position whenever the content moves.
    KestVector2Event onValueChanged;

    void StopMovement() { velocity_ = {}; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    RectTransform* viewRect() const;
    // Content box in the viewport's local space, and the viewport's own rectangle.
    Bounds contentBounds() const;
    Bounds viewBounds() const;

    // Keeps the content inside its ends after a layout changed its size.
    void UpdateAfterLayout();
    static void UpdateAllAfterLayout();
    // The enabled ones.
    static const std::vector<ScrollRect*>& all();

protected:
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetNormalizedAxis(float value, int axis);
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    bool ScreenToViewLocal(Vector2 screen, Vector2& local) const;
    void NotifyIfMoved();

    Vector2 velocity_;
    bool dragging_ = false;
    int dragPointer_ = -100;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
    Vector2 lastNotified_{-1e9f, -1e9f};
};

float RubberDelta(float overStretching, float viewSize);

}  // namespace platform
