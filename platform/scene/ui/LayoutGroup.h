#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/scene/ui/LayoutElement.h"
#include "platform/services/render/TextAnchor.h"

namespace platform {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Places the active children of its object (those that take part in layout) in
// a row or a column. The layout runs before every frame is drawn, and writes
// the children's rectangles only when the result differs from the last one it
// wrote, so a child moved by hand stays where it is until the layout's inputs
// change. SetLayoutHorizontal/SetLayoutVertical lay out at once and always write.
class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // Children's scale counts in their size.
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

    RectTransform* rectTransform() const;
    // The children that take part, in sibling order.
    std::vector<RectTransform*> rectChildren() const;

    // Measures the children (horizontal first: heights of wrapped text depend on widths).
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    // Measures and places the children along one axis, now.
    void SetLayoutHorizontal();
    void SetLayoutVertical();

    float minWidth() const override { return total_[0].min; }
    float preferredWidth() const override { return total_[0].preferred; }
    float flexibleWidth() const override { return total_[0].flexible; }
    float minHeight() const override { return total_[1].min; }
    float preferredHeight() const override { return total_[1].preferred; }
    float flexibleHeight() const override { return total_[1].flexible; }

    // Run by the layout pass: place (measuring again when asked or when the
    // last measurement was of the other axis), writing only on change.
    void LayoutAxis(int axis, bool force, bool remeasure = true);
    bool isVertical() const { return vertical_; }

    static const std::vector<LayoutGroup*>& all();

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = 0;
    };
    struct Child {
        RectTransform* rect;
        float min, preferred, flexible, scale, ownSize;
    };
    // Measures the children along one axis into children_ and total_.
    void CalcAlongAxis(int axis);
    // Places them from the last measurement of the same axis.
    void SetChildrenAlongAxis(int axis, bool force);

    bool vertical_;
    Totals total_[2];
    std::vector<Child> children_;
    int measuredAxis_ = -1;
    // What the last layout wrote per axis: (position, size) per child, and the children.
    std::vector<float> written_[2];
    std::vector<const void*> writtenChildren_[2];
    std::vector<float> out_;
    std::vector<const void*> who_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

// Sizes its own rectangle to the preferred (or min) size of its content, as
// the object's layout elements report it (a layout group, a text, an image).
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    RectTransform* rectTransform() const;
    void SetLayoutHorizontal();
    void SetLayoutVertical();
    // True when it changed the size.
    bool LayoutAxis(int axis, bool force);

    static const std::vector<ContentSizeFitter*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float written_[2] = {-1, -1};
};

// Runs layouts: every frame before drawing (UISystem), or at once on request.
struct LayoutRebuilder {
    // Lays out every group and fitter in the subtree of rect, innermost first.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // The pass run before drawing: all active groups and fitters.
    static void RunPass();
};

}  // namespace platform
