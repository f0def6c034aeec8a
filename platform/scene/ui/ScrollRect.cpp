/*
 * Moves a content rectangle under a fixed view, driven by drags, the wheel, inertia and direct
 * setting of a normalised position. Input handlers and LateUpdate both work on the content's
 * anchored position and share velocity_: a drag measures it, and later frames spend it. Limits
 * come from comparing content and view boxes in the view's local space, which gives the correction
 * that clamping applies at once and elastic movement applies gradually. Listeners are told from
 * LateUpdate, the wheel handler and the normalised setters, while a drag's movement is reported by
 * the next LateUpdate.
 */
#include "platform/scene/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/LiveList.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/RectTransformUtility.h"

namespace platform {

namespace {
LiveList<ScrollRect>& Live() {
    static LiveList<ScrollRect> list;
    return list;
}
}  // namespace

// Maps an overstretch to a shorter one that keeps its sign and approaches viewSize without passing
// it, so resistance grows with distance. For 100 over a view of 200: 100 * 0.55 / 200 = 0.275,
// then (1 - 1 / 1.275) * 200 is about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

void ScrollRect::OnEnable() {
    Live().Add(this);
    // Makes the next LateUpdate record a position before any speed is measured, since
    // prevPosition_ may date from before the object was disabled.
    hasPrev_ = false;
}
void ScrollRect::OnDisable() {
    Live().Remove(this);
    dragging_ = false;
    velocity_ = {};
}

const std::vector<ScrollRect*>& ScrollRect::all() { return Live().items(); }

void ScrollRect::UpdateAllAfterLayout() {
    // Loops over a copy, so a view enabled or disabled during the loop does not invalidate the
    // iteration.
    auto items = Live().items();
    for (ScrollRect* s : items) s->UpdateAfterLayout();
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

Bounds ScrollRect::viewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return Bounds(Vector3(r.center().x, r.center().y, 0), Vector3(r.width, r.height, 0));
}

Bounds ScrollRect::contentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    // Going through world corners takes the content's scale and rotation into account; the result
    // is the axis-aligned box around them in view space.
    auto corners = c->GetWorldCorners();
    Matrix4x4 toView = v->worldToLocalMatrix();
    Bounds b(toView.MultiplyPoint3x4(corners[0]), Vector3::zero());
    for (int i = 1; i < 4; ++i) b.Encapsulate(toView.MultiplyPoint3x4(corners[static_cast<size_t>(i)]));
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Bounds view = viewBounds();
    Vector3 size = b.size(), centre = b.center;
    Vector2 pivot = c->pivot();
    // Padding grows away from the pivot. Content 0..100 with pivot.x 0 in a view 300 wide has ex =
    // 200, so the centre moves from 50 to 150 and the box becomes 0..300, its left edge unmoved.
    float ex = view.size().x - size.x, ey = view.size().y - size.y;
    if (ex > 0) {
        centre.x -= ex * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (ey > 0) {
        centre.y -= ey * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
    return Bounds(centre, size);
}

// Returns what must be added, after moving the content by delta, to close a gap between a content
// edge and the view edge. Zero means no correction. As contentBounds is at least as large as the
// view, a gap can open on just one side of an axis at a time.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds cb = contentBounds(), vb = viewBounds();
    Vector3 mn = cb.min(), mx = cb.max();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        // With a view of 0..100 and content of 0..300, a delta of 20 leaves the content at
        // 20..320, so minOffset is -20 and pulls it back. The 0.001 margins keep rounding noise
        // from counting as a gap.
        float maxOffset = vb.max().x - mx.x, minOffset = vb.min().x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = vb.max().y - mx.y, minOffset = vb.min().y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    // An axis that is switched off keeps its current coordinate, whatever the caller worked out
    // for it.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

bool ScrollRect::ScreenToViewLocal(Vector2 screen, Vector2& local) const {
    RectTransform* v = viewRect();
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>(true);
    // Without a canvas the null camera makes the screen point count as overlay pixels.
    Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(v, screen, cam, local);
}

// Stops content that is still coasting before a drag has begun.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    if (!ScreenToViewLocal(e.position, pointerStartLocal_)) return;
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
    dragPointer_ = e.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!ScreenToViewLocal(e.position, local)) return;
    // Measured from where the drag began and not summed per event, so content held at an end
    // follows the pointer again once the pointer comes back.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // Adding offset has put the content exactly at its end; this lets it past again by the damped
    // amount. Pulled 100 too far right in a view 200 wide, offset.x is -100 and the content rests
    // about 43 past the end.
    if (movementType == MovementType::Elastic) {
        Bounds vb = viewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vb.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vb.size().y);
    }
    SetContentAnchoredPosition(position);
}

