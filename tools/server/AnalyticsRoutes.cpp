/*
 * Registers the POST route that reads an analytics file out of a multipart form, checks it into
 * sessions and stores them through StoreOnce, answering 201 with the upload's id and its counts.
 */
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tools/server/AnalyticsStore.h"
#include "tools/server/Clock.h"
#include "tools/server/Routes.h"
#include "tools/server/Text.h"

namespace qmserver {

void AddAnalyticsRoutes(httplib::Server& server, ServerContext& ctx) {
    // The handler holds ctx by reference, so ctx must outlive the server's use of this route.
    server.Post("/api/analytics/upload-payload",
                [&ctx](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    Respond(ctx, res, [&] {
                        auto key = CheckRequestKey(req.get_header_value("Idempotency-Key"));
                        auto parts = ReadMultipart(req, reader, ctx.limits.analyticsBytes);
                        auto file = parts.find("analytics_data");
                        if (file == parts.end()) throw Rejection(400, "the form has no \"analytics_data\"");
                        // Parsing comes before StoreOnce, so a file that breaks a rule throws here
                        // and the storing callback is not reached.
                        auto sessions = ParseAnalytics(file->second.content, ctx.limits);
                        // The hash covers the part's bytes as sent, not the parsed sessions: the
                        // same data with other spacing gives another hash.
                        return StoreOnce(ctx.db, "analytics", key, Sha256Hex(file->second.content), [&](Connection& c) {
                            AnalyticsStored s = StoreAnalytics(c, sessions, NowUtc());
                            return Answer{201, nlohmann::json{{"status", 201},
                                                              {"message", "analytics stored"},
                                                              {"id", s.uploadId},
                                                              {"sessions", s.sessions},
                                                              {"new_sessions", s.newSessions}}
                                                   .dump()};
                        });
                    });
                });
}

}  // namespace qmserver
