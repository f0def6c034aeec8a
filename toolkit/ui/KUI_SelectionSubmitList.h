/*
 * Interface of a list where the user picks entries and then sends the choice. The callback type
 * given to Show sets the mode, Add supplies the entries, and Submit reports the labels and closes.
 * Show leaves the entries alone and Add leaves the selection alone, so a cleared list can be
 * filled before or after Show.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/core/KPool.h"
#include "toolkit/ui/KBUI_ItemList.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace Kest {

// Radio entries and a send button: one choice or several, reported when sent.
// Entries are pooled and come back unselected.
class KUI_SelectionSubmitList : public platform::Component {
public:
    using Single = std::function<void(const std::string&)>;
    using Multiple = std::function<void(const std::vector<std::string>&)>;

    platform::Ref<platform::Text> titleText;
    platform::Ref<KUI_ContentResize> resize;
    // Parent handed to the pool for its entries; those already under it are taken in at Awake.
    platform::Ref<platform::RectTransform> listParent;
    platform::Ref<KToggle> showAnim;
    platform::Ref<platform::LayoutGroup> LayoutGroup;
    platform::Ref<KUI_TButton> sendButton;
    // Template for new entries. The Add overload with a template replaces it for later calls too.
    Template radioPref;

    void Show(Single onSelected);
    void Show(Single onSelected, const std::string& Title);
    // The callback's parameter type selects this overload, so a generic lambda that fits both a
    // string and a vector is ambiguous.
    void Show(Multiple onSelected);
    void Show(Multiple onSelected, const std::string& Title);
    void Add(const std::string& textContent);
    void Add(const std::vector<std::string>& textContents);
    void Add(const Template& pref, const std::string& textContent);
    // Receives the new state of some entry, not which one.
    void onRadioButtonSelected(bool state);
    // Reports the selection (when there is one), then clears and closes.
    void Submit();
    void Clear();
    virtual void ResetLayoutGroup();

    const std::vector<platform::Ref<KUI_RadioButtonText>>& selection() const { return selected_; }
    KPool<KUI_RadioButtonText>& entries() { return pool_; }

protected:
    void Awake() override;

private:
    void Link();
    void SetTitle(const std::string* title);
    // Holds at most one entry in single mode; in multiple mode it follows pool order.
    std::vector<platform::Ref<KUI_RadioButtonText>> selected_;
    Single single_;
    Multiple multiple_;
    bool selectMultiple_ = false;
    KPool<KUI_RadioButtonText> pool_;
    platform::TaskHandle layoutTask_;
};

}  // namespace Kest
