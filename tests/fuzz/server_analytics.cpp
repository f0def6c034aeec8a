// The exhibition server's analytics upload: the file part a guide sends to
// /api/analytics/upload-payload.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "tools/server/AnalyticsStore.h"
#include "tools/server/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qmserver::Limits limits;
    try {
        auto sessions = qmserver::ParseAnalytics(fuzz::Text(data, size), limits);
        for (const auto& s : sessions) {
            fuzz::Check(s.fingerprint.size() == 64, "fingerprint");
            fuzz::Check(s.length >= 0, "length");
            // The stored events read back as the events kept.
            auto events = nlohmann::json::parse(s.eventsJson, nullptr, false);
            fuzz::Check(events.is_array() && events.size() == s.events.size(), "events round trip");
            for (const auto& e : s.events) fuzz::Check(qmserver::IsPlainText(e.data), "event data");
        }
    } catch (const qmserver::Rejection& r) {
        fuzz::Check(r.status >= 400 && r.status < 500, "a refusal is a 4xx");
    }
    return 0;
}
