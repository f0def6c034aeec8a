/*
 * Lays out UI children in rows and columns and fits rectangles to their content. Enabled groups
 * and fitters register in two lists; a pass sorts them by depth, then handles the whole horizontal
 * axis before the vertical one. On each axis the groups measure from the leaves up, the fitters
 * resize their own objects, and the groups place their children from the root down. A group's
 * measured totals are also what its parent reads through LayoutUtility::Read, so a child has to be
 * measured before its parent. Groups and fitters remember what they last wrote and skip an
 * unchanged result unless forced.
 */
#include "platform/scene/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/LiveList.h"
#include "platform/scene/ui/RectTransform.h"

namespace platform {

namespace {

// A function-local static is built on the first call, so the list exists whenever the first group
// registers.
LiveList<LayoutGroup>& Groups() {
    static LiveList<LayoutGroup> list;
    return list;
}
LiveList<ContentSizeFitter>& Fitters() {
    static LiveList<ContentSizeFitter> list;
    return list;
}

// Number of ancestors: 0 for an object without a parent, 2 for a grandchild of one.
int Depth(const GameObject* g) {
    int d = 0;
    for (const GameObject* p = g->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// Each size is decided on its own, so one component may supply the minimum and another the
// preferred size. With an image preferring 200 at priority 0 and a LayoutElement preferring 80 at
// priority 1, the result is 80; a minimum of 100 from either would lift it to 100.
LayoutUtility::Sizes LayoutUtility::Read(const RectTransform* rect, int axis) {
    Sizes out;
    if (!rect || !rect->gameObject()) return out;
    // Per size: the highest priority that sets it wins; equal priorities take the larger.
    int pMin = INT32_MIN, pPref = INT32_MIN, pFlex = INT32_MIN;
    float vMin = 0, vPref = 0, vFlex = 0;
    auto take = [](float v, int p, int& bestP, float& best) {
        // Negative means not set and leaves the choice to others, while 0 is a real value: at a
        // higher priority it beats a larger size of lower priority.
        if (v < 0) return;
        if (p > bestP || (p == bestP && v > best)) {
            bestP = p;
            best = v;
        }
    };
    for (const auto& comp : rect->gameObject()->components()) {
        // Only the component's own enabled flag is tested here; whether the object is active is
        // for the callers to check.
        if (comp.get() == rect || comp->IsDestroyed() || !comp->enabled()) continue;
        auto* e = dynamic_cast<ILayoutElement*>(comp.get());
        if (!e) continue;
        if (auto* le = dynamic_cast<LayoutElement*>(e); le && le->ignoreLayout) out.ignored = true;
        int p = e->layoutPriority();
        if (axis == 0) {
            take(e->minWidth(), p, pMin, vMin);
            take(e->preferredWidth(), p, pPref, vPref);
            take(e->flexibleWidth(), p, pFlex, vFlex);
        } else {
            take(e->minHeight(), p, pMin, vMin);
            take(e->preferredHeight(), p, pPref, vPref);
            take(e->flexibleHeight(), p, pFlex, vFlex);
        }
    }
    out.min = vMin;
    // The minimum and the preferred size may come from different components, so the order min <=
    // preferred has to be restored here. Placement interpolates between the two and relies on it.
    out.preferred = std::max(vMin, vPref);
    out.flexible = vFlex;
    return out;
}

float LayoutUtility::GetMinSize(const RectTransform* r, int axis) { return Read(r, axis).min; }
float LayoutUtility::GetPreferredSize(const RectTransform* r, int axis) { return Read(r, axis).preferred; }
float LayoutUtility::GetFlexibleSize(const RectTransform* r, int axis) { return Read(r, axis).flexible; }

bool LayoutUtility::TakesPartInLayout(const RectTransform* rect) {
    if (!rect || !rect->gameObject() || !rect->gameObject()->activeInHierarchy()) return false;
    for (auto* le : rect->gameObject()->GetComponents<LayoutElement>())
        if (le->isActiveAndEnabled() && le->ignoreLayout) return false;
    return true;
}

// ---------------------------------------------------------------- groups

const std::vector<LayoutGroup*>& LayoutGroup::all() { return Groups().items(); }
void LayoutGroup::OnEnable() {
    Groups().Add(this);
    // Forgetting the written positions makes the next layout write again after a re-enable.
    // Clearing the children lists as well isn't needed, as both must match for a write to be
    // skipped.
    written_[0].clear();
    written_[1].clear();
}
void LayoutGroup::OnDisable() { Groups().Remove(this); }

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Fills children_ and total_[axis]. Along the group's own direction sizes add up; across it the
// largest child decides. With padding 20, spacing 10 and children of 100 and 50, the sum is 20 +
// 110 + 60 - 10 = 180, and the cross size would be 120.
void LayoutGroup::CalcAlongAxis(int axis) {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True on the axis across the group's direction: horizontal for a column, vertical for a row.
    bool alongOther = vertical_ ^ (axis == 1);
    children_.clear();
    for (const auto& obj : gameObject()->children()) {
        if (obj->IsDestroyed() || !obj->activeInHierarchy()) continue;
        auto* rt = dynamic_cast<RectTransform*>(obj->transform());
        if (!rt) continue;
        LayoutUtility::Sizes sizes = LayoutUtility::Read(rt, axis);
        // Read reports ignoreLayout along with the sizes, which saves a second walk over the
        // components.
        if (sizes.ignored) continue;
        Child c;
        c.rect = rt;
        c.ownSize = axis == 0 ? rt->rect().width : rt->rect().height;
        c.scale = useScale ? (axis == 0 ? rt->localScale().x : rt->localScale().y) : 1.0f;
        if (control) {
            c.min = sizes.min;
            c.preferred = sizes.preferred;
            c.flexible = sizes.flexible;
        } else {
            // A child whose size isn't controlled has no room to shrink or grow, so its current
            // size serves as both minimum and preferred.
            c.min = c.preferred = c.ownSize;
            c.flexible = 0;
        }
        // Force-expand gives every child a share of at least 1 in the spare room; a larger
        // flexible size is kept.
        if (expand) c.flexible = std::max(c.flexible, 1.0f);
        children_.push_back(c);
    }
    float totalMin = pad, totalPref = pad, totalFlex = 0;
    for (const Child& c : children_) {
        float mn = c.min * c.scale, pr = c.preferred * c.scale, fl = c.flexible * c.scale;
        if (alongOther) {
            totalMin = std::max(mn + pad, totalMin);
            totalPref = std::max(pr + pad, totalPref);
            totalFlex = std::max(fl, totalFlex);
        } else {
            totalMin += mn + spacing;
            totalPref += pr + spacing;
            totalFlex += fl;
        }
    }
    if (!alongOther && !children_.empty()) {
        // The loop added spacing after each child, including the last.
        totalMin -= spacing;
        totalPref -= spacing;
    }
    totalPref = std::max(totalMin, totalPref);
    total_[axis] = {totalMin, totalPref, totalFlex};
    // children_ is shared by both axes, so this records which one it currently describes.
    measuredAxis_ = axis;
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0); }
void LayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject()->children()) {
        if (child->IsDestroyed()) continue;
        auto* rt = dynamic_cast<RectTransform*>(child->transform());
        if (rt && LayoutUtility::TakesPartInLayout(rt)) out.push_back(rt);
    }
    return out;
}

// Works in two steps: computes a position and size per child into out_ and who_, then writes them
// to the rectangles if they changed or force is set.
void LayoutGroup::SetChildrenAlongAxis(int axis, bool force) {
    RectTransform* self = rectTransform();
    if (!self) return;
    if (measuredAxis_ != axis) CalcAlongAxis(axis);
    Rect r = self->rect();
    float size = axis == 0 ? r.width : r.height;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float alignment = axis == 0 ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
    float padStart = axis == 0 ? padding.left : padding.top;
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    bool alongOther = vertical_ ^ (axis == 1);
    // Shares the free room by the alignment fraction: size 300, total with padding 180, start
    // padding 10 and fraction 0.5 give 10 + 120 * 0.5 = 70.
    auto startOffset = [&](float required) { return padStart + (size - (required + pad)) * alignment; };

    // (position, size or -1 to keep the child's own) per child.
    out_.clear();
    who_.clear();
    auto put = [&](const Child& c, float pos, float childSize) {
        if (control) {
            out_.push_back(pos);
            out_.push_back(childSize);
        } else {
            // An uncontrolled child is aligned inside its slot instead of resized: 60 wide in a
            // slot of 100 at fraction 0.5, it moves by 20.
            out_.push_back(pos + (childSize - c.ownSize) * alignment * c.scale);
            out_.push_back(-1);
        }
        who_.push_back(c.rect);
    };
    if (alongOther) {
        float inner = size - pad;
        for (const Child& c : children_) {
            // A flexible child fills the inner size, others stop at their preferred size. With 200
            // inside the padding and 120 preferred, that gives 200 or 120.
            float required = std::clamp(inner, c.min, c.flexible > 0 ? size : c.preferred);
            put(c, startOffset(required * c.scale), required);
        }
    } else {
        float pos = padStart;
        float itemFlex = 0;
        // Room beyond the preferred total goes to flexible children by share: 120 left over with a
        // total of 2 gives 60 per unit. Without flexible children the whole block is aligned
        // instead.
        float surplus = size - total_[axis].preferred;
        if (surplus > 0) {
            if (total_[axis].flexible == 0) pos = startOffset(total_[axis].preferred - pad);
            else itemFlex = surplus / total_[axis].flexible;
        }
        float lerp = 0;
        // Below the preferred total, all children shrink towards their minimum by the same
        // fraction: totals of 100 and 200 in a size of 150 give 0.5. The test avoids dividing by
        // zero.
        if (total_[axis].min != total_[axis].preferred)
            lerp = Mathf::Clamp01((size - total_[axis].min) / (total_[axis].preferred - total_[axis].min));
        auto place = [&](const Child& c) {
            float childSize = Mathf::LerpUnclamped(c.min, c.preferred, lerp) + c.flexible * itemFlex;
            put(c, pos, childSize);
            pos += childSize * c.scale + spacing;
        };
        if (reverseArrangement)
            for (auto it = children_.rbegin(); it != children_.rend(); ++it) place(*it);
        else
            for (const Child& c : children_) place(c);
    }
    // Marks the measurement as used up, so the next placement has to measure again.
    measuredAxis_ = -1;
    // The children are compared too, because two of equal size that swap places yield the same
    // numbers but still need writing.
    if (!force && out_ == written_[axis] && who_ == writtenChildren_[axis]) return;
    written_[axis] = out_;
    writtenChildren_[axis] = who_;
    auto edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
    for (size_t i = 0; i < who_.size(); ++i) {
        // These pointers were collected in this same call. The ones kept in writtenChildren_ are
        // only compared, never followed, so they may outlive their objects.
        auto* child = static_cast<RectTransform*>(const_cast<void*>(who_[i]));
        float p = out_[i * 2], sz = out_[i * 2 + 1];
        // -1 marks a size that must be kept; the current sizeDelta is passed back in.
        if (sz < 0) sz = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        child->SetInsetAndSizeFromParentEdge(edge, p, sz);
    }
}

// Without remeasure, a measurement of the same axis made earlier in the pass is reused.
void LayoutGroup::LayoutAxis(int axis, bool force, bool remeasure) {
    if (remeasure || measuredAxis_ != axis) CalcAlongAxis(axis);
    SetChildrenAlongAxis(axis, force);
}

void LayoutGroup::SetLayoutHorizontal() {
    CalcAlongAxis(0);
    SetChildrenAlongAxis(0, true);
}

void LayoutGroup::SetLayoutVertical() {
    CalcAlongAxis(1);
    SetChildrenAlongAxis(1, true);
}

// ---------------------------------------------------------------- fitter

const std::vector<ContentSizeFitter*>& ContentSizeFitter::all() { return Fitters().items(); }
void ContentSizeFitter::OnEnable() {
    Fitters().Add(this);
    // Measured sizes are never below 0, so -1 matches none and the first layout after enabling
    // writes.
    written_[0] = written_[1] = -1;
}
void ContentSizeFitter::OnDisable() { Fitters().Remove(this); }

RectTransform* ContentSizeFitter::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Compares with the size it last wrote, not with the current rectangle, so a size set by hand
// stays until the content's size changes. The return value tells RunAxis that the groups'
// measurements may be stale.
bool ContentSizeFitter::LayoutAxis(int axis, bool force) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rt = rectTransform();
    if (mode == FitMode::Unconstrained || !rt) return false;
    LayoutUtility::Sizes sizes = LayoutUtility::Read(rt, axis);
    float size = mode == FitMode::MinSize ? sizes.min : sizes.preferred;
    if (!force && size == written_[axis]) return false;
    written_[axis] = size;
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    return true;
}

