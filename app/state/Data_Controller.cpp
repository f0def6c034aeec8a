#include "app/state/Data_Controller.h"

#include <optional>
#include <type_traits>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "toolkit/core/KProgressSave.h"

using namespace platform;

namespace app {

namespace {

// One record for the life of the process: ClearData and reloads assign to it,
// so it never moves.
AppData& Record() {
    static AppData record;
    return record;
}

bool g_loaded = false;
std::string g_folder;  // the data folder the record belongs to

// Fields of the wrong kind keep their new-record values and are listed in
// `skipped`: one bad field must not cost the visitor the rest of the record.
std::optional<AppData> Parse(const std::string& text, std::string* error, std::vector<std::string>* skipped) {
    Json::Document doc;
    if (!doc.Parse(text, error)) return std::nullopt;
    if (doc.root().kind() != Json::Kind::Object) {
        *error = std::string("expected a record, found ") + Json::Node::KindName(doc.root().kind());
        return std::nullopt;
    }
    AppData data;  // keys the file lacks keep their new-record values
    if (!Json::ReadValue(doc.root(), data, "", error, skipped)) return std::nullopt;
    return data;
}

std::string JoinReasons(const std::vector<std::string>& reasons) {
    std::string out;
    for (const std::string& r : reasons) out += (out.empty() ? "" : "; ") + r;
    return out;
}

// Keeps a damaged file for a person to look at; never replaces an earlier one.
// `outcome` says what the store does instead ("started a new progress record").
void MoveAside(const std::string& path, const std::string& problem, const std::string& outcome) {
    std::string aside, error;
    if (Files::SetAside(path, &aside, &error)) {
        Debug::LogError("the progress file " + path + " " + problem + "; moved it to " + aside + " and " + outcome);
    } else {
        Debug::LogError("the progress file " + path + " " + problem + " and could not be moved to " + aside + " (" +
                        error + "); " + outcome);
    }
}

void Load() {
    g_folder = Application::persistentDataPath();
    g_loaded = true;
    std::string path = Data_Controller::FilePath();
    // A save killed between writing and renaming leaves its temporary file behind.
    Files::RemoveLeftoverTemporaries(path);
    if (!Files::Exists(path)) {
        // A FIFO, a device or a link to nothing is kept for a person to look at, not replaced unseen.
        if (Files::Taken(path))
            MoveAside(path, "is " + Files::Describe(path) + ", not a regular file", "started a new progress record");
        Record() = AppData{};
        Data_Controller::SaveData();
        return;
    }
    std::string error;
    std::vector<std::string> skipped;
    if (auto text = Files::ReadAllText(path, &error)) {
        if (auto data = Parse(*text, &error, &skipped)) {
            Record() = std::move(*data);
            if (skipped.empty()) return;
            MoveAside(path, "has fields that cannot be read (" + JoinReasons(skipped) + ")",
                      "kept every other field, the unreadable ones as in a new record");
            Data_Controller::SaveData();
            return;
        }
    } else {
        error = "reading failed: " + error;
    }
    MoveAside(path, "cannot be read (" + error + ")", "started a new progress record");
    Record() = AppData{};
    Data_Controller::SaveData();
}

// Toolkit work that changes the record (content fetches, the download list) saves it through this.
const bool kSaverInstalled = (KProgressSave::Set([] { return Data_Controller::SaveData(); }), true);

}  // namespace

AppData& Data_Controller::userData() {
    if (!g_loaded || g_folder != Application::persistentDataPath()) {
        Load();
        Record().ApplySettings();
    }
    return Record();
}

std::string Data_Controller::FilePath() { return Path::Combine(Application::persistentDataPath(), FileName); }

bool Data_Controller::SaveData() {
    std::string text = Json::ToJson(userData());
    std::string path = FilePath();
    std::string error;
    if (!Files::WriteAllText(path, text, &error)) {
        Debug::LogError("cannot save the progress record to " + path + ": " + error +
                        "; keeping it in memory and trying again at the next save");
        return false;
    }
    return true;
}

void Data_Controller::ClearData() {
    // Starting again forgets what was seen, not how the visitor likes the guide to behave.
    AppData fresh;
    fresh.reduceMotion = userData().reduceMotion;
    fresh.highContrast = userData().highContrast;
    fresh.language = userData().language;
    fresh.textSize = userData().textSize;
    userData() = std::move(fresh);
    SaveData();
}

bool Data_Controller::InitialiseFirstRun(const AV9Data& av9, const AV10Data& av10, const AV11Data& av11) {
    AppData& data = userData();
    if (!data.firstRunFlags.firstRun) return false;
    data.firstRunFlags.firstRun = false;

    auto entriesOf = [](const auto& panels) {
        KUnlockables list;
        for (const auto& panel : panels)
            if (panel) list.data.emplace_back().Init(panel->title, panel->id);
        return list;
    };
    data.av9Unlockables = entriesOf(av9.tapestryData.data);
    data.av10Unlockables = entriesOf(av10.tapestryData.data);
    data.av11Unlockables = entriesOf(av11.tapestryData.data);

    auto panelZero = [](const auto& panels) -> std::remove_cvref_t<decltype(panels.front())> {
        for (const auto& panel : panels)
            if (panel && panel->id == 0) return panel;
        return nullptr;
    };
    data.selectedAV9Audio = panelZero(av9.tapestryData.data);
    data.selectedAV11Panel = panelZero(av11.tapestryData.data);
    SaveData();
    return true;
}

int Data_Controller::AddEntriesForNewPanels(const AV9Data& av9, const AV10Data& av10, const AV11Data& av11) {
    AppData& data = userData();
    int added = 0;
    auto add = [&added](KUnlockables& list, const auto& panels) {
        for (const auto& panel : panels) {
            if (!panel || list.GetUnlockable(panel->id)) continue;
            list.data.emplace_back().Init(panel->title, panel->id);
            ++added;
        }
    };
    add(data.av9Unlockables, av9.tapestryData.data);
    add(data.av10Unlockables, av10.tapestryData.data);
    add(data.av11Unlockables, av11.tapestryData.data);
    if (added > 0) SaveData();
    return added;
}

void Data_Controller::ResetForTests() {
    g_loaded = false;
    g_folder.clear();
    Record() = AppData{};
}

}  // namespace app
