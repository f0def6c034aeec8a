/*
 * Fits UI rectangles to their content, at once or from a coroutine that first waits for frame ends
 * or seconds. Awake links the references, Start runs the layouts its flags ask for, and the timed
 * variants end in the virtual InitLayout, where a derived class does its own measuring. A content
 * area lays out its listed texts and areas first, then encloses its child rectangles and writes
 * the result through SetSize. Text boxes take their height from the label; the image variant only
 * logs.
 */
#include "toolkit/ui/KBUI_LayoutBase.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"

namespace Kest {

namespace {
// Shortens a number for the log: to_string writes six decimals, so 12.5 arrives as "12.500000" and
// leaves as "12.5", while 3 is cut to "3." and then loses the point too.
std::string Num(float v) {
    std::string s = std::to_string(v);
    // Trailing zeros say nothing in a log line.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}
}  // namespace

// ---------------------------------------------------------------- KBUI_LayoutBase

void KBUI_LayoutBase::Awake() { Link(); }

void KBUI_LayoutBase::Start() {
    if (runOnLaunch) InitLayout();
    if (runDelayedLaunch) InitAtEndOfFrame();
}

// The base measures nothing. Overrides call it first so that linkOnInit refreshes their references
// before they are used.
void KBUI_LayoutBase::InitLayout() {
    if (linkOnInit) Link();
}

// The inner call is virtual, so a derived layout is done before the callback runs. The callback
// also runs when that layout gave up early.
void KBUI_LayoutBase::InitLayout(Action onTempEnd) {
    InitLayout();
    if (onTempEnd) onTempEnd();
}

void KBUI_LayoutBase::InitLayout(SizeAction) {}

void KBUI_LayoutBase::Link() {
    platform::Canvas* canvas = GetComponentInParent<platform::Canvas>(true);
    MainParentCanvas.Reset(canvas ? canvas->rootCanvas() : nullptr);
}

platform::FrameTask KBUI_LayoutBase::AfterFrameEnds(int frames, Action onTempEnd) {
    for (int i = 0; i < frames; ++i) co_await platform::WaitForEndOfFrame{};
    InitLayout(std::move(onTempEnd));
}

platform::TaskHandle KBUI_LayoutBase::InitAtEndOfFrame() { return InitAtEndOfFrame(nullptr); }
platform::TaskHandle KBUI_LayoutBase::InitAtEndOfFrame(Action onTempEnd) {
    return StartCoroutine(AfterFrameEnds(1, std::move(onTempEnd)));
}
platform::TaskHandle KBUI_LayoutBase::InitAtEndOfSecondFrame() { return InitAtEndOfSecondFrame(nullptr); }
platform::TaskHandle KBUI_LayoutBase::InitAtEndOfSecondFrame(Action onTempEnd) {
    return StartCoroutine(AfterFrameEnds(2, std::move(onTempEnd)));
}
platform::TaskHandle KBUI_LayoutBase::InitAtEndOfSeconds(float seconds) { return InitAtEndOfSeconds(seconds, nullptr); }
platform::TaskHandle KBUI_LayoutBase::InitAtEndOfSeconds(float seconds, Action onTempEnd) {
    // The lambda takes what it needs as parameters, which live on in the coroutine's frame.
    // Captures would die with the lambda object when this method returns, before the wait is over.
    auto routine = [](KBUI_LayoutBase* self, float wait, Action then) -> platform::FrameTask {
        co_await platform::WaitForSeconds(wait);
        self->InitLayout(std::move(then));
    };
    return StartCoroutine(routine(this, seconds, std::move(onTempEnd)));
}

// ---------------------------------------------------------------- KUI_ContentResize

void KUI_ContentResize::Link() {
    // Cleared first because Link can run again on each layout (linkOnInit) and would otherwise
    // list every text twice. changingAreas is not filled here.
    changingText.clear();
    for (KUI_TextProResize* t : GetComponentsInChildren<KUI_TextProResize>())
        changingText.emplace_back(t);
    KBUI_LayoutBase::Link();
}

platform::RectTransform* KUI_ContentResize::Target() {
    if (!resizeTarget) {
        platform::Debug::LogError("KUI_ContentResize on " + gameObject()->GetPath() + " has no rectangle to size", this);
        return nullptr;
    }
    return resizeTarget.get();
}

// The target's direct children are the candidates when lookRecursivly is off. A missing target
// goes in as null and is reported by Resize, after the children were laid out.
void KUI_ContentResize::InitLayout() {
    platform::RectTransform* target = resizeTarget.get();
    Resize(true, target ? target->gameObject() : nullptr);
}

void KUI_ContentResize::InitChildrenOnly() {
    for (auto& t : changingText)
        if (t) t->InitLayout();
    // Areas follow the texts they may enclose and run from last to first, so an area listed after
    // its container is sized before it. An area must not reach itself through these lists, or the
    // calls never end.
    for (auto it = changingAreas.rbegin(); it != changingAreas.rend(); ++it)
        if (*it) (*it)->InitLayout();
}

void KUI_ContentResize::Resize(bool initializeChildren, platform::GameObject* directParent) {
    // The qualified name runs the base step only; a plain InitLayout() would dispatch to the
    // override and come back here endlessly.
    KBUI_LayoutBase::InitLayout();
    // Has to precede the measuring, since it changes the sizes of the children.
    if (initializeChildren) InitChildrenOnly();
    platform::RectTransform* target = Target();
    if (!target) return;

    auto* own = dynamic_cast<platform::RectTransform*>(transform());
    std::vector<platform::RectTransform*> candidates;
    if (lookRecursivly) {
        for (auto* r : GetComponentsInChildren<platform::RectTransform>())
            if (r != own) candidates.push_back(r);
    } else if (directParent) {
        for (auto& child : directParent->children()) {
            if (child->IsDestroyed() || !child->activeInHierarchy()) continue;
            auto* r = dynamic_cast<platform::RectTransform*>(child->transform());
            if (r && r != own) candidates.push_back(r);
        }
    }
    // With nothing to enclose the old size stays and OnLayoutChanged does not fire; going on would
    // compute a size from the start values.
    if (candidates.empty()) return;

    // Both edges are read from the children's offsets, in the target's own
    // space. (The world position is not mixed in: it is in other units, and a
    // child scrolled below the screen would stretch the area.)
    float lowestY = 1000000, highestY = -1000000, lowestX = 1000000, highestX = -1000000;
    for (auto* c : candidates) {
        platform::Vector2 lo = c->offsetMin(), hi = c->offsetMax();
        if (Vertical) {
            if (shouldDebug)
                platform::Debug::Log("Vertical highest Comparison : New Vaule = " + Num(hi.y) + ", Current = " +
                                         Num(highestY),
                                     this);
            // Children spanning -120 to -10 and -300 to -130 leave the edges at -300 and -10; with
            // a verticalPadding of 20 the height becomes 290 + 20 = 310.
            lowestY = std::min(lowestY, lo.y);
            highestY = std::max(highestY, hi.y);
        }
        if (Horizontal) {
            if (shouldDebug) {
                platform::Debug::Log("Horiztonal Lowest Comparison : New Vaule = " + Num(hi.x) + ", Current = " +
                                         Num(highestX),
                                     this);
                platform::Debug::Log("Horiztonal Highest Comparison : New Vaule = " + Num(hi.x) + ", Current = " +
                                         Num(highestX),
                                     this);
            }
            lowestX = std::min(lowestX, lo.x);
            highestX = std::max(highestX, hi.x);
        }
    }

    // An axis that is switched off keeps its present size, and its untouched start values are not
    // used. With both off nothing is resized.
    platform::Rect current = target->rect();
    if (Vertical && Horizontal)
        SetSize(highestX - lowestX + horizontalPadding, highestY - lowestY + verticalPadding);
    else if (Vertical)
        SetSize(current.width, highestY - lowestY + verticalPadding);
    else if (Horizontal)
        SetSize(highestX - lowestX + horizontalPadding, current.height);
}

void KUI_ContentResize::SetSize(platform::Vector2 newSize) {
    platform::RectTransform* target = Target();
    if (!target) return;
    target->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, newSize.x);
    target->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Vertical, newSize.y);
    // Stored before the event, so a listener finds the new lastSize and a rectangle already
    // changed on both axes.
    lastSize = newSize;
    OnLayoutChanged.Invoke();
}

