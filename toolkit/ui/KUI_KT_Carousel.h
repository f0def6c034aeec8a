#pragma once

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// A plain drag carousel: each card is a toggle whose progress places it across
// the strip (Progress + its offset); horizontal drags move them together.
// No settling, no wrapping.
class KUI_KT_Carousel : public KSwipe {
public:
    std::shared_ptr<platform::ObjectTemplate> cardTemplate;  // its root holds a KToggle
    std::vector<platform::Ref<KToggle>> currentCards;
    std::vector<float> offset;
    float gap = 0.25f;
    float lockPosition = 0.5f;
    float Progress = 0.5f;
    // Only y is read: the strip's far bound is range.y + gap.
    platform::Vector2 range;

    void Initialize(int Count);
    void Initialize();
    KToggle* CreateNewCard();
    void AddCard(KToggle* newCard);
    void InitializeNewCard(KToggle* newCard);
    void MoveCardToEnd(KToggle* newCard);
    void Execute(float delta);
    void Clear();

    // The bounds Progress is held within, lower first. When the far bound
    // falls below 0 (more cards than the set range holds) the two swap, so the
    // strip still travels over every card instead of locking up.
    platform::Vector2 ProgressBounds() const;

    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;
};

}  // namespace Kest
