#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/EventSystem.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// Turns a finger drag on a UI element into animation progress: each drag
// event becomes a fraction of the screen (DragDistance of it is a full drag).
class KSwipe : public platform::Component,
               public platform::IBeginDragHandler,
               public platform::IDragHandler,
               public platform::IEndDragHandler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };
    using DeltaRule = std::function<float(const platform::PointerEventData&)>;

    bool interactable = true;
    platform::KestEvent OnDragBegin;
    platform::KestEvent OnDragEnd;
    platform::KestDragEvent Drag;
    platform::KestDragProgressEvent DragProgress;
    // 0 or less is taken as 1 (and said), so progress never divides by zero.
    float DragDistance = 1;
    float deltaDrag = 0;
    DeltaRule DeltaEvaluation;
    Direction currentDirection = Direction::Horizontal;
    bool InverseSwipe = false;
    bool onConfirmedTouch = false;

    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;

    // The delta rule for a direction and inversion.
    static DeltaRule ChooseDelta(Direction direction, bool inverse);

protected:
    // Chooses DeltaEvaluation from currentDirection and InverseSwipe.
    void Awake() override;
    void OnDisable() override;

    float Delta(const platform::PointerEventData& e);
    // DragDistance, put right first when it is not a positive number.
    float SafeDragDistance();
    // The base end-of-drag step.
    void EndConfirmedDrag();
};

// Opens and closes toggles by hand and finishes them when the finger lifts.
class KSwipeToggle : public KSwipe {
public:
    std::vector<platform::Ref<KToggle>> targetToggles;
    float ToggleFinishTreshold = 0.3f;
    bool autoFinish = true;

    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;

    void ShowAll();
    void HideAll();
    void QuickShowAll();
    void QuickHideAll();

private:
    KToggle* First();
};

// The same without any toggle event.
class KSwipeToggleNoCallback : public KSwipe {
public:
    std::vector<platform::Ref<KToggle>> TargetToggles;
    float ToggleFinishTreshold = 0.3f;
    float minDragTreshold = 0;

    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;
};

// Drags a KState towards its next or previous state.
class KSwipeState : public KSwipe {
public:
    platform::Ref<KState> targetState;
    float ToggleFinishTreshold = 0.3f;
    bool StartedLeft = true;
    bool ForceFinishAnimationOnDrag = true;
    bool CanDrag = true;

    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;

    void IncrementState();
    void DecramentState();
};

// A carousel of toggles: every card's progress is its place across the strip
// (Progress + its offset); the strip settles on the card nearest lockPosition.
class KSwipeToggleList : public KSwipe {
public:
    platform::KestIntEvent OnItemSelected;
    bool InitializeOnAwake = true;
    std::vector<platform::Ref<KToggle>> currentCards;
    bool restrictedRange = true;
    std::vector<float> offset;
    float gap = 0.25f;
    float lockPosition = 0.5f;
    int carouselfEndItemReorderCount = 2;
    int currentID = 0;
    float autoLockTime = 0.1f;
    float Progress = 0.5f;

    void Initialize();
    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;

    void Execute(float delta);
    void GoToCard();
    void GoTo(int target);
    void SnapToNoCallback(int target);
    void SearchForChildToggles();

    // Index of the card nearest lockPosition; the lower index on a tie.
    int NearestCard() const;
    // Where card i stands on the strip before clamping.
    float PlaceOf(int i) const;
    platform::Vector2 range() const { return range_; }
    bool isSettling() const { return positionFix_.IsRunning(); }

protected:
    void Awake() override;

private:
    int CardCount() const { return static_cast<int>(currentCards.size()); }
    bool Ready(const char* operation);
    void PlaceCard(int i);
    // Moves a card that left one end a full cycle to the other end.
    void Wrap(int i, bool leftOnly, bool rightOnly);

    platform::Vector2 range_;
    platform::TaskHandle positionFix_;
};

}  // namespace Kest