// ---------------------------------------------------------------- KUI_TextProResize

bool KUI_TextProResize::LookUp() {
    if (!textBox) textBox.Reset(GetComponentInChildren<platform::RichTextLabel>());
    if (!targetRect) targetRect.Reset(dynamic_cast<platform::RectTransform*>(transform()));
    if (textBox && targetRect) return true;
    platform::Debug::LogError("KUI_TextProResize on " + gameObject()->GetPath() +
                                  (textBox ? " has no rectangle to size" : " has no label below it"),
                              this);
    return false;
}

// Call only after LookUp has succeeded, as textBox is used unchecked. A preferred height of 48
// with a padding of 8 gives 56.
float KUI_TextProResize::WantedHeight() const { return textBox->preferredHeight() + verticalPadding; }

void KUI_TextProResize::InitLayout() {
    KBUI_LayoutBase::InitLayout();
    if (!LookUp()) return;
    targetRect->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Vertical, WantedHeight());
    OnLayoutChanged.Invoke();
}

// Passes on the present width with the height the text wants. If LookUp fails the callback is not
// called, unlike in the Action overload.
void KUI_TextProResize::InitLayout(SizeAction onTempEnd) {
    KBUI_LayoutBase::InitLayout();
    if (!LookUp()) return;
    OnLayoutChanged.Invoke();
    if (onTempEnd) onTempEnd({targetRect->rect().width, WantedHeight()});
}

// ---------------------------------------------------------------- KUI_ImageResize

void KUI_ImageResize::Link() {
    // Replaces an assigned image or rectangle, even with null when this object has none.
    target.Reset(GetComponent<platform::Image>());
    targetRect.Reset(dynamic_cast<platform::RectTransform*>(transform()));
    KBUI_LayoutBase::Link();
}

void KUI_ImageResize::InitLayout() {
    KBUI_LayoutBase::InitLayout();
    platform::Sprite* sprite = target ? target->sprite() : nullptr;
    if (!sprite) {
        platform::Debug::LogWarning("KUI_ImageResize on " + gameObject()->GetPath() + " has no sprite", this);
        return;
    }
    platform::Bounds b = sprite->bounds();
    platform::Vector4 border = sprite->border();
    platform::Rect r = sprite->rect();
    platform::Debug::Log("sprite:bounds " + b.center.ToString() + " " + b.size().ToString(), this);
    platform::Debug::Log("sprite:border (" + Num(border.x) + ", " + Num(border.y) + ", " + Num(border.z) + ", " +
                             Num(border.w) + ")",
                         this);
    platform::Debug::Log("sprite:rect (x:" + Num(r.x) + ", y:" + Num(r.y) + ", width:" + Num(r.width) + ", height:" +
                             Num(r.height) + ")",
                         this);
    platform::Debug::Log("sprite:texture.width " + std::to_string(sprite->texture() ? sprite->texture()->width() : 0),
                         this);
    if (targetRect) platform::Debug::Log(targetRect->rect().size().ToString(), this);
}

}  // namespace Kest
