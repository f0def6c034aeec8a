/*
 * Implements lookups in the unlock lists, the rule for first visits, and the route from AppData to
 * Data_Controller, which holds and stores the record. Both visit methods go through Visit, each
 * with its own list and counter, and change only memory, so the caller has to call SaveData
 * afterwards.
 */
#include "app/state/AppData.h"

#include "app/state/Data_Controller.h"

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
// The flag and the counter change together, so an entry is counted once: visiting a locked id 3
// twice gives true, then false, and adds 1 in total. An id missing from the list is added first.
bool Visit(KUnlockables& list, int32_t& visited, int32_t id, const std::string& title) {
    KUnlockable& entry = list.GetOrAddUnlockable(id, title);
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

}  // namespace app
