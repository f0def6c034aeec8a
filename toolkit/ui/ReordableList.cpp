/*
 * Lets cards be dragged into a new order. A press switches the layout off, so cards can be placed
 * by hand, and starts the Hold task; each drag event then goes through DragCheck, which slides
 * neighbours aside and moves the card. While the pointer rests near an edge, Hold repeats the last
 * movement as AutoScroll scrolls. The end of a drag calls Reorder, which turns the y positions
 * into sibling order and gives the cards back to the layout.
 */
#include "toolkit/ui/ReordableList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/TM_RectTransform.h"

namespace Kest {

// ---- ReordableList

void ReordableList::Awake() { Link(); }

void ReordableList::Link() {
    for (auto& c : reordableCards) {
        if (ReordableListCard* card = c.get()) {
            card->list = this;
            card->Link();
        }
    }
}

platform::GameObject* ReordableList::Add(const Template& pref) {
    if (!pref) {
        platform::Debug::LogError("ReordableList: no template to copy", this);
        return nullptr;
    }
    platform::GameObject* copy = pref->Instantiate(listParent ? listParent->gameObject() : nullptr);
    if (KUI_ContentResize* r = resize.get()) r->InitAtEndOfFrame();
    // A copy without a card component is still returned, but it can't be dragged and is not in
    // reordableCards.
    if (ReordableListCard* card = copy ? copy->GetComponent<ReordableListCard>() : nullptr) {
        reordableCards.emplace_back(card);
        card->list = this;
        card->Link();
    }
    return copy;
}

void ReordableList::Clear() {
    // Removes every child of the parent, card or not. Going backwards keeps the remaining indices
    // right even if a child leaves at once.
    if (listParent)
        for (int i = listParent->childCount() - 1; i >= 0; --i)
            platform::Object::Destroy(listParent->GetChild(i)->gameObject());
    reordableCards.clear();
}

void ReordableList::BeginHold(ReordableListCard* card) {
    // Off before the sibling order changes, or the layout would move the held card to the last
    // slot.
    if (verticalLayout) verticalLayout->SetEnabled(false);
    if (card) card->gameObject()->SetAsLastSibling();
}

bool ReordableList::WithinBounds(float y) const {
    const float height = listParent ? listParent->rect().height : 0.0f;
    // y falls from 0 at the top. With a half height of 239 and three cards (height 1434), y must
    // lie strictly between -239 and -1195. Without a parent nothing is within bounds.
    return y < -cardHalfHeigh && y > cardHalfHeigh - height;
}

bool ReordableList::DragCheck(ReordableListCard* card, float amount) {
    if (!card) return false;
    const float target = card->y() + amount;
    if (!WithinBounds(target)) return false;
    for (auto& r : reordableCards) {
        ReordableListCard* other = r.get();
        if (!other || other == card) continue;
        // A card still sliding is left alone, or the next drag event would send it off again from
        // halfway.
        if (other->tReposition && other->tReposition->isRunning()) continue;
        // With a half height of 239, a card dragged down to -479 is 238 from a neighbour at -717,
        // which then slides up by 478 to -239.
        if (std::fabs(other->y() - target) < cardHalfHeigh)
            other->ReorderMove(amount < 0 ? -2 * cardHalfHeigh : 2 * cardHalfHeigh);
    }
    card->MoveBy(amount);
    return true;
}

float ReordableList::AutoScroll(ReordableListCard* card, float amount) {
    if (!autoScroll || !card || !scrollArea || !scroll || !listParent || !card->rt) return 0;
    const float a = scrollArea->InverseTransformPoint(card->rt->position()).y;
    const float halfVisible = scrollArea->rect().height / 2;
    if (halfVisible <= 0) return 0;
    const float distance = halfVisible - std::fabs(a);
    // Scrolling starts within one card height of the edge: in an area 1200 high with a half height
    // of 239, once the card is more than 600 - 478 = 122 from the centre.
    if (distance >= 2 * cardHalfHeigh) return 0;
    const float height = listParent->rect().height;
    if (height <= 0) return 0;
    const float step = autoScrollCurve.Evaluate(std::max(distance, 0.0f) / halfVisible) * autoScrollSpeed / height *
                       (a < 0 ? -1.0f : 1.0f);
    scroll->SetVerticalNormalizedPosition(std::clamp(scroll->verticalNormalizedPosition() + step, 0.0f, 1.0f));
    // The view has scrolled by now; 0 only tells Hold not to move the card past the end slots.
    return WithinBounds(card->y() + amount) ? step : 0.0f;
}

void ReordableList::Reorder() {
    if (listParent) {
        // Gathered first, because setting a sibling index shifts the others while they are being
        // read.
        std::vector<platform::GameObject*> children;
        for (int i = 0; i < listParent->childCount(); ++i) children.push_back(listParent->GetChild(i)->gameObject());
        std::stable_sort(children.begin(), children.end(), [](platform::GameObject* a, platform::GameObject* b) {
            auto* ra = a->GetComponent<platform::RectTransform>();
            auto* rb = b->GetComponent<platform::RectTransform>();
            return (ra ? ra->anchoredPosition().y : 0) > (rb ? rb->anchoredPosition().y : 0);
        });
        for (size_t i = 0; i < children.size(); ++i) children[i]->SetSiblingIndex(static_cast<int>(i));
    }
    if (verticalLayout) verticalLayout->SetEnabled(true);
}

// ---- ReordableListCard

void ReordableListCard::Link() {
    if (!rt) rt = GetComponent<platform::RectTransform>();
    KToggle* move = tReposition.get();
    if (!move) return;
    // An existing module is reused, so linking twice adds no second one. The toggle owns the
    // module; this pointer only borrows it.
    targetAnimation = move->GetModuleOfType<TM_RcT_Move>();
    if (!targetAnimation) {
        auto module = std::make_unique<TM_RcT_Move>();
        module->rtrSrc = rt.get();
        targetAnimation = move->AddModule(std::move(module));
    }
}

float ReordableListCard::y() const { return rt ? rt->anchoredPosition().y : 0.0f; }

void ReordableListCard::MoveBy(float amount) {
    if (!rt) return;
    auto p = rt->anchoredPosition();
    rt->SetAnchoredPosition({p.x, p.y + amount});
}

void ReordableListCard::ReorderMove(float distance) {
    if (!targetAnimation || !tReposition || !rt) {
        MoveBy(-distance);
        return;
    }
    const platform::Vector2 here = rt->anchoredPosition();
    targetAnimation->moveOff = {here.x, here.y, 0};
    targetAnimation->moveOn = {here.x, here.y - distance, 0};
    // Snaps to moveOff, the card's present place, so that Show slides from there.
    tReposition->QuickHide();
    tReposition->Show();
}

void ReordableListCard::OnPointerDown(platform::PointerEventData&) {
    if (tHoldVisual) tHoldVisual->Show();
    if (ReordableList* l = list.get()) l->BeginHold(this);
    lastAmount_ = 0;
    KCouroutine::StopStartWithClenup(&holdTask_, Hold(), this);
}

platform::FrameTask ReordableListCard::Hold() {
    while (true) {
        co_await platform::NextFrame{};
        ReordableList* l = list.get();
        if (!l) co_return;
        if (l->AutoScroll(this, lastAmount_) != 0) l->DragCheck(this, lastAmount_);
    }
}

void ReordableListCard::OnPointerUp(platform::PointerEventData&) {
    KCouroutine::StopIfNotNull(&holdTask_, this);
    // After a drag the hiding is left to OnEndDrag, whose callback also reorders.
    if (!isDragging_ && tHoldVisual) tHoldVisual->Hide();
}

void ReordableListCard::OnBeginDrag(platform::PointerEventData& e) {
    KSwipe::OnBeginDrag(e);
    isDragging_ = true;
}

void ReordableListCard::OnDrag(platform::PointerEventData& e) {
    if (!interactable) return;
    lastAmount_ = Delta(e) * DragDistance;
    Drag.Invoke(e.position);
    if (ReordableList* l = list.get()) l->DragCheck(this, lastAmount_);
}

void ReordableListCard::OnEndDrag(platform::PointerEventData& e) {
    KSwipe::OnEndDrag(e);
    lastAmount_ = 0;
    // Hiding may end after the card is gone, so the callback checks a reference instead of using
    // this.
    platform::Ref<ReordableListCard> self(this);
    auto done = [self] {
        ReordableListCard* me = self.get();
        if (!me) return;
        me->isDragging_ = false;
        if (ReordableList* l = me->list.get()) l->Reorder();
    };
    if (tHoldVisual) tHoldVisual->Hide(done);
    else done();
}

}  // namespace Kest
