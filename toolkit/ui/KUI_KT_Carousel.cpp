/*
 * Lays toggles out along a strip and moves them together: a card's progress is the shared Progress
 * plus the offset stored when it was added. The two lists grow in step, so one index serves both.
 * Each added card also lowers range.y by one gap, from which ProgressBounds derives the limits
 * that Execute clamps to.
 */
#include "toolkit/ui/KUI_KT_Carousel.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Kest {

void KUI_KT_Carousel::Initialize(int) { CreateNewCard(); }

void KUI_KT_Carousel::Initialize() {
    if (!currentCards.empty())
        platform::Debug::Log("There are " + std::to_string(currentCards.size()) + " cards", this);
}

KToggle* KUI_KT_Carousel::CreateNewCard() {
    if (!cardTemplate) {
        platform::Debug::LogError("KUI_KT_Carousel: no card template", this);
        return nullptr;
    }
    KToggle* card = cardTemplate->Instantiate<KToggle>(gameObject());
    if (!card) {
        platform::Debug::LogError("KUI_KT_Carousel: the card template has no KToggle", this);
        return nullptr;
    }
    InitializeNewCard(card);
    return card;
}

void KUI_KT_Carousel::AddCard(KToggle* newCard) { InitializeNewCard(newCard); }

void KUI_KT_Carousel::InitializeNewCard(KToggle* newCard) {
    if (!newCard) return;
    // Placed by the count of cards before it: with the default 0.5 and 0.25, the first three cards
    // get 0.5, 0.75 and 1.0.
    const float place = lockPosition + gap * static_cast<float>(currentCards.size());
    offset.push_back(place);
    newCard->ExecuteNoCallbacks(place);
    currentCards.emplace_back(newCard);
    range.y -= gap;
}

void KUI_KT_Carousel::MoveCardToEnd(KToggle*) {}

platform::Vector2 KUI_KT_Carousel::ProgressBounds() const {
    // One gap is added back because the first card needs no travel. Three cards from a zero range
    // give range.y -0.75 and far -0.5; at Progress -0.5 the third card stands at 0.5.
    const float far = range.y + gap;
    return {std::min(0.0f, far), std::max(0.0f, far)};
}

void KUI_KT_Carousel::Execute(float delta) {
    const platform::Vector2 b = ProgressBounds();
    Progress = std::clamp(Progress + delta, b.x, b.y);
    // A card that is gone keeps its slot, so the others hold their places.
    for (size_t i = 0; i < currentCards.size() && i < offset.size(); ++i)
        if (KToggle* card = currentCards[i].get()) card->Execute(Progress + offset[i]);
}

void KUI_KT_Carousel::Clear() {
    for (auto& c : currentCards)
        if (KToggle* card = c.get()) platform::Object::Destroy(card->gameObject());
    currentCards.clear();
    offset.clear();
    Progress = 0;
    range = {0, 0};
}

void KUI_KT_Carousel::OnBeginDrag(platform::PointerEventData& e) { KSwipe::OnBeginDrag(e); }

void KUI_KT_Carousel::OnDrag(platform::PointerEventData& e) {
    if (!interactable || !onConfirmedTouch) return;
    deltaDrag = Delta(e);
    Execute(deltaDrag);
}

void KUI_KT_Carousel::OnEndDrag(platform::PointerEventData& e) { KSwipe::OnEndDrag(e); }

}  // namespace Kest
