#include "toolkit/analytics/KAnalyticsDataController.h"

#include <algorithm>
#include <ctime>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

using platform::Debug;
using platform::Files;
using platform::Path;

namespace {
// Empty means not loaded yet, which is different from a loaded record that has no sessions.
std::optional<KAnalyticsData> g_data;
unsigned g_generation = 1;
size_t g_maxSessions = 10000;

std::string SessionCount(size_t n) { return std::to_string(n) + (n == 1 ? " session" : " sessions"); }

bool Write(const std::string& path, const KAnalyticsData& data) {
    std::string error;
    if (Files::WriteAllText(path, platform::Json::ToJson(data), &error)) return true;
    Debug::LogError("KT: Could not write " + path + ": " + error);
    return false;
}
}  // namespace

std::string KAnalyticsDataController::WorkingPath() {
    return Path::Combine(platform::Application::persistentDataPath(), FileName);
}

std::string KAnalyticsDataController::CompletePath() {
    return Path::Combine(platform::Application::persistentDataPath(), CompleteFileName);
}

KAnalyticsData& KAnalyticsDataController::currentAnalyticsData() {
    // The path-less LoadJSONFile ends in SetCurrentAnalyticsData on each of its branches, so the
    // dereference below is valid even after a failed read. Do not keep the returned reference
    // across SaveCompleteData or Forget, which destroy the record.
    if (!g_data) LoadJSONFile();
    return *g_data;
}

void KAnalyticsDataController::SetCurrentAnalyticsData(KAnalyticsData data) {
    g_data = std::move(data);
    ++g_generation;
}

// Appending leaves the generation alone because existing indexes stay valid. Pointers and
// references to sessions may not, since push_back can move the vector's storage.
void KAnalyticsDataController::AddSession(const KSession& session) { currentAnalyticsData().sessions.push_back(session); }

std::string KAnalyticsDataController::MoveAside(const std::string& path) {
    std::string target, error;
    if (!Files::SetAside(path, &target, &error)) {
        Debug::LogError("KT: Could not set " + path + " aside: " + error);
        return {};
    }
    Debug::LogWarning("KT: Damaged file kept as " + target);
    return target;
}

std::optional<KAnalyticsData> KAnalyticsDataController::LoadJSONFile(const std::string& _fileName, bool* damaged) {
    if (damaged) *damaged = false;
    const std::string path = Path::Combine(platform::Application::persistentDataPath(), _fileName);
    if (!Files::Exists(path)) return std::nullopt;
    std::string error;
    auto text = Files::ReadAllText(path, &error, kMaxFileBytes);
    std::optional<KAnalyticsData> data;
    if (text && text->find_first_not_of(" \t\r\n") == std::string::npos) error = "the file is empty";
    else if (text) data = platform::Json::FromJson<KAnalyticsData>(*text, &error);
    if (!data) {
        Debug::LogError("KAnalyticsDatController: Could not parse JSON " + path + ": " + error);
        if (damaged) *damaged = true;
        return data;
    }
    // Sessions the server would refuse (texts past its limits) are taken out here, so
    // they never ride along in an upload; the file as it was is kept beside it.
    std::vector<std::string> reasons;
    std::erase_if(data->sessions, [&](const KSession& s) {
        std::string why = SessionProblem(s);
        if (!why.empty() && reasons.size() < 5) reasons.push_back(why);
        return !why.empty();
    });
    if (!reasons.empty()) {
        std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
        for (int n = 2; Files::Taken(aside); ++n) aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
        std::string list;
        for (const std::string& r : reasons) list += (list.empty() ? "" : "; ") + r;
        if (Files::WriteAllText(aside, *text) && Write(path, *data))
            Debug::LogError("KT: " + path + " held sessions past the limits (" + list + "); left them out, the file as it was is kept as " + aside);
        else
            Debug::LogError("KT: " + path + " holds sessions past the limits (" + list + "); left them out in memory");
    }
    return data;
}

