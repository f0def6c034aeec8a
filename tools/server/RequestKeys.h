#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/server/Database.h"

namespace qmserver {

struct Answer {
    int status = 200;
    std::string body;
};

// The Idempotency-Key header: absent, or 1 to 200 visible ASCII characters.
std::optional<std::string> CheckRequestKey(const std::string& header);

// Stores what `store` writes, in one transaction with its answer kept under
// `key`. A request that comes again with a key already kept stores nothing and
// gets the first answer; the same key with a different body is refused (422).
Answer StoreOnce(Database& db, const std::string& scope, const std::optional<std::string>& key,
                 const std::string& requestHash, const std::function<Answer(Connection&)>& store);

}  // namespace qmserver
