#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"

class TM_RcT_Size;

namespace Kest {

using Template = std::shared_ptr<const platform::ObjectTemplate>;

// Lets a layout group place its entries once, then switches it off again at the
// end of the frame; the running switch is kept in `task` on `host`.
void ArrangeOnce(platform::LayoutGroup* group, platform::TaskHandle& task, platform::Component* host);

// A column of entries copied from templates, with separators between them. The
// list grows open with its entries: its show animation takes a little longer for
// each one.
class KBUI_ItemList : public platform::Component {
public:
    platform::Ref<platform::Text> titleText;
    platform::Ref<KUI_ContentResize> resize;
    platform::Ref<platform::RectTransform> listParent;
    Template seperatorPref;
    platform::Ref<KToggle> showAnim;
    float singleItemShowTime = 0.05f;
    platform::Ref<platform::LayoutGroup> LayoutGroup;

    // A copy of the template under listParent, after a separator when there are entries already.
    platform::GameObject* Add(const Template& pref);
    platform::GameObject* AddSeperator();
    virtual void Clear();
    virtual void Link();
    // Lets the layout group place the entries once, then switches it off again.
    virtual void ResetLayoutGroup();

protected:
    void Awake() override;
    int EntryCount() const;

private:
    TM_RcT_Size* sizeModule_ = nullptr;
    platform::TaskHandle layoutTask_;
};

// The same without growing open: a plain collection.
class KBUI_CollectionList : public platform::Component {
public:
    platform::Ref<platform::Text> titleText;
    platform::Ref<KUI_ContentResize> resize;
    platform::Ref<platform::Transform> listParent;
    Template seperatorPref;

    platform::GameObject* Add(const Template& pref);
    virtual void Clear();
    virtual void Link() {}

protected:
    platform::Ref<KToggle> showAnim;
    void Awake() override;
};

// Text buttons; a tap reports the tapped entry's text and the list stays open.
class KUI_SelectionList : public KBUI_ItemList {
public:
    using Selected = std::function<void(const std::string&)>;

    Template buttonPref;

    void Link() override;
    void Show(Selected onSelected);
    void Show(Selected onSelected, const std::string& Title);
    void Add(const std::string& textContent);
    void Add(const std::vector<std::string>& textContents);
    void Add(const Template& pref, const std::string& textContent);
    void Clear() override;
    const std::vector<platform::Ref<KUI_ButtonText>>& buttons() const { return buttons_; }

private:
    void Report(KUI_ButtonText* button);
    std::vector<platform::Ref<KUI_ButtonText>> buttons_;
    Selected pending_;
};

}  // namespace Kest
