/*
 * Offers pooled radio entries, follows which are selected and hands their labels to a callback.
 * Show picks single or multiple mode by storing one callback and dropping the other, and Add
 * activates entries with their texts. Taps arrive in onRadioButtonSelected, which updates
 * selected_ from the state of the pool. Submit reports from selected_, then deactivates the
 * entries and hides the list, so the next showing needs its entries added again.
 */
#include "toolkit/ui/KUI_SelectionSubmitList.h"

#include "platform/core/GameObject.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

void KUI_SelectionSubmitList::Awake() {
    Link();
    if (showAnim) showAnim->QuickHide();
}

void KUI_SelectionSubmitList::Link() {
    platform::Transform* parent = listParent ? static_cast<platform::Transform*>(listParent.get()) : nullptr;
    pool_ = KPool<KUI_RadioButtonText>(radioPref, parent, 0);
    if (!listParent) return;
    platform::Ref<KUI_SelectionSubmitList> self(this);
    // Entries already placed under listParent, inactive ones included, join the pool and report
    // here like those made by Add.
    for (KUI_RadioButtonText* r : listParent->gameObject()->GetComponentsInChildren<KUI_RadioButtonText>(true)) {
        pool_.pool.emplace_back(r);
        r->Set([self](bool state) {
            if (self) self->onRadioButtonSelected(state);
        });
    }
}

void KUI_SelectionSubmitList::SetTitle(const std::string* title) {
    if (title && titleText) titleText->SetText(*title);
}

void KUI_SelectionSubmitList::Show(Single onSelected) {
    selectMultiple_ = false;
    single_ = std::move(onSelected);
    multiple_ = nullptr;
    selected_.clear();
    if (resize) resize->InitAtEndOfFrame();
    if (showAnim) showAnim->Show();
}

void KUI_SelectionSubmitList::Show(Single onSelected, const std::string& Title) {
    SetTitle(&Title);
    Show(std::move(onSelected));
}

void KUI_SelectionSubmitList::Show(Multiple onSelected) {
    selectMultiple_ = true;
    multiple_ = std::move(onSelected);
    single_ = nullptr;
    selected_.clear();
    if (showAnim) showAnim->Show();
}

void KUI_SelectionSubmitList::Show(Multiple onSelected, const std::string& Title) {
    SetTitle(&Title);
    Show(std::move(onSelected));
}

void KUI_SelectionSubmitList::Add(const std::string& textContent) {
    if (!pool_.templateObject()) return;
    KUI_RadioButtonText* entry = pool_.GetInactiveObject();
    if (!entry) return;
    // A reused entry may still be selected from its last showing. It is reset before activation
    // because the selection scan counts entries that are both active and selected.
    entry->QuickUnselectNoCallbacks();
    entry->gameObject()->SetActive(true);
    // The listener lives in the entry, which may outlast this list, so it holds a reference it can
    // test instead of a bare pointer.
    platform::Ref<KUI_SelectionSubmitList> self(this);
    entry->Set(textContent, [self](bool state) {
        if (self) self->onRadioButtonSelected(state);
    });
}

void KUI_SelectionSubmitList::Add(const std::vector<std::string>& textContents) {
    for (const auto& t : textContents) Add(t);
}

void KUI_SelectionSubmitList::Add(const Template& pref, const std::string& textContent) {
    radioPref = pref;
    platform::Transform* parent = listParent ? static_cast<platform::Transform*>(listParent.get()) : nullptr;
    // The pool keeps the entries it has and copies the new template from now on.
    auto kept = pool_.pool;
    pool_ = KPool<KUI_RadioButtonText>(radioPref, parent, 0);
    pool_.pool = std::move(kept);
    Add(textContent);
}

// The event does not say which entry changed, so the pool is searched. In single mode, with A
// chosen and B tapped, both are selected at first: A is unselected without raising OnToggle, the
// scan then finds B, and selected_ holds B. Tapping B again reports false and empties the
// selection.
void KUI_SelectionSubmitList::onRadioButtonSelected(bool state) {
    auto selectedInPool = [this] {
        std::vector<platform::Ref<KUI_RadioButtonText>> out;
        for (auto& r : pool_.pool)
            if (KUI_RadioButtonText* e = r.get(); e && e->gameObject()->activeSelf() && e->IsSelected()) out.push_back(r);
        return out;
    };
    if (selectMultiple_) {
        // Rebuilt whole on both selecting and unselecting, so labels are reported in pool order,
        // not in the order of the taps.
        selected_ = selectedInPool();
        return;
    }
    if (!state) {
        selected_.clear();
        return;
    }
    KUI_RadioButtonText* previous = selected_.empty() ? nullptr : selected_.front().get();
    if (previous) previous->ForceUnselect();
    auto now = selectedInPool();
    selected_.clear();
    if (!now.empty()) selected_.push_back(now.front());
}

void KUI_SelectionSubmitList::Submit() {
    // With nothing selected no callback runs, yet the list still clears and closes below.
    if (!selected_.empty()) {
        if (selectMultiple_) {
            std::vector<std::string> labels;
            for (auto& r : selected_)
                if (r) labels.push_back(r->GetText());
            if (multiple_) multiple_(labels);
        } else if (single_ && selected_.front()) {
            single_(selected_.front()->GetText());
        }
    }
    Clear();
    single_ = nullptr;
    if (showAnim) showAnim->Hide();
}

void KUI_SelectionSubmitList::Clear() {
    single_ = nullptr;
    selected_.clear();
    // Entries stay in the pool for reuse, and their selected state is left as it is until Add
    // resets it.
    for (auto& r : pool_.pool)
        if (r) r->gameObject()->SetActive(false);
}

void KUI_SelectionSubmitList::ResetLayoutGroup() { ArrangeOnce(LayoutGroup.get(), layoutTask_, this); }

}  // namespace Kest