void ContentSizeFitter::SetLayoutHorizontal() { LayoutAxis(0, true); }
void ContentSizeFitter::SetLayoutVertical() { LayoutAxis(1, true); }

// ---------------------------------------------------------------- passes

namespace {

struct Controllers {
    std::vector<std::pair<int, LayoutGroup*>> groups;
    std::vector<std::pair<int, ContentSizeFitter*>> fitters;
};

// Expects both lists sorted by ascending depth, as Run leaves them.
void RunAxis(Controllers& c, int axis, bool force) {
    // Measure from the leaves up; then the fitters size their objects (deepest
    // first, so a parent fits around children that already fit); then the
    // groups place their children from the root down, measuring again so that
    // they see the fitted sizes.
    for (auto it = c.groups.rbegin(); it != c.groups.rend(); ++it) {
        if (axis == 0) it->second->CalculateLayoutInputHorizontal();
        else it->second->CalculateLayoutInputVertical();
    }
    bool fitted = false;
    for (auto it = c.fitters.rbegin(); it != c.fitters.rend(); ++it) fitted |= it->second->LayoutAxis(axis, force);
    // Measures again only if a fitter wrote a size; otherwise the measurements from the first loop
    // still hold.
    for (auto& [depth, g] : c.groups) g->LayoutAxis(axis, force, fitted);
}

// The horizontal axis is finished before any height is measured, so content that wraps reports its
// height at the final width. Equal depths keep their collected order.
void Run(Controllers& c, bool force) {
    auto byDepth = [](auto& a, auto& b) { return a.first < b.first; };
    std::stable_sort(c.groups.begin(), c.groups.end(), byDepth);
    std::stable_sort(c.fitters.begin(), c.fitters.end(), byDepth);
    RunAxis(c, 0, force);
    RunAxis(c, 1, force);
}

}  // namespace

// Copies the registered lists first, since resizing can notify listeners while the pass runs.
void LayoutRebuilder::RunPass() {
    Controllers c;
    for (LayoutGroup* g : LayoutGroup::all()) c.groups.push_back({Depth(g->gameObject()), g});
    for (ContentSizeFitter* f : ContentSizeFitter::all()) c.fitters.push_back({Depth(f->gameObject()), f});
    Run(c, false);
}

// Covers rect's own object and its subtree; groups above it aren't run. Depths count from the
// topmost ancestor, which is fine as only their order matters.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    Controllers c;
    GameObject* root = rect->gameObject();
    for (LayoutGroup* g : root->GetComponentsInChildren<LayoutGroup>())
        if (g->isActiveAndEnabled()) c.groups.push_back({Depth(g->gameObject()), g});
    for (ContentSizeFitter* f : root->GetComponentsInChildren<ContentSizeFitter>())
        if (f->isActiveAndEnabled()) c.fitters.push_back({Depth(f->gameObject()), f});
    Run(c, true);
}

}  // namespace platform
