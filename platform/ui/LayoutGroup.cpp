/*
 * Measures and places the children of layout groups and sizes objects to fit their content.
 * Enabled groups and fitters enter themselves in two shared lists, which RunPass collects with
 * each component's depth in the hierarchy; a forced rebuild collects from one subtree instead. The
 * horizontal axis is finished before the vertical one, and each axis is measured from the leaves
 * up, fitted, then placed from the root down. Measuring leaves its result in total_, which placing
 * reads, so the two must run in that order. Unforced passes compare with what was last written and
 * leave unchanged children alone.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/render/LiveList.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// Built on first use, so a component can register without depending on the order in which static
// objects are initialised.
LiveList<LayoutGroup>& Groups() {
    static LiveList<LayoutGroup> list;
    return list;
}
LiveList<ContentSizeFitter>& Fitters() {
    static LiveList<ContentSizeFitter> list;
    return list;
}

// The value of the highest-priority enabled layout element that sets it.
float LayoutProperty(const RectTransform* rect, float (ILayoutElement::*get)() const, float fallback) {
    if (!rect || !rect->gameObject()) return fallback;
    float value = fallback;
    // Starts below ordinary priorities, so the first element with a usable value replaces the
    // fallback even when its value is smaller.
    int priority = INT32_MIN;
    for (auto* e : rect->gameObject()->GetComponents<ILayoutElement>()) {
        auto* c = dynamic_cast<Component*>(e);
        if (!c || !c->isActiveAndEnabled()) continue;
        float v = (e->*get)();
        // A negative value means the element does not set this property, which lets one of lower
        // priority supply it.
        if (v < 0) continue;
        int p = e->layoutPriority();
        // Priority decides first and size only breaks ties: 100 at priority 0, then 40 and 60 at
        // priority 1, gives 60.
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

// Counts the ancestors, so an object without a parent has depth 0.
int Depth(const GameObject* g) {
    int d = 0;
    for (const GameObject* p = g->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* r, int axis) {
    return LayoutProperty(r, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* r, int axis) {
    float pref = LayoutProperty(r, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // The preferred size is kept from falling below the minimum: minimum 50 with preferred 30
    // gives 50.
    return std::max(GetMinSize(r, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* r, int axis) {
    return LayoutProperty(r, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

// One enabled LayoutElement with ignoreLayout is enough to take the object out, whatever its other
// elements say. Inactive objects take no space either.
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
    // Forgets the earlier placement, so the next unforced pass writes the children again even if
    // the numbers come out the same.
    written_[0].clear();
    written_[1].clear();
}
void LayoutGroup::OnDisable() { Groups().Remove(this); }

// Null when the object's transform is not a RectTransform; SetChildrenAlongAxis then does nothing.
RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Built afresh on each call, from direct children only and in hierarchy order, which is also the
// order of placement unless it is reversed.
std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject()->children()) {
        if (child->IsDestroyed()) continue;
        auto* rt = dynamic_cast<RectTransform*>(child->transform());
        if (rt && LayoutUtility::TakesPartInLayout(rt)) out.push_back(rt);
    }
    return out;
}

void LayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                                float& preferred, float& flexible) const {
    // A child whose size the group does not control reports its present size as both minimum and
    // preferred, so it can neither shrink nor grow.
    if (!controlSize) {
        min = axis == 0 ? child->rect().width : child->rect().height;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: they get a larger slot, and are aligned inside it
    // instead of being stretched.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Leaves the group's own minimum, preferred and flexible size in total_, padding included. For a
// row with 20 of padding, spacing 5 and children preferring 100 and 50, the preferred width is 20
// + 105 + 55 - 5 = 175.
void LayoutGroup::CalcAlongAxis(int axis) {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True when this axis runs across the direction in which children follow each other: the width
    // of a vertical group or the height of a horizontal one.
    bool alongOther = vertical_ ^ (axis == 1);
    float totalMin = pad, totalPref = pad, totalFlex = 0;
    auto kids = rectChildren();
    for (RectTransform* child : kids) {
        float mn, pr, fl;
        GetChildSizes(child, axis, control, expand, mn, pr, fl);
        if (useScale) {
            float s = axis == 0 ? child->localScale().x : child->localScale().y;
            mn *= s;
            pr *= s;
            fl *= s;
        }
        if (alongOther) {
            // Across the group children do not add up; the largest one decides.
            totalMin = std::max(mn + pad, totalMin);
            totalPref = std::max(pr + pad, totalPref);
            totalFlex = std::max(fl, totalFlex);
        } else {
            totalMin += mn + spacing;
            totalPref += pr + spacing;
            totalFlex += fl;
        }
    }
    // Each child added a spacing after itself, but n children have only n - 1 gaps. An empty group
    // added none and must keep its bare padding.
    if (!alongOther && !kids.empty()) {
        totalMin -= spacing;
        totalPref -= spacing;
    }
    // Placing divides by preferred minus minimum, so preferred must not be the smaller of the two.
    totalPref = std::max(totalMin, totalPref);
    total_[axis] = {totalMin, totalPref, totalFlex};
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0); }
void LayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }

// Works out every position and size first, compares the whole result with the last one, and only
// then touches the children. Needs total_ to be current for this axis.
void LayoutGroup::SetChildrenAlongAxis(int axis, bool force) {
    RectTransform* self = rectTransform();
    if (!self) return;
    Rect r = self->rect();
    float size = axis == 0 ? r.width : r.height;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = axis == 0 ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
    float padStart = axis == 0 ? padding.left : padding.top;
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    bool alongOther = vertical_ ^ (axis == 1);
    // Shares the free space by the alignment fraction. With size 300, start padding 10, total
    // padding 20, required 100 and alignment 0.5, the start is 10 + (300 - 120) * 0.5 = 100.
    auto startOffset = [&](float required) { return padStart + (size - (required + pad)) * alignment; };

    auto kids = rectChildren();
    // Across the group the order has no effect on where a child lands, so reversing matters only
    // along it.
    if (reverseArrangement && !alongOther) std::reverse(kids.begin(), kids.end());
    // (position, size or -1 to keep the child's own) per child.
    std::vector<float> out;
    // Kept beside the numbers because a different child with equal numbers must still be written.
    std::vector<const void*> who;
    out.reserve(kids.size() * 2);
    auto scaleOf = [&](RectTransform* c) {
        return useScale ? (axis == 0 ? c->localScale().x : c->localScale().y) : 1.0f;
    };
    if (alongOther) {
        // With size 200 and padding 20 this is 180: a child of minimum 50 and preferred 100 gets
        // 100, or the full 180 once its flexible size is above zero.
        float inner = size - pad;
        for (RectTransform* child : kids) {
            float mn, pr, fl;
            GetChildSizes(child, axis, control, expand, mn, pr, fl);
            float s = scaleOf(child);
            float required = std::clamp(inner, mn, fl > 0 ? size : pr);
            float start = startOffset(required * s);
            if (control) {
                out.push_back(start);
                out.push_back(required);
            } else {
                float own = axis == 0 ? child->rect().width : child->rect().height;
                // The child keeps its size and the slack in its slot is shared by alignment: a
                // slot of 180, a child of 80 and alignment 0.5 move it 50 past the start at scale
                // 1.
                out.push_back(start + (required - own) * alignment * s);
                out.push_back(-1);
            }
            who.push_back(child);
        }
    } else {
        float pos = padStart;
        float itemFlex = 0;
        float surplus = size - total_[axis].preferred;
        // Space beyond the preferred total moves the whole block by alignment if no child is
        // flexible, or else is shared out per unit of flexible size: size 400, preferred 300 and
        // flexible 2 give 50 per unit.
        if (surplus > 0) {
            // The preferred total already contains the padding and startOffset adds it again, so
            // it is taken off here.
            if (total_[axis].flexible == 0) pos = startOffset(total_[axis].preferred - pad);
            else itemFlex = surplus / total_[axis].flexible;
        }
        // Below the preferred total all children give way by the same fraction: size 150 between
        // minimum 100 and preferred 200 gives 0.5. Equal totals skip the division and leave 0.
        float lerp = 0;
        if (total_[axis].min != total_[axis].preferred)
            lerp = Mathf::Clamp01((size - total_[axis].min) / (total_[axis].preferred - total_[axis].min));
        for (RectTransform* child : kids) {
            float mn, pr, fl;
            GetChildSizes(child, axis, control, expand, mn, pr, fl);
            float s = scaleOf(child);
            float childSize = Mathf::LerpUnclamped(mn, pr, lerp) + fl * itemFlex;
            if (control) {
                out.push_back(pos);
                out.push_back(childSize);
            } else {
                float own = axis == 0 ? child->rect().width : child->rect().height;
                out.push_back(pos + (childSize - own) * alignment * s);
                out.push_back(-1);
            }
            who.push_back(child);
            // The size handed to the child is unscaled, but the room it takes up in the row is
            // scaled.
            pos += childSize * s + spacing;
        }
    }
    // Compares with what this group last wrote, not with where the children are now, so a child
    // moved by other code stays there until the result changes or a pass is forced.
    if (!force && out == written_[axis] && who == writtenChildren_[axis]) return;
    written_[axis] = out;
    writtenChildren_[axis] = who;
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* child = kids[i];
        float p = out[i * 2], sz = out[i * 2 + 1];
        // The -1 mark is resolved only now, so the comparison above works on the mark and not on a
        // child's size.
        if (sz < 0) sz = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, p, sz);
    }
}

void LayoutGroup::LayoutAxis(int axis, bool force) {
    CalcAlongAxis(axis);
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
    // Sizes from LayoutUtility are not negative, so -1 matches none and the next pass writes the
    // size again.
    written_[0] = written_[1] = -1;
}
void ContentSizeFitter::OnDisable() { Fitters().Remove(this); }

RectTransform* ContentSizeFitter::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void ContentSizeFitter::LayoutAxis(int axis, bool force) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rt = rectTransform();
    if (mode == FitMode::Unconstrained || !rt) return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    // The comparison is with the size this fitter wrote last, not with the present rect.
    if (!force && size == written_[axis]) return;
    written_[axis] = size;
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void ContentSizeFitter::SetLayoutHorizontal() { LayoutAxis(0, true); }
void ContentSizeFitter::SetLayoutVertical() { LayoutAxis(1, true); }

// ---------------------------------------------------------------- passes

namespace {

// Each entry pairs a depth with a pointer the struct does not own; it lives for one run.
struct Controllers {
    std::vector<std::pair<int, LayoutGroup*>> groups;
    std::vector<std::pair<int, ContentSizeFitter*>> fitters;
};

void RunAxis(Controllers& c, int axis, bool force) {
    // Measure from the leaves up; then the fitters size their objects (deepest
    // first, so a parent fits around children that already fit); then the
    // groups place their children from the root down, measuring again so that
    // they see the fitted sizes.
    for (auto it = c.groups.rbegin(); it != c.groups.rend(); ++it) {
        if (axis == 0) it->second->CalculateLayoutInputHorizontal();
        else it->second->CalculateLayoutInputVertical();
    }
    for (auto it = c.fitters.rbegin(); it != c.fitters.rend(); ++it) it->second->LayoutAxis(axis, force);
    for (auto& [depth, g] : c.groups) g->LayoutAxis(axis, force);
}

void Run(Controllers& c, bool force) {
    auto byDepth = [](auto& a, auto& b) { return a.first < b.first; };
    // A stable sort keeps components of equal depth in the order they were collected, so repeated
    // passes over the same lists run alike.
    std::stable_sort(c.groups.begin(), c.groups.end(), byDepth);
    std::stable_sort(c.fitters.begin(), c.fitters.end(), byDepth);
    // Widths are settled first, so an element whose height depends on its width is measured
    // vertically at its final width.
    RunAxis(c, 0, force);
    RunAxis(c, 1, force);
}

}  // namespace

void LayoutRebuilder::RunPass() {
    Controllers c;
    // The lists are copied before any layout runs, so the run does not walk the live lists while
    // components change.
    for (LayoutGroup* g : LayoutGroup::all()) c.groups.push_back({Depth(g->gameObject()), g});
    for (ContentSizeFitter* f : ContentSizeFitter::all()) c.fitters.push_back({Depth(f->gameObject()), f});
    Run(c, false);
}

// Covers only components at or below the given rect. A group above it is not run, so the rect
// itself is not placed again by its parent.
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
