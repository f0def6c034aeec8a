/*
 * Lets a client repeat a request without its being stored twice. CheckRequestKey validates the
 * header; StoreOnce then saves the answer under scope and key in the same transaction as the data,
 * so both are kept or neither. A repeat with the same hash gets the kept answer, while a different
 * hash is refused.
 */
#include "tools/server/RequestKeys.h"

#include "tools/server/Clock.h"
#include "tools/server/Text.h"

namespace qmserver {

std::optional<std::string> CheckRequestKey(const std::string& header) {
    // Without a key StoreOnce recognises no repeats and stores each time.
    if (header.empty()) return std::nullopt;
    if (header.size() > 200) throw Rejection(400, "Idempotency-Key is longer than 200 characters");
    for (unsigned char c : header)
        if (c < 0x21 || c > 0x7E) throw Rejection(400, "Idempotency-Key must be visible ASCII characters");
    return header;
}

namespace {

std::optional<Answer> Kept(Connection& c, const std::string& scope, const std::string& key,
                           const std::string& requestHash) {
    Rows rows = c.Query("SELECT request_hash, status, body FROM request_keys WHERE scope = ? AND request_key = ?",
                        {scope, key});
    if (rows.empty()) return std::nullopt;
    if (rows[0].Text(0) != requestHash)
        throw Rejection(422, "Idempotency-Key was already used for a different request");
    return Answer{static_cast<int>(rows[0].Int(1)), rows[0].Text(2)};
}

}  // namespace

Answer StoreOnce(Database& db, const std::string& scope, const std::optional<std::string>& key,
                 const std::string& requestHash, const std::function<Answer(Connection&)>& store) {
    Answer answer;
    if (!key) {
        db.Transaction([&](Connection& c) { answer = store(c); });
        return answer;
    }
    for (int attempt = 0;; ++attempt) {
        try {
            db.Transaction([&](Connection& c) {
                if (auto kept = Kept(c, scope, *key, requestHash)) {
                    answer = *kept;
                    return;
                }
                // Taken first, so a twin sent at the same moment waits here and
                // then finds this one's answer.
                c.Execute(
                    "INSERT INTO request_keys (scope, request_key, request_hash, status, body, created_at) "
                    "VALUES (?, ?, ?, 0, '', ?)",
                    {scope, *key, requestHash, NowUtc()});
                // Status 0 and the empty body are placeholders that the update below replaces
                // before the commit.
                answer = store(c);
                c.Execute("UPDATE request_keys SET status = ?, body = ? WHERE scope = ? AND request_key = ?",
                          {std::int64_t{answer.status}, answer.body, scope, *key});
            });
            return answer;
        } catch (const DatabaseError& e) {
            // The twin that lost the insert was rolled back, and its second attempt finds the
            // winner's row through Kept. A second violation is passed on, which ends the loop.
            // `store` can run twice, so its effects belong in the given Connection.
            if (!e.uniqueViolation || attempt > 0) throw;
        }
    }
}

}  // namespace qmserver