// velocity_ is kept, so LateUpdate can carry the movement on.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    Vector2 delta = e.scrollDelta;
    // Turns a positive wheel y into downward content movement, which brings the upper part into
    // view.
    delta.y *= -1;
    // A wheel on a one-way view scrolls that way.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may overshoot here; LateUpdate then springs it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    NotifyIfMoved();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = axis == 0 ? velocity_.x : velocity_.y;
            float& pos = axis == 0 ? position.x : position.y;
            float off = axis == 0 ? offset.x : offset.y;
            if (movementType == MovementType::Elastic && off != 0) {
                // The target is the end position, and v refers to the velocity_ component, so the
                // spring starts from the speed the content already had and keeps it between
                // frames.
                pos = Mathf::SmoothDamp(pos, pos + off, v, elasticity, Mathf::Infinity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.135, a speed of 1000 falls to 135. Speeds below 1 are cut to zero, as
                // the decay alone would hardly ever end.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                pos += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Inertia may have carried the new position past an end, so the correction is worked
            // out again for the intended move.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Blends the measured speed in gradually, so one jerky frame does not decide the release
    // speed: a dt of 0.02 gives a weight of 0.2. A dt of zero would divide by zero.
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::LerpUnclamped(velocity_, v, Mathf::Clamp01(dt * 10));
    }
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
    NotifyIfMoved();
}

void ScrollRect::UpdateAfterLayout() {
    if (!content) return;
    // Elastic content is left for LateUpdate to spring back, and a drag in progress corrects
    // itself in OnDrag.
    if (movementType == MovementType::Clamped && !dragging_) {
        Vector2 offset = CalculateOffset({});
        if (offset != Vector2{}) SetContentAnchoredPosition(content->anchoredPosition() + offset);
    }
}

void ScrollRect::NotifyIfMoved() {
    if (!content) return;
    Vector2 n = normalizedPosition();
    if (n == lastNotified_) return;
    // lastNotified_ starts at -1e9, so the first call stores the position without raising the
    // event.
    bool first = lastNotified_.x < -1e8f;
    lastNotified_ = n;
    if (!first) onValueChanged.Invoke(n);
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds cb = contentBounds(), vb = viewBounds();
    float hidden = cb.size().x - vb.size().x;
    // Nothing is hidden, so dividing would be meaningless; the answer is one end or the other.
    // Otherwise content -50..250 in a view 0..200 hides 100 and gives 50 / 100 = 0.5.
    if (hidden <= 0.001f) return vb.min().x > cb.min().x + 0.001f ? 1.0f : 0.0f;
    return (vb.min().x - cb.min().x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds cb = contentBounds(), vb = viewBounds();
    float hidden = cb.size().y - vb.size().y;
    if (hidden <= 0.001f) return vb.min().y > cb.min().y + 0.001f ? 1.0f : 0.0f;
    return (vb.min().y - cb.min().y) / hidden;
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds cb = contentBounds(), vb = viewBounds();
    float hidden = (axis == 0 ? cb.size().x - vb.size().x : cb.size().y - vb.size().y);
    float viewMin = axis == 0 ? vb.min().x : vb.min().y;
    float contentMin = axis == 0 ? cb.min().x : cb.min().y;
    // With a view of 0..200, content 300 long and value 0.25, the content's low edge belongs at
    // -25; if it is at -50, the anchored position grows by 25. The value is not clamped, and the
    // horizontal and vertical switches are not consulted.
    float target = viewMin - value * hidden;
    Vector2 p = c->anchoredPosition();
    float& a = axis == 0 ? p.x : p.y;
    float moved = a + target - contentMin;
    // Tiny moves are dropped. A real one also clears that axis's velocity, so old inertia does not
    // carry the content away from the place just set.
    if (std::fabs(moved - a) > 0.01f) {
        a = moved;
        c->SetAnchoredPosition(p);
        (axis == 0 ? velocity_.x : velocity_.y) = 0;
    }
    NotifyIfMoved();
}

}  // namespace platform
