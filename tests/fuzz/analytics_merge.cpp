// The cumulative analytics file as the close-out of a session finds it: whatever
// it holds, the session just ended reaches it exactly once, readable sessions
// already there stay, and a file that cannot be read is kept aside unchanged.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "toolkit/analytics/KAnalyticsDataController.h"

using namespace platform;
namespace fs = std::filesystem;

// Plants the input as the cumulative file, counts the sessions a plain read finds in it, then runs
// one session through AddSession, SaveData and SaveCompleteData and compares the result with that
// count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string folder = fuzz::ScratchDir() + "/analytics";
    std::error_code ec;
    // The inputs share one process and one folder. A file set aside for an earlier input could
    // otherwise pass for this one's.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    Application::SetPersistentDataPath(folder);
    // The controller is used through static calls, so sessions of the previous input have to be
    // dropped here.
    KAnalyticsDataController::Forget();
    // Set far above what an input is likely to hold, so that the limit on sessions does not look
    // like a loss.
    KAnalyticsDataController::SetMaxSessions(1000000);
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::Check(Files::WriteAllText(KAnalyticsDataController::CompletePath(), input), "the input is written");

    // What a reader of the file alone makes of it (the oversized sessions left out).
    const size_t before = [&] {
        // The count is taken on a copy in a folder of its own, so that whatever reading does to a
        // bad file, the one under test stays as it was. The data path is shared by the whole
        // process and has to be set back before the merge.
        fs::path copy = fs::path(folder) / "copy";
        fs::create_directories(copy);
        Files::WriteAllText((copy / KAnalyticsDataController::CompleteFileName).string(), input);
        Application::SetPersistentDataPath(copy.string());
        auto read = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
        Application::SetPersistentDataPath(folder);
        fs::remove_all(copy, ec);
        // An unreadable file and an empty list both give 0; the last check tells them apart.
        return read ? read->sessions.size() : size_t(0);
    }();

    KSession ended;
    ended.device_id = "fuzz-device";
    ended.start_time = "2026-01-01 10:00:00";
    ended.end_time = "2026-01-01 10:05:00";
    ended.session_complete = true;
    ended.events.push_back({"mark", "String", "the one just ended", "2026-01-01 10:01:00", {"fuzz"}});
    KAnalyticsDataController::AddSession(ended);
    fuzz::Check(KAnalyticsDataController::SaveData(), "the working file is written");
    const bool merged = KAnalyticsDataController::SaveCompleteData();

    if (!merged) {
        fuzz::Check(Files::Exists(KAnalyticsDataController::WorkingPath()), "a failed close-out keeps the working file");
        return 0;
    }
    fuzz::Check(!Files::Exists(KAnalyticsDataController::WorkingPath()), "a close-out empties the working file");
    auto text = Files::ReadAllText(KAnalyticsDataController::CompletePath());
    fuzz::Check(text.has_value(), "the cumulative file is there");
    auto after = Json::FromJson<KAnalyticsData>(*text);
    fuzz::Check(after.has_value(), "and reads");
    size_t found = 0;
    // The input may itself contain a session equal to this one, so at least one match is asked
    // for, not exactly one.
    for (const KSession& s : after->sessions) found += s == ended;
    fuzz::Check(found >= 1, "the session just ended is in it");
    fuzz::Check(after->sessions.size() >= before, "no readable session is lost");
    for (const KSession& s : after->sessions)
        fuzz::Check(KAnalyticsDataController::SessionProblem(s).empty(), "nothing past the limits is kept in it");
    if (before == 0 && input.find("\"sessions\"") != std::string::npos) {
        // Unreadable or refused: the file as it was is somewhere beside it.
        bool kept = false;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(KAnalyticsDataController::CompleteFileName + ".corrupt-", 0) == 0)
                kept |= Files::ReadAllText(e.path().string()).value_or("") == input;
        // An input that reads well but lists no sessions has nothing to rescue, so it needs no
        // copy set aside.
        auto readable = Json::FromJson<KAnalyticsData>(input);
        fuzz::Check(kept || (readable && readable->sessions.empty()), "an unreadable file is kept aside unchanged");
    }
    return 0;
}
