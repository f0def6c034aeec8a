#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/server/Database.h"
#include "tools/server/Limits.h"

namespace qmserver {

struct FeedbackAnswer {
    std::int64_t id = 0;
    std::string question;
    std::string answer;
};

// One survey as the guide posts it: the form fields "payload" (the answers as
// JSON: {"data":[{"id","question","answer"}...],"data_source":...}) and
// "data-source".
struct FeedbackSubmission {
    std::vector<FeedbackAnswer> answers;
    std::string dataSource;
    std::string payload;  // as sent
};

// Reads and checks a url-encoded form; throws Rejection with the reason.
FeedbackSubmission ParseFeedbackForm(std::string_view body, const Limits& limits);

// Returns the new submission's id.
std::int64_t StoreFeedback(Connection& c, const FeedbackSubmission& s, const std::string& receivedAt);

// One row per submission: its id, when it came, its data source, then one
// column per question (in the order first seen) holding the answer as sent.
void ExportFeedbackCsv(Database& db, std::ostream& out);

}  // namespace qmserver
