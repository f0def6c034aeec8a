#pragma once

#include "platform/core/Object.h"
#include "platform/scene/ui/ScrollRect.h"
#include "toolkit/animation/KSwipe.h"

namespace Kest {

// Hands its drags to a scroll view, so a drag that starts on an element
// inside the view (which takes the drag itself) still scrolls it.
class ScrollSwipe : public KSwipe {
public:
    platform::Ref<platform::ScrollRect> scrollRect;

    void OnBeginDrag(platform::PointerEventData& e) override {
        if (scrollRect) scrollRect->OnBeginDrag(e);
    }
    void OnDrag(platform::PointerEventData& e) override {
        if (scrollRect) scrollRect->OnDrag(e);
    }
    void OnEndDrag(platform::PointerEventData& e) override {
        if (scrollRect) scrollRect->OnEndDrag(e);
    }
};

}  // namespace Kest
