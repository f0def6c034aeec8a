/*
 * Registers the handler for posted surveys. A request has its content type, key, body and form
 * checked in that order, and StoreOnce is called after that, so a refused form never opens a
 * transaction. The JSON answer is built inside the transaction, which lets it be kept together
 * with the key.
 */
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tools/server/Clock.h"
#include "tools/server/FeedbackStore.h"
#include "tools/server/Routes.h"
#include "tools/server/Text.h"

namespace qmserver {

void AddFeedbackRoutes(httplib::Server& server, ServerContext& ctx) {
    server.Post("/api/feedback",
                [&ctx](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    Respond(ctx, res, [&] {
                        if (MediaType(req.get_header_value("Content-Type")) != "application/x-www-form-urlencoded")
                            throw Rejection(415, "the body must be a form (application/x-www-form-urlencoded)");
                        // Checked before the body is read, so a malformed key costs no upload.
                        auto key = CheckRequestKey(req.get_header_value("Idempotency-Key"));
                        std::string body = ReadBody(reader, ctx.limits.feedbackBytes);
                        FeedbackSubmission s = ParseFeedbackForm(body, ctx.limits);
                        // The hash covers the raw body, so a retry must send the same bytes:
                        // reordered form fields count as a different request.
                        return StoreOnce(ctx.db, "feedback", key, Sha256Hex(body), [&](Connection& c) {
                            std::int64_t id = StoreFeedback(c, s, NowUtc());
                            return Answer{201, nlohmann::json{{"status", 201},
                                                              {"message", "feedback stored"},
                                                              {"id", id}}
                                                   .dump()};
                        });
                    });
                });
}

}  // namespace qmserver
