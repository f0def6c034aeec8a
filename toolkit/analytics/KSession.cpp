#include "toolkit/analytics/KSession.h"

#include "platform/core/Json.h"

std::string KSession::ToString() const {
    std::string out = "Session: " + device_id + "Length: ";
    platform::Json::Writer w;
    w.Float(length);
    out += w.Take();
    out += " Version: " + version + " Start Time: " + start_time + " End Time: " + end_time;
    return out;
}

std::string KAnalyticsData::ToString() const {
    std::string out;
    for (const auto& s : sessions) out += s.ToString() + "\n";
    return out;
}
