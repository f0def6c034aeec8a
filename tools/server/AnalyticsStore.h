#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/server/Database.h"
#include "tools/server/Limits.h"

namespace qmserver {

struct AnalyticsEvent {
    std::string key, type, data, timeDate;
    std::string tags;  // the JSON list as sent
};

struct AnalyticsSession {
    std::string deviceId, version, platform, startTime, endTime;
    double length = 0;
    bool complete = false;
    std::vector<AnalyticsEvent> events;
    std::string eventsJson;   // the events as sent
    std::string fingerprint;  // the same session sent again has the same one
};

// The guide's analytics file: {"sessions":[{device_id, version, platform,
// start_time, end_time, length, session_complete, events:[{key, type, data,
// timeDate, tags}]}]}. Throws Rejection with the reason.
std::vector<AnalyticsSession> ParseAnalytics(std::string_view json, const Limits& limits);

struct AnalyticsStored {
    std::int64_t uploadId = 0;
    size_t sessions = 0;     // in the upload
    size_t newSessions = 0;  // not stored before: the guide sends its whole file each time
};

AnalyticsStored StoreAnalytics(Connection& c, const std::vector<AnalyticsSession>& sessions,
                               const std::string& receivedAt);

// One row per session, with its events as sent.
void ExportAnalyticsCsv(Database& db, std::ostream& out);

}  // namespace qmserver
