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

// The survey's questions, each with the answers it offers in the order shown.
using SurveyAnswers = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The questions of the guides' questions file (Feedback/Questions.json); none
// where it cannot be read.
SurveyAnswers SurveyAnswersOf(const std::string& questionsJson);

// Questions of `survey` come first with every answer it offers, in its order,
// those nobody gave at 0; answers and questions it does not know follow.
DashboardStats ComputeDashboardStats(Database& db, const SurveyAnswers& survey = {});

// "Audio trail, panel 3" for tags ["AV9"] and data "3".
std::string PanelLabel(const std::string& tagsJson, const std::string& data);

}  // namespace qmserver
