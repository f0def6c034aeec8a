#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/analytics/KSession.h"

// The recorder's store: a working file with the sessions not yet closed out, and a
// cumulative file that collects every finished batch, newest first. Both are
// written whole and atomically; a session reaches the cumulative file exactly once
// even when the program is killed between the two writes of a close-out.
class KAnalyticsDataController {
public:
    static inline const std::string FileName = "KAnalyticsData.json";
    static inline const std::string CompleteFileName = "KAnalyticsData_Complete.json";
    // What the server takes of one text (ids, keys, names) and of an event's data;
    // the most either file is read up to.
    static constexpr size_t kMaxNameBytes = 200;
    static constexpr size_t kMaxEventDataBytes = 64 * 1024;
    static constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;
    // Why the server would refuse the session, or "".
    static std::string SessionProblem(const KSession& s);

    // The working record; loaded (or made) on first use.
    static KAnalyticsData& currentAnalyticsData();
    static void SetCurrentAnalyticsData(KAnalyticsData data);
    // Appends without saving.
    static void AddSession(const KSession& session);

    static void LoadJSONFile();
    // The record in that file of the data folder; none when it is missing, empty or
    // damaged (`damaged` tells the last two apart from missing).
    static std::optional<KAnalyticsData> LoadJSONFile(const std::string& _fileName, bool* damaged = nullptr);

    // False, with the reason logged and the record kept in memory, when the file
    // cannot be written.
    static bool SaveData();
    // Moves the working record in front of the cumulative file's sessions.
    static bool SaveCompleteData();

    // Bumped whenever the working record is dropped or replaced, so holders of an
    // index into it can tell.
    static unsigned generation();
    // The most sessions the cumulative file keeps; the oldest go first.
    static void SetMaxSessions(size_t n);
    static size_t maxSessions();
    // Drops the record from memory without saving (a new data folder, tests).
    static void Forget();

    static std::string WorkingPath();
    static std::string CompletePath();
    // Sets a damaged file aside as "<name>.corrupt-<time>"; returns the new path.
    static std::string MoveAside(const std::string& path);
};