std::string KAnalyticsDataController::SessionProblem(const KSession& s) {
    auto over = [](const std::string& what, const std::string& text, size_t limit) {
        return text.size() > limit ? what + " of " + std::to_string(text.size()) + " bytes" : std::string();
    };
    for (auto [what, text] : {std::pair{"a device_id", &s.device_id}, std::pair{"a version", &s.version},
                              std::pair{"a platform", &s.platform}, std::pair{"a start_time", &s.start_time},
                              std::pair{"an end_time", &s.end_time}})
        if (auto why = over(what, *text, kMaxNameBytes); !why.empty()) return why;
    for (const KAnalyticsEvent& e : s.events) {
        for (auto [what, text] : {std::pair{"an event key", &e.key}, std::pair{"an event type", &e.type},
                                  std::pair{"an event time", &e.timeDate}})
            if (auto why = over(what, *text, kMaxNameBytes); !why.empty()) return why;
        if (auto why = over("event data", e.data, kMaxEventDataBytes); !why.empty()) return why;
        for (const std::string& tag : e.tags)
            if (auto why = over("a tag", tag, kMaxNameBytes); !why.empty()) return why;
    }
    return "";
}

void KAnalyticsDataController::LoadJSONFile() {
    Debug::Log("KT: LoadJSONFile");
    const std::string path = WorkingPath();
    if (Files::Exists(path)) {
        Debug::Log("KT: File Exists");
        Debug::Log("KT: From " + path);
        bool damaged = false;
        auto data = LoadJSONFile(FileName, &damaged);
        if (data) {
            Debug::Log("KT: Load Sucessful");
            Debug::Log("KT: Loaded " + SessionCount(data->sessions.size()));
            SetCurrentAnalyticsData(std::move(*data));
            return;
        }
        Debug::Log("KT: Could not load, in exception");
        // Its sessions may still be read by hand; never overwrite them.
        if (MoveAside(path).empty()) {
            // Could not move it: keep working in memory and leave the file alone.
            SetCurrentAnalyticsData({});
            return;
        }
    }
    Debug::Log("KT: File failed to load making a new one");
    SetCurrentAnalyticsData({});
    if (Write(path, *g_data)) Debug::Log("KT: Wrote new file");
}

// With nothing in memory, the argument loads the stored record first, so a save made before any
// other call writes those sessions back.
bool KAnalyticsDataController::SaveData() { return Write(WorkingPath(), currentAnalyticsData()); }

bool KAnalyticsDataController::SaveCompleteData() {
    Debug::Log("KT: Saving complete data");
    // Works on a copy, so a failed write further down returns with the working record unchanged
    // and the close-out can be tried again.
    KAnalyticsData merged = currentAnalyticsData();
    const std::string completePath = CompletePath();
    if (Files::Exists(completePath)) {
        Debug::Log("KT: Complete file exists");
        bool damaged = false;
        auto old = LoadJSONFile(CompleteFileName, &damaged);
        if (old) {
            Debug::Log("KT: Loaded " + SessionCount(old->sessions.size()) + " from " + completePath);
            // A close-out killed after the cumulative write left its batch in the
            // working file too: those sessions are there already.
            std::erase_if(merged.sessions, [&](const KSession& s) {
                // Sessions have no id, so a match means that every field is equal, events
                // included.
                return std::find(old->sessions.begin(), old->sessions.end(), s) != old->sessions.end();
            });
            // This must follow the filter above: run after the insert, the filter would match the
            // old sessions too and erase them.
            merged.sessions.insert(merged.sessions.end(), old->sessions.begin(), old->sessions.end());
        } else if (damaged && MoveAside(completePath).empty()) {
            return false;  // neither replace nor lose it
        }
    }
    if (merged.sessions.size() > g_maxSessions) {
        Debug::LogWarning("KT: Keeping the newest " + SessionCount(g_maxSessions) + "; " +
                          std::to_string(merged.sessions.size() - g_maxSessions) + " older dropped");
        // Cuts from the back, where the older file's sessions were just placed. With a limit of
        // 100, 3 new and 99 old sessions become 3 new and 97 old.
        merged.sessions.resize(g_maxSessions);
    }
    // The cumulative file first: until it is safely written the working file stays.
    if (!Write(completePath, merged)) return false;
    Files::Delete(WorkingPath());
    g_data.reset();
    ++g_generation;
    return true;
}

unsigned KAnalyticsDataController::generation() { return g_generation; }
// At least one session is kept, so a limit of 0 cannot empty the cumulative file.
void KAnalyticsDataController::SetMaxSessions(size_t n) { g_maxSessions = std::max<size_t>(n, 1); }
size_t KAnalyticsDataController::maxSessions() { return g_maxSessions; }

void KAnalyticsDataController::Forget() {
    g_data.reset();
    ++g_generation;
}
