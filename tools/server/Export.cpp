/*
 * Hands the work to the feedback or analytics exporter chosen by `what`; an unknown name leaves
 * `out` untouched.
 */
#include "tools/server/Export.h"

#include "tools/server/AnalyticsStore.h"
#include "tools/server/FeedbackStore.h"

namespace qmserver {

bool ExportCsv(Database& db, const std::string& what, std::ostream& out) {
    if (what == "feedback") ExportFeedbackCsv(db, out);
    else if (what == "analytics") ExportAnalyticsCsv(db, out);
    else return false;
    return true;
}

}  // namespace qmserver
