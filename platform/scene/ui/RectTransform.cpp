/*
 * Turns anchors, pivot, anchored position and size delta into a size and a local position. The
 * setters change those inputs and call Refresh, which derives the results from the parent's
 * rectangle. A changed size is passed down to the children, and each child passes it on only if
 * its own size changed. SetLocalPosition goes the other way and derives the anchored position.
 */
#include "platform/scene/ui/RectTransform.h"

#include "platform/core/GameObject.h"

namespace platform {

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Refresh();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Refresh();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Refresh();
}
// Refresh reaches the children only on a size change, which a new pivot doesn't cause, hence the
// explicit call.
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Refresh();
    // Children hang from the rectangle's corner, which moved relative to the pivot.
    RefreshChildren();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Refresh();
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    anchoredPosition_ = {v.x, v.y};
    localPosition_.z = v.z;
    Refresh();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Refresh();
}
// Moves the lower-left corner and keeps the upper-right one: the size shrinks by the change, and
// the position shifts by the part of it that lies on the pivot's far side.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 change = v - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += Vector2::Scale(change, Vector2::one() - pivot_);
    Refresh();
}
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 change = v - offsetMax();
    sizeDelta_ += change;
    anchoredPosition_ += Vector2::Scale(change, pivot_);
    Refresh();
}

// Subtracts the part of the size the anchors already span: in a parent 400 wide with anchors 0 and
// 1, a size of 300 needs a delta of -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect p = parentRect();
    if (axis == Axis::Horizontal) sizeDelta_.x = size - p.width * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = size - p.height * (anchorMax_.y - anchorMin_.y);
    Refresh();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.0f : 0.0f;
    float pv = vertical ? pivot_.y : pivot_.x;
    // Finds the pivot's offset from the edge, negative from the top or right. From the top with
    // inset 10, size 40 and pivot 0.5 it is -10 - 20 = -30.
    float pos = end ? -inset - size * (1.0f - pv) : inset + size * pv;
    if (vertical) {
        anchorMin_.y = anchorMax_.y = a;
        sizeDelta_.y = size;
        anchoredPosition_.y = pos;
    } else {
        anchorMin_.x = anchorMax_.x = a;
        sizeDelta_.x = size;
        anchoredPosition_.x = pos;
    }
    Refresh();
}

void RectTransform::StretchToParent() {
    anchorMin_ = Vector2::zero();
    anchorMax_ = Vector2::one();
    sizeDelta_ = Vector2::zero();
    anchoredPosition_ = Vector2::zero();
    Refresh();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    Matrix4x4 m = localToWorldMatrix();
    for (auto& p : c) p = m.MultiplyPoint3x4(p);
    return c;
}

Vector3 RectTransform::worldCenter() const {
    Vector2 c = rect().center();
    return TransformPoint(Vector3(c.x, c.y, 0));
}

// The inverse of the last step of Refresh. The size stays the same, so the children need no
// update.
void RectTransform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Vector2 ref = AnchorReference();
    anchoredPosition_ = Vector2(p.x, p.y) - ref;
}

Rect RectTransform::parentRect() const {
    GameObject* g = gameObject();
    GameObject* p = g ? g->parent() : nullptr;
    if (!p) return {};
    if (auto* prt = dynamic_cast<RectTransform*>(p->transform())) return prt->rect();
    return {};
}

// The point between the two anchors at the pivot's fraction. For a parent spanning -200 to 200,
// anchors 0 and 1 and pivot 0.25, x is -200 + 400 * 0.25 = -100.
Vector2 RectTransform::AnchorReference() const {
    Rect p = parentRect();
    Vector2 amin = p.min() + Vector2::Scale(p.size(), anchorMin_);
    Vector2 amax = p.min() + Vector2::Scale(p.size(), anchorMax_);
    return amin + Vector2::Scale(amax - amin, pivot_);
}

void RectTransform::Refresh() {
    Rect p = parentRect();
    Vector2 span = Vector2::Scale(p.size(), anchorMax_ - anchorMin_);
    Vector2 size = span + sizeDelta_;
    Vector2 ref = AnchorReference();
    localPosition_.x = ref.x + anchoredPosition_.x;
    localPosition_.y = ref.y + anchoredPosition_.y;
    if (size != size_) {
        // Must be stored before the children refresh, as they read it through parentRect. A mere
        // move skips this block because children are placed in local space.
        size_ = size;
        RefreshChildren();
        NotifySizeChanged();
    }
}

void RectTransform::RefreshChildren() {
    GameObject* g = gameObject();
    if (!g) return;
    for (auto& child : g->children()) {
        if (child->IsDestroyed()) continue;
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) rt->Refresh();
    }
}

// Runs after the children have been refreshed, so a listener sees them up to date. Inactive
// objects and disabled listeners aren't told.
void RectTransform::NotifySizeChanged() {
    GameObject* g = gameObject();
    if (!g || !g->activeInHierarchy()) return;
    for (auto* l : g->GetComponents<IRectTransformDimensionsListener>()) {
        auto* c = dynamic_cast<Component*>(l);
        if (c && c->isActiveAndEnabled()) l->OnRectTransformDimensionsChange();
    }
}

void RectTransform::OnParentChanged() { Refresh(); }

void RectTransform::CopyPoseFrom(const Transform& other) {
    Transform::CopyPoseFrom(other);
    // The plain transform's x and y become the anchored position, so a new UI
    // object sits at its anchors like one made as a UI object.
    anchoredPosition_ = {localPosition_.x, localPosition_.y};
    Rect p = parentRect();
    // Set directly instead of through Refresh, so no listener is notified here; Awake brings the
    // children up to date.
    size_ = Vector2::Scale(p.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    Vector2 ref = AnchorReference();
    localPosition_.x = ref.x + anchoredPosition_.x;
    localPosition_.y = ref.y + anchoredPosition_.y;
}

void RectTransform::Awake() {
    // Children made before this transform replaced a plain one measured a
    // zero-size parent.
    RefreshChildren();
}

RectTransform* CreateUIObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent);
    return g->AddComponent<RectTransform>();
}

}  // namespace platform
