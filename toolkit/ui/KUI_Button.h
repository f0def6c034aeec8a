#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// A button that shows its state through a KState: 0 normal, 1 pressed,
// 2 clicked, 3 inactive. The scene gives the state machine those four states.
class KUI_Button : public platform::Component,
                   public platform::IPointerDownHandler,
                   public platform::IPointerUpHandler,
                   public platform::IPointerClickHandler {
public:
    using Action = std::function<void()>;

    bool interactable = true;
    platform::Ref<KState> sPressStates;
    platform::KestEvent onClick;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    // onClick fires at once; the clicked look plays on and returns to normal.
    virtual void OnButtonCliked();
    void OnPointerClick(platform::PointerEventData& e) override;

    void SetActive(bool state);
    void SetQuickActive(bool state);
    // Replaces the listeners added in code; those bound by the scene stay.
    void Set(Action onClick);
};

class KUIB_ButtonTextBase : public KUI_Button {
public:
    using KUI_Button::Set;
    virtual void Set(const std::string& textContent);
    void Set(const std::string& titleContent, Action onClick);
};

class KUI_ButtonText : public KUIB_ButtonTextBase {
public:
    using KUIB_ButtonTextBase::Set;
    platform::Ref<platform::Text> text;
    void Set(const std::string& textContent) override;
};

class KUI_ButtonTextPro : public KUIB_ButtonTextBase {
public:
    using KUIB_ButtonTextBase::Set;
    platform::Ref<platform::RichTextLabel> text;
    void Set(const std::string& textContent) override;
};

// A button whose looks are two toggles: a press flash and a "disabled" overlay.
class KUI_TButton : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IPointerUpHandler,
                    public platform::IPointerClickHandler {
public:
    using Action = std::function<void()>;

    bool interactable = true;
    platform::Ref<KToggle> tOnPress;
    platform::Ref<KToggle> tOnInteractable;
    platform::KestEvent onClick;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    virtual void OnButtonCliked();
    void OnPointerClick(platform::PointerEventData& e) override;

    void QuickUnselect();
    void SetInteractable(bool state);
    void SetQuickActive(bool state);
    void Set(Action onClick);
};

}  // namespace Kest
