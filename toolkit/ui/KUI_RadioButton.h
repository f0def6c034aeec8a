#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/core/KInteractable.h"

namespace Kest {

// A button with a selected state: tButtonState shown means selected. A tap
// flips it; the state changes when the flip starts, so IsSelected() and the
// OnToggle argument give the new state while the toggle still moves.
class KUI_RadioButton : public platform::Component,
                        public KInteractable,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler {
public:
    bool interactable = true;
    platform::Ref<KToggle> tButtonState;
    platform::Ref<KToggle> tPressHighlight;
    platform::KestBoolEvent OnToggle;

    // Only the flag: no visual change.
    void SetInteractable(bool state) override;
    bool GetIsInteractable() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    bool IsSelected() const;
    void Select();
    void QuickSelect();
    void Unselect();
    void UnselectNoCallback();
    void ForceUnselect();
    void QuickUnselect();
    void QuickUnselectNoCallbacks();
    void InvokeCurrentState();
    void ToggleTButton();
    // What a tap does: selects when not selected, else unselects, and says so.
    void Flip();

protected:
    // Says once that the required toggle is missing; false then.
    bool HasState();
    void ShowHighlight();
    void HideHighlight();

private:
    bool reportedMissing_ = false;
};

class KUI_RadioButtonText : public KUI_RadioButton {
public:
    platform::Ref<platform::RichTextLabel> text;

    void Set(const std::string& titleContent, std::function<void(bool)> onToggle);
    // Replaces the listeners added in code; those bound by the scene stay.
    void Set(std::function<void(bool)> onToggle);
    void Set(const std::string& textContent);
    std::string GetText() const;
    bool GetState() const { return IsSelected(); }
};

// Press and hold: onClick at the press, again after initialDelay, then every
// repeatDelay until released.
class KUI_ButtonHold : public KUI_RadioButton {
public:
    float initialDelay = 0.5f;
    float repeatDelay = 0.25f;
    platform::KestEvent onClick;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    // Not wired to the click notification; for callers that click it directly.
    void OnPointerClick(platform::PointerEventData& e);

private:
    platform::FrameTask Repeat();

    platform::TaskHandle repeatTask_;
};

}  // namespace Kest
