#pragma once

#include <array>
#include <string>

#include "platform/core/Geometry.h"
#include "platform/core/Transform.h"

namespace platform {

class GameObject;

// Components that want to hear when their object's rectangle changes size
// (the layout toolkit's dimension listeners).
class IRectTransformDimensionsListener {
public:
    virtual ~IRectTransformDimensionsListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

// The transform of a UI element: a rectangle placed by anchors on its parent's
// rectangle. Anchors are fractions of the parent rectangle (0,0 bottom-left,
// 1,1 top-right); the pivot is a fraction of this rectangle; anchoredPosition
// is the pivot's offset from the anchor reference point; sizeDelta is the
// size beyond the anchors' span. The local position is derived from these and
// kept in step when the parent's rectangle changes or the object is re-parented
// (re-parenting keeps anchoredPosition and sizeDelta, except that keeping the
// world position re-derives anchoredPosition). A parent without a rectangle
// counts as a zero-size rectangle at its origin. Replacing a plain transform
// takes its local x and y as the anchored position.
class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector3 anchoredPosition3D() const { return {anchoredPosition_.x, anchoredPosition_.y, localPosition_.z}; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetSizeDelta(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Resizes along one axis so that the rectangle gets this size, anchors kept.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, inset from it, with this size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Stretches over the whole parent rectangle (anchors 0..1, no offsets).
    void StretchToParent();

    // The rectangle in local space (relative to the pivot).
    Rect rect() const { return Rect(-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y); }
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // Centre of the rectangle in world space.
    Vector3 worldCenter() const;

    void SetLocalPosition(Vector3 p) override;

    // The parent's rectangle in the parent's local space.
    Rect parentRect() const;

protected:
    void OnParentChanged() override;
    void CopyPoseFrom(const Transform& other) override;
    void Awake() override;

private:
    friend class Canvas;
    Vector2 AnchorReference() const;
    // Recomputes this rectangle's size and local position, then its children's.
    void Refresh();
    void RefreshChildren();
    void NotifySizeChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 size_{100.0f, 100.0f};
};

// A new object under parent with a rectangle transform in place of its plain one.
RectTransform* CreateUIObject(std::string name, GameObject* parent = nullptr);

}  // namespace platform
