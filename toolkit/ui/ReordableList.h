#pragma once

#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_ItemList.h"
#include "toolkit/ui/KBUI_LayoutBase.h"

class TM_RcT_Move;

namespace Kest {

class ReordableListCard;

// Cards that are dragged into a new order; the view scrolls when a card is held
// near its top or bottom edge. Cards sit at y = -h, -3h, ... (h = cardHalfHeigh).
class ReordableList : public platform::Component {
public:
    platform::Ref<KUI_ContentResize> resize;
    platform::Ref<platform::RectTransform> listParent;
    platform::Ref<platform::RectTransform> scrollArea;
    platform::Ref<platform::ScrollRect> scroll;
    std::vector<platform::Ref<ReordableListCard>> reordableCards;
    platform::Ref<platform::VerticalLayoutGroup> verticalLayout;
    float cardHalfHeigh = 239;
    float autoScrollSpeed = 1;
    bool autoScroll = false;
    platform::AnimationCurve autoScrollCurve;

    platform::GameObject* Add(const Template& pref);
    virtual void Clear();
    virtual void Link();

    // Freezes the positions and draws the card over the others.
    void BeginHold(ReordableListCard* card);
    // Moves the neighbours out of the way of a drag by `amount`; false (and nothing
    // moved) when the card would leave the first or last slot.
    bool DragCheck(ReordableListCard* card, float amount);
    // The scroll step while a card is held near an edge; 0 when none.
    float AutoScroll(ReordableListCard* card, float amount);
    // Sibling order from the positions, top first; the layout takes over again.
    void Reorder();
    bool WithinBounds(float y) const;

protected:
    void Awake() override;
};

class ReordableListCard : public KSwipe, public platform::IPointerDownHandler, public platform::IPointerUpHandler {
public:
    platform::Ref<KToggle> tHoldVisual;
    platform::Ref<KToggle> tReposition;
    TM_RcT_Move* targetAnimation = nullptr;
    platform::Ref<platform::RectTransform> rt;
    platform::Ref<ReordableList> list;

    void Link();
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;
    // Slides this card by `distance` (down for a positive one).
    void ReorderMove(float distance);

    float y() const;
    void MoveBy(float amount);
    bool isDragging() const { return isDragging_; }

private:
    platform::FrameTask Hold();
    bool isDragging_ = false;
    float lastAmount_ = 0;
    platform::TaskHandle holdTask_;
};

}  // namespace Kest
