/*
 * Turns pointer drags into progress for toggles, a state group or a strip of cards. An event's
 * movement becomes a signed fraction of the screen through one delta rule, and deltaDrag carries
 * the result between the begin, drag and end handlers. The toggle and state variants add movements
 * up, divide by the drag distance and, on release, compare progress with a threshold to finish or
 * go back. The card strip instead shifts a shared Progress, to which each card adds its own
 * offset, so Initialize has to build the offsets before the strip can move.
 */
#include "toolkit/animation/KSwipe.h"

#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/services/render/Screen.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/core/Extentions.h"

namespace Kest {

using platform::Mathf;
using platform::PointerEventData;

// ---------------------------------------------------------------- KSwipe

KSwipe::DeltaRule KSwipe::ChooseDelta(Direction direction, bool inverse) {
    // The sign is captured by value, so a rule keeps its inversion for life, while the screen size
    // is read at each event and follows a resize.
    float sign = inverse ? -1.0f : 1.0f;
    if (direction == Direction::Vertical)
        return [sign](const PointerEventData& e) { return sign * e.delta.y / static_cast<float>(platform::Screen::height()); };
    return [sign](const PointerEventData& e) { return sign * e.delta.x / static_cast<float>(platform::Screen::width()); };
}

void KSwipe::Awake() { DeltaEvaluation = ChooseDelta(currentDirection, InverseSwipe); }

// A drag cut short by disabling may get no end event. Left set, the flag would make the next
// OnBeginDrag refuse to start.
void KSwipe::OnDisable() { onConfirmedTouch = false; }

float KSwipe::Delta(const PointerEventData& e) {
    // Covers a drag that comes before Awake has chosen a rule. Once a rule is set, changing
    // currentDirection or InverseSwipe has no effect until DeltaEvaluation is chosen again.
    if (!DeltaEvaluation) DeltaEvaluation = ChooseDelta(currentDirection, InverseSwipe);
    return DeltaEvaluation(e);
}

float KSwipe::SafeDragDistance() {
    // Written as a negated comparison so that NaN is caught along with zero and negatives. The
    // corrected value is stored, so the warning is not repeated on the next event.
    if (!(DragDistance > 0)) {
        platform::Debug::LogWarning("Swipe on " + gameObject()->GetPath() + ": DragDistance " +
                                        std::to_string(DragDistance) + " is not above 0; 1 is used",
                                    this);
        DragDistance = 1;
    }
    return DragDistance;
}

void KSwipe::OnBeginDrag(PointerEventData&) {
    if (interactable && !onConfirmedTouch) {
        deltaDrag = 0;
        onConfirmedTouch = true;
    }
}

void KSwipe::OnDrag(PointerEventData& e) {
    if (!interactable || !onConfirmedTouch) return;
    float distance = SafeDragDistance();
    deltaDrag = Delta(e);
    if (deltaDrag < distance) DragProgress.Invoke(Mathf::Clamp01(deltaDrag / distance));
    Drag.Invoke(e.position);
}

void KSwipe::EndConfirmedDrag() {
    if (interactable && onConfirmedTouch) {
        // State is reset before the event goes out, so a listener already sees the drag as over.
        deltaDrag = 0;
        onConfirmedTouch = false;
        OnDragEnd.Invoke();
    }
    // Also clears the flag when interactable was switched off in mid-drag; that drag ends without
    // OnDragEnd.
    onConfirmedTouch = false;
}

void KSwipe::OnEndDrag(PointerEventData&) { EndConfirmedDrag(); }

// ---------------------------------------------------------------- KSwipeToggle

KToggle* KSwipeToggle::First() {
    KToggle* first = targetToggles.empty() ? nullptr : targetToggles.front().get();
    if (!first)
        platform::Debug::LogError("KSwipeToggle on " + gameObject()->GetPath() + " has no first toggle to drag", this);
    return first;
}

void KSwipeToggle::OnBeginDrag(PointerEventData&) {
    OnDragBegin.Invoke();
    // Starts the sum at the first toggle's present place, so the drag goes on from there without a
    // jump. With progress 0.4 and distance 0.5 the sum starts at 0.2, and a movement of 0.05 gives
    // 0.25 / 0.5 = 0.5.
    if (KToggle* first = First()) deltaDrag = first->progress * SafeDragDistance();
}

void KSwipeToggle::OnDrag(PointerEventData& e) {
    float distance = SafeDragDistance();
    deltaDrag += Delta(e);
    // Only p is clamped. deltaDrag keeps any overshoot, which has to be dragged back before the
    // toggles move again.
    float p = Mathf::Clamp01(deltaDrag / distance);
    for (auto& t : targetToggles)
        if (t) t->Execute(p);
}

void KSwipeToggle::OnEndDrag(PointerEventData&) {
    if (!autoFinish) return;
    // Iterates over a copy, so the loop stays valid if something run by Show or Hide changes
    // targetToggles.
    auto toggles = targetToggles;
    for (auto& ref : toggles) {
        KToggle* t = ref.get();
        if (!t) continue;
        if (t->isOpen) {
            // The threshold is measured from the side the toggle started on. At 0.3 an open toggle
            // closes below 0.7, and a closed one opens above 0.3.
            if (t->progress < 1 - ToggleFinishTreshold) {
                t->Hide();
                OnDragEnd.Invoke();
            } else {
                t->Show();
            }
        } else if (t->progress > ToggleFinishTreshold) {
            t->Show();
        } else {
            t->Hide();
        }
    }
}

void KSwipeToggle::ShowAll() {
    for (auto& t : targetToggles)
        if (t) t->Show();
}
void KSwipeToggle::HideAll() {
    for (auto& t : targetToggles)
        if (t) t->Hide();
}
void KSwipeToggle::QuickShowAll() {
    for (auto& t : targetToggles)
        if (t) t->QuickShow();
}
void KSwipeToggle::QuickHideAll() {
    for (auto& t : targetToggles)
        if (t) t->QuickHide();
}

// ---------------------------------------------------------------- KSwipeToggleNoCallback

void KSwipeToggleNoCallback::OnBeginDrag(PointerEventData&) {
    if (!interactable || onConfirmedTouch) return;
    KToggle* first = TargetToggles.empty() ? nullptr : TargetToggles.front().get();
    if (!first) {
        platform::Debug::LogError("KSwipeToggleNoCallback on " + gameObject()->GetPath() + " has no first toggle to drag",
                                  this);
        return;
    }
    OnDragBegin.Invoke();
    // Set only once a first toggle is found; without one the drag and end handlers do nothing.
    onConfirmedTouch = true;
    deltaDrag = first->progress * SafeDragDistance();
}

void KSwipeToggleNoCallback::OnDrag(PointerEventData& e) {
    if (!interactable || !onConfirmedTouch) return;
    float distance = SafeDragDistance();
    deltaDrag += Delta(e);
    float p = Mathf::Clamp01(deltaDrag / distance);
    for (auto& t : TargetToggles)
        if (t) {
            t->progress = p;
            t->Execute();
        }
}

void KSwipeToggleNoCallback::OnEndDrag(PointerEventData&) {
    if (interactable && onConfirmedTouch) {
        for (auto& ref : TargetToggles) {
            KToggle* t = ref.get();
            if (!t) continue;
            // Same thresholds as KSwipeToggle: a closed toggle at exactly the threshold hides
            // again, an open one at exactly 1 - threshold shows.
            bool hide = t->isOpen ? t->progress < 1 - ToggleFinishTreshold : t->progress <= ToggleFinishTreshold;
            if (hide) t->HideNoCallbacks();
            else t->ShowNoCallbacks();
        }
        // deltaDrag includes the starting offset from OnBeginDrag, so this tests where the drag
        // ended and not how far the finger travelled.
        if (deltaDrag > minDragTreshold) OnDragEnd.Invoke();
    }
    onConfirmedTouch = false;
}

// ---------------------------------------------------------------- KSwipeState

void KSwipeState::IncrementState() {
    KState* s = targetState.get();
    if (!s) return;
    int next = s->currentState + 1;
    // Only the target is chosen here; currentState stays. With three states and currentState 2,
    // next becomes 3 and turns into 0 when looping, or stays at 2 when not.
    if (next >= s->stateCount) next = s->canLoop ? 0 : s->currentState;
    s->targetState = next;
}

void KSwipeState::DecramentState() {
    KState* s = targetState.get();
    if (!s) return;
    int previous = s->currentState - 1;
    // The mirror case: from state 0 of three, the target is 2 when looping and 0 when not.
    if (previous < 0) previous = s->canLoop ? s->stateCount - 1 : s->currentState;
    s->targetState = previous;
}

void KSwipeState::OnBeginDrag(PointerEventData& e) {
    KState* s = targetState.get();
    if (!s) {
        platform::Debug::LogError("KSwipeState on " + gameObject()->GetPath() + " has no state to drag", this);
        CanDrag = false;
        return;
    }
    // The answer is kept for the whole drag, because OnDrag checks CanDrag before it touches the
    // state's progress.
    CanDrag = s->CheckAvailablitity(ForceFinishAnimationOnDrag);
    if (!CanDrag) return;
    OnDragBegin.Invoke();
    deltaDrag = 0;
    // The first movement picks the way, whatever the swipe's axis.
    if (e.delta.x > 0) {
        StartedLeft = false;
        if (InverseSwipe) IncrementState();
        else DecramentState();
    } else {
        StartedLeft = true;
        if (InverseSwipe) DecramentState();
        else IncrementState();
    }
}

void KSwipeState::OnDrag(PointerEventData& e) {
    KState* s = targetState.get();
    if (!CanDrag || !s) return;
    float distance = SafeDragDistance();
    float delta = Delta(e);
    deltaDrag += StartedLeft ? -delta : delta;
    // Dragging back past the starting point holds progress at 0; it does not turn towards the
    // state on the other side.
    s->progress = Mathf::Clamp01(deltaDrag / distance);
    s->Execute();
}

void KSwipeState::OnEndDrag(PointerEventData&) {
    KState* s = targetState.get();
    if (!s) return;
    // Progress at exactly the threshold goes on to the target that OnBeginDrag chose.
    if (s->progress < ToggleFinishTreshold) s->ReturnToCurrent(s->GetStateTime(s->currentState));
    else s->MoveToTarget();
}

// ---------------------------------------------------------------- KSwipeToggleList

void KSwipeToggleList::Awake() {
    KSwipe::Awake();
    if (InitializeOnAwake) Initialize();
}

bool KSwipeToggleList::Ready(const char* operation) {
    // offset runs parallel to currentCards and is indexed with the same i, so a differing count
    // would read out of bounds. Two empty lists pass, which is why OnEndDrag also checks the
    // count.
    if (offset.size() == currentCards.size()) return true;
    platform::Debug::LogError("KSwipeToggleList on " + gameObject()->GetPath() + "." + operation + ": " +
                                  std::to_string(offset.size()) + " offsets for " +
                                  std::to_string(currentCards.size()) + " cards; Initialize first",
                              this);
    return false;
}

float KSwipeToggleList::PlaceOf(int i) const {
    if (i < 0 || i >= static_cast<int>(offset.size())) return 0;
    return Progress + offset[static_cast<size_t>(i)];
}

void KSwipeToggleList::PlaceCard(int i) {
    if (KToggle* card = currentCards[static_cast<size_t>(i)].get()) {
        card->progress = Mathf::Clamp01(PlaceOf(i));
        card->Execute();
    }
}

void KSwipeToggleList::Wrap(int i, bool left, bool right) {
    KToggle* card = currentCards[static_cast<size_t>(i)].get();
    if (!card) return;
    // One cycle is the length of the whole strip. With gap 0.25 and five cards it is 1.25, so a
    // card at -0.05 moves to 1.2. The test reads card->progress, so PlaceCard must run first, and
    // the new offset shows only at the next PlaceCard.
    float cycle = gap * static_cast<float>(CardCount());
    if (left && card->progress <= 0) offset[static_cast<size_t>(i)] += cycle;
    else if (right && card->progress >= 1) offset[static_cast<size_t>(i)] -= cycle;
}

void KSwipeToggleList::Initialize() {
    offset.clear();
    Progress = 0;
    int n = CardCount();
    for (int i = 0; i < n; ++i) {
        // With Progress at 0 this puts card 0 on the lock position and the others one gap apart
        // after it.
        offset.push_back(lockPosition + gap * static_cast<float>(i));
        PlaceCard(i);
    }
    if (restrictedRange) {
        // The lower end brings the last card to the lock position: with four cards and gap 0.25,
        // Progress -0.75 plus offset 1.25 gives 0.5.
        range_ = {-gap * static_cast<float>(n - 1), gap * static_cast<float>(n)};
        return;
    }
    int reorder = carouselfEndItemReorderCount;
    if (reorder > n) {
        platform::Debug::LogError("KSwipeToggleList on " + gameObject()->GetPath() + ": " + std::to_string(reorder) +
                                      " end cards to move round but only " + std::to_string(n) + " cards",
                                  this);
        reorder = n;
    }
    // Moves the last cards one cycle back so that they stand before card 0. Five cards with gap
    // 0.25 and lock 0.5 start at 0.5 to 1.5; moving two puts card 4 at 0.25 and card 3 at 0.
    for (int i = n - 1; i >= n - reorder; --i) {
        offset[static_cast<size_t>(i)] -= gap * static_cast<float>(n);
        PlaceCard(i);
    }
}

void KSwipeToggleList::OnBeginDrag(PointerEventData&) {
    OnDragBegin.Invoke();
    if (interactable && !onConfirmedTouch) {
        deltaDrag = 0;
        onConfirmedTouch = true;
    }
    // The finger takes over from a glide that is still settling.
    KCouroutine::StopIfNotNull(&positionFix_, this);
}

void KSwipeToggleList::OnDrag(PointerEventData& e) {
    // DragDistance multiplies here instead of dividing: at 2, a drag over 0.1 of the screen moves
    // the strip by 0.2.
    float delta = Delta(e) * SafeDragDistance();
    deltaDrag = delta;
    Execute(delta);
}

void KSwipeToggleList::Execute(float delta) {
    if (!Ready("Execute")) return;
    Progress += delta;
    int n = CardCount();
    if (restrictedRange) Progress = Mathf::Clamp(Progress, range_.x, range_.y);
    for (int i = 0; i < n; ++i) {
        PlaceCard(i);
        // Wraps only in the direction of travel; otherwise a card just sent to the far end could
        // be sent straight back on the next step.
        if (!restrictedRange) Wrap(i, delta < 0, delta > 0);
    }
}

int KSwipeToggleList::NearestCard() const {
    int best = 0;
    float bestDistance = INFINITY;
    for (int i = 0; i < static_cast<int>(offset.size()); ++i) {
        float d = std::fabs(PlaceOf(i) - lockPosition);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void KSwipeToggleList::OnEndDrag(PointerEventData&) {
    if (interactable && onConfirmedTouch) deltaDrag = 0;
    onConfirmedTouch = false;
    if (Ready("OnEndDrag") && CardCount() > 0) {
        currentID = NearestCard();
        GoToCard();
    }
    // One notification per drag, once the glide to the chosen card has begun.
    OnDragEnd.Invoke();
}

void KSwipeToggleList::GoToCard() {
    if (!Ready("GoToCard")) return;
    if (currentID < 0 || currentID >= CardCount()) {
        platform::Debug::LogError("KSwipeToggleList on " + gameObject()->GetPath() + ": no card " +
                                      std::to_string(currentID) + " among " + std::to_string(CardCount()),
                                  this);
        return;
    }
    // Measured on the unclamped place, so a card beyond the strip's end is
    // brought to the lock position too.
    float d = PlaceOf(currentID) - lockPosition;
    // Lowering Progress by d lands the card on the lock position: Progress -0.2 with offset 0.75
    // stands at 0.55, so d is 0.05 and the glide ends at -0.25.
    positionFix_ = KCouroutine::StartLerp(
        positionFix_, Progress, Progress - d, autoLockTime,
        [this](float v) {
            Progress = v;
            for (int i = 0; i < CardCount(); ++i) {
                PlaceCard(i);
                // Both ends may wrap, since the glide can run either way.
                if (!restrictedRange) Wrap(i, true, true);
            }
        },
        [this] { OnItemSelected.Invoke(currentID); }, this);
}

void KSwipeToggleList::GoTo(int target) {
    currentID = target;
    GoToCard();
}

void KSwipeToggleList::SnapToNoCallback(int target) {
    if (!Ready("SnapToNoCallback")) return;
    // A glide still running would undo the snap on its next step.
    KCouroutine::StopIfNotNull(&positionFix_, this);
    int n = CardCount();
    // Matches the offsets lockPosition + gap * i: for target 2 and gap 0.25, Progress is -0.5 and
    // offset 1.0 lands on 0.5.
    Progress = -gap * static_cast<float>(target);
    if (restrictedRange) {
        range_ = {-gap * static_cast<float>(n - 1), gap * static_cast<float>(n)};
        for (int i = 0; i < n; ++i) {
            offset[static_cast<size_t>(i)] = lockPosition + gap * static_cast<float>(i);
            PlaceCard(i);
        }
        return;
    }
    // Wrap changes offsets without placing cards, so the second pass shows what the first one
    // moved.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            PlaceCard(i);
            Wrap(i, true, true);
        }
}

void KSwipeToggleList::SearchForChildToggles() {
    // The offsets are left as they were, so Initialize must follow before the strip moves with a
    // new set of cards.
    currentCards.clear();
    for (KToggle* t : TreeExtentions::GetTopLevelComponents<KToggle>(gameObject())) currentCards.emplace_back(t);
}

}  // namespace Kest
