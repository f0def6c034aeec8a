#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/server/Charts.h"
#include "tools/server/Database.h"

namespace qmserver {

// What the staff page shows, counted from what the guides sent.
struct DashboardStats {
    long long sessions = 0;
    long long feedbackSubmissions = 0;
    long long selfiesSaved = 0;
    long long codesFound = 0;
    std::vector<ChartBar> sessionsPerDay;        // "yyyy-mm-dd" -> sessions that started that day
    std::vector<ChartBar> medianMinutesPerDay;   // the same days -> median length in minutes
    std::vector<ChartBar> panelsOpened;          // "Audio trail, panel 3" -> pages opened
    std::vector<ChartBar> narrationsFinished;    // the same labels -> narrations heard to the end
    std::vector<ChartBar> stickersCollected;     // "Sticker 5" -> times collected
    // question -> its answers and how often each was given, most given first
    std::vector<std::pair<std::string, std::vector<ChartBar>>> answers;
};

DashboardStats ComputeDashboardStats(Database& db);

// "Audio trail, panel 3" for tags ["AV9"] and data "3".
std::string PanelLabel(const std::string& tagsJson, const std::string& data);

}  // namespace qmserver
