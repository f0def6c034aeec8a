/*
 * Fills UI lists by copying templates under listParent, with a separator before each entry but the
 * first when one is set. The item list also switches its layout group on until the end of the
 * frame and then takes the new content size and show time into its animation. The collection list
 * only asks for the resize. The selection list ties its buttons to one pending callback, which
 * Show sets and Clear drops, so entries can be added before or after Show.
 */
#include "toolkit/ui/KBUI_ItemList.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/TM_RectTransform.h"

namespace Kest {

namespace {

// An empty template is logged and gives null, which the Add methods pass on to their callers.
platform::GameObject* CopyUnder(const Template& pref, platform::Transform* parent) {
    if (!pref) {
        platform::Debug::LogError("List: no template to copy");
        return nullptr;
    }
    return pref->Instantiate(parent ? parent->gameObject() : nullptr);
}

}  // namespace

// ---- KBUI_ItemList

void KBUI_ItemList::Awake() {
    Link();
    if (showAnim) showAnim->QuickHide();
}

void KBUI_ItemList::Link() {
    if (!showAnim) return;
    auto module = std::make_unique<TM_RcT_Size>();
    module->rtrSrc = GetComponent<platform::RectTransform>();
    // The toggle takes over the module; the pointer kept here lets Add set sizeOn later.
    sizeModule_ = showAnim->AddModule(std::move(module));
}

// Separators are children too: three entries with separators between them count as 5.
int KBUI_ItemList::EntryCount() const { return listParent ? listParent->childCount() : 0; }

platform::GameObject* KBUI_ItemList::AddSeperator() {
    if (!seperatorPref || EntryCount() == 0) return nullptr;
    return CopyUnder(seperatorPref, listParent.get());
}

platform::GameObject* KBUI_ItemList::Add(const Template& pref) {
    AddSeperator();
    platform::GameObject* copy = CopyUnder(pref, listParent.get());
    ResetLayoutGroup();
    if (KUI_ContentResize* r = resize.get()) {
        // The list can be destroyed before the frame ends, so the callback holds a reference it
        // can test instead of a bare this.
        platform::Ref<KBUI_ItemList> self(this);
        r->InitAtEndOfFrame([self] {
            KBUI_ItemList* me = self.get();
            if (!me) return;
            KToggle* anim = me->showAnim.get();
            if (me->sizeModule_ && me->resize) me->sizeModule_->sizeOn = me->resize->lastSize;
            if (anim) {
                anim->QuickHide();
                // The show time grows with the list: at 0.1 per item and 5 children it is 0.1 * 6
                // = 0.6.
                anim->time = me->singleItemShowTime * float(me->EntryCount() + 1);
            }
        });
    }
    return copy;
}

void KBUI_ItemList::Clear() {
    if (!listParent) return;
    // Going backwards keeps the remaining indices valid even if a child leaves the parent at once.
    for (int i = listParent->childCount() - 1; i >= 0; --i) platform::Object::Destroy(listParent->GetChild(i)->gameObject());
}

void ArrangeOnce(platform::LayoutGroup* group, platform::TaskHandle& task, platform::Component* host) {
    if (!group) return;
    // The group stays on just long enough to arrange the new content; from the end of the frame it
    // leaves the children alone until the next call.
    group->SetEnabled(true);
    platform::Ref<platform::LayoutGroup> keep(group);
    task = KCouroutine::Start_WaitEndFrame(
        [keep] {
            if (keep) keep->SetEnabled(false);
        },
        host);
}

void KBUI_ItemList::ResetLayoutGroup() { ArrangeOnce(LayoutGroup.get(), layoutTask_, this); }

// ---- KBUI_CollectionList

void KBUI_CollectionList::Awake() {
    Link();
    if (showAnim) showAnim->QuickHide();
}

platform::GameObject* KBUI_CollectionList::Add(const Template& pref) {
    if (seperatorPref && listParent && listParent->childCount() > 0) CopyUnder(seperatorPref, listParent.get());
    platform::GameObject* copy = CopyUnder(pref, listParent.get());
    if (KUI_ContentResize* r = resize.get()) r->InitAtEndOfFrame();
    return copy;
}

void KBUI_CollectionList::Clear() {
    if (!listParent) return;
    for (int i = listParent->childCount() - 1; i >= 0; --i) platform::Object::Destroy(listParent->GetChild(i)->gameObject());
}

// ---- KUI_SelectionList

void KUI_SelectionList::Link() {
    KBUI_ItemList::Link();
    // Emptied first so that linking again does not list a button twice.
    buttons_.clear();
    if (!listParent) return;
    for (KUI_ButtonText* b : listParent->gameObject()->GetComponentsInChildren<KUI_ButtonText>(true)) {
        platform::Ref<KUI_ButtonText> button(b);
        platform::Ref<KUI_SelectionList> self(this);
        // Buttons already under listParent report the same way as those added later.
        b->Set([self, button] {
            if (self && button) self->Report(button.get());
        });
        buttons_.push_back(button);
    }
}

void KUI_SelectionList::Show(Selected onSelected) {
    // Replaces any earlier callback, and is stored before the list appears so that a click finds
    // it.
    pending_ = std::move(onSelected);
    if (showAnim) showAnim->Show();
}

void KUI_SelectionList::Show(Selected onSelected, const std::string& Title) {
    if (titleText) titleText->SetText(Title);
    Show(std::move(onSelected));
}

void KUI_SelectionList::Add(const std::string& textContent) {
    if (!buttonPref) return;
    platform::GameObject* copy = KBUI_ItemList::Add(buttonPref);
    KUI_ButtonText* b = copy ? copy->GetComponent<KUI_ButtonText>() : nullptr;
    if (!b) {
        platform::Debug::LogError("KUI_SelectionList: the entry template has no KUI_ButtonText", this);
        return;
    }
    platform::Ref<KUI_ButtonText> button(b);
    platform::Ref<KUI_SelectionList> self(this);
    b->Set(textContent, [self, button] {
        if (self && button) self->Report(button.get());
    });
    buttons_.push_back(button);
}

void KUI_SelectionList::Add(const std::vector<std::string>& textContents) {
    for (const auto& t : textContents) Add(t);
}

void KUI_SelectionList::Add(const Template& pref, const std::string& textContent) {
    // The template is kept, so later calls with text alone copy it too.
    buttonPref = pref;
    Add(textContent);
}

void KUI_SelectionList::Report(KUI_ButtonText* button) {
    // Clicks before the first Show or after Clear end here.
    if (!pending_ || !button) return;
    std::string label = button->text ? button->text->text() : std::string();
    // A copy: the callback may clear the list or show it again.
    Selected callback = pending_;
    // pending_ stays set, so a second click reports again unless the callback clears the list.
    callback(label);
}

void KUI_SelectionList::Clear() {
    KBUI_ItemList::Clear();
    pending_ = nullptr;
    buttons_.clear();
}

}  // namespace Kest
