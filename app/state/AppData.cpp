/*
 * Keeps the rules of the visitor's progress: entries are found by id, a first visit unlocks one
 * and raises its trail's count, and the stored preferences are passed on to animation, style and
 * text. Data and SaveData go to Data_Controller, which holds the record. The visit and open
 * methods change memory only, so their caller has to call SaveData afterwards.
 */
#include "app/state/AppData.h"

#include <algorithm>

#include "app/scenes/SceneStyle.h"
#include "app/state/Data_Controller.h"
#include "app/state/UIStrings.h"
#include "toolkit/animation/KAnimation_Base.h"

namespace app {

void KUnlockable::Init(std::string _name, int32_t _id) {
    unlockableName = std::move(_name);
    id = _id;
}

KUnlockable* KUnlockables::GetUnlockable(int32_t ID) {
    for (auto& u : data)
        if (u.id == ID) return &u;
    return nullptr;
}

const KUnlockable* KUnlockables::GetUnlockable(int32_t ID) const {
    for (auto& u : data)
        if (u.id == ID) return &u;
    return nullptr;
}

KUnlockable& KUnlockables::GetOrAddUnlockable(int32_t ID, const std::string& name) {
    // An entry already there keeps its stored name; `name` is used only for a new one.
    if (KUnlockable* u = GetUnlockable(ID)) return *u;
    KUnlockable& added = data.emplace_back();
    added.Init(name, ID);
    return added;
}

std::string AppData::FeedbackDataResult::ToString() const {
    return std::to_string(id) + " " + question + " " + answer;
}

std::string AppData::FeedbackDataResults::ToString() const {
    std::string out;
    for (const auto& r : data) out += "\t" + r.ToString();
    return out;
}

AppData& AppData::Data() { return Data_Controller::userData(); }

bool AppData::SaveData() { return Data_Controller::SaveData(); }

namespace {
bool Visit(KUnlockables& list, int32_t& visited, int32_t id, const std::string& title) {
    KUnlockable& entry = list.GetOrAddUnlockable(id, title);
    // Counting only on the change from locked to unlocked keeps repeats out: the first visit to a
    // panel takes the count from 0 to 1 and returns true, the second leaves it at 1 and returns
    // false.
    if (entry.isUnlocked) return false;
    entry.isUnlocked = true;
    ++visited;
    return true;
}
}  // namespace

bool AppData::VisitAV9Panel(int32_t id, const std::string& title) {
    return Visit(av9Unlockables, av9VisitedNumber, id, title);
}

bool AppData::CollectAV11Panel(int32_t id, const std::string& title) {
    return Visit(av11Unlockables, av11VisitedNumber, id, title);
}

void AppData::ApplySettings() const {
    KestAnimationBase::KAnimation_Base::reduceMotion = reduceMotion;
    scene_style::UseHighContrast(highContrast);
    ui_text::SetLanguage(language);
    scene_style::UseTextSize(textSize);
}

void AppData::NoteOpened(AVType trail, int32_t id) {
    lastOpened.trail = trail;
    lastOpened.id = id;
    // Opening panels 3, 5 and 3 again stores 3 and 5 once each, while lastOpened follows every
    // call.
    if (trail == AVType::AV10 && !AV10Opened(id)) av10Opened.push_back(id);
}

bool AppData::AV10Opened(int32_t id) const {
    return std::find(av10Opened.begin(), av10Opened.end(), id) != av10Opened.end();
}

bool AppData::HasProgress() const {
    // Collectable and NULL_ do not count as an opened page.
    if (lastOpened.trail == AVType::AV9 || lastOpened.trail == AVType::AV10 || lastOpened.trail == AVType::AV11)
        return true;
    // Also finds progress in records that have no lastOpened yet. av10Unlockables is left out, as
    // av10Opened holds the visits of that trail.
    for (const KUnlockables* list : {&av9Unlockables, &av11Unlockables})
        for (const KUnlockable& u : list->data)
            if (u.isUnlocked) return true;
    return !av10Opened.empty();
}

}  // namespace app
