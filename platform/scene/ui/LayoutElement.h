#pragma once

#include <algorithm>

#include "platform/core/Component.h"

namespace platform {

// Sizes an element offers to the layout groups and size fitters. A negative
// value means "not set" (the next element of lower priority, or 0, counts).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // Higher priorities win; images and texts are 0, LayoutElement 1.
    virtual int layoutPriority() const { return 0; }
};

// Overrides the sizes of its object for the layout, or takes it out of the layout.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

class RectTransform;
// An element whose height follows another inside it (a text wrapped at its own
// width, a column's laid-out height), plus the room around it, and at least
// `minHeightValue`: a row or a card with fixed parts around a text grows when
// larger type wraps the text. With a ContentSizeFitter, an element outside any
// layout takes that height itself.
class HeightFrom : public Component, public ILayoutElement {
public:
    const ILayoutElement* source = nullptr;
    float around = 0;  // the element's height that is not the source's
    float minHeightValue = 0;
    int priority = 2;

    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override {
        return std::max(minHeightValue, source ? source->preferredHeight() + around : 0.0f);
    }
    int layoutPriority() const override { return priority; }
};

// Reads an object's layout sizes, as the groups see them: the value of the
// highest-priority enabled element that sets it (0 when none does).
struct LayoutUtility {
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);  // at least the min size
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* r) { return GetMinSize(r, 0); }
    static float GetMinHeight(const RectTransform* r) { return GetMinSize(r, 1); }
    static float GetPreferredWidth(const RectTransform* r) { return GetPreferredSize(r, 0); }
    static float GetPreferredHeight(const RectTransform* r) { return GetPreferredSize(r, 1); }
    static float GetFlexibleWidth(const RectTransform* r) { return GetFlexibleSize(r, 0); }
    static float GetFlexibleHeight(const RectTransform* r) { return GetFlexibleSize(r, 1); }
    // True when the object takes part in its parent's layout.
    static bool TakesPartInLayout(const RectTransform* rect);

    struct Sizes {
        float min = 0, preferred = 0, flexible = 0;
        bool ignored = false;  // an enabled LayoutElement says ignoreLayout
    };
    // All three sizes along one axis in one look at the object's components.
    static Sizes Read(const RectTransform* rect, int axis);
};

}  // namespace platform
