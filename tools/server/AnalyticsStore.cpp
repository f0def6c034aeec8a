/*
 * Takes an uploaded JSON text of play sessions through three stages: checking, storing in SQL
 * tables and writing out again as CSV. ParseAnalytics turns the text into AnalyticsSession values
 * or throws a Rejection, and along the way builds each session's events JSON and fingerprint.
 * StoreAnalytics relies on both: the fingerprint decides whether a session is new, and the events
 * are kept once as JSON in the session's row and once as rows of their own. ExportAnalyticsCsv
 * later reads the session rows, joined to their upload, and takes the events from that stored
 * JSON.
 */
#include "tools/server/AnalyticsStore.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tools/server/Csv.h"
#include "tools/server/JsonFields.h"
#include "tools/server/Text.h"

namespace qmserver {
namespace {

using nlohmann::json;

// "yyyy-MM-dd HH:mm:ss", the recorder's stamp.
bool IsStamp(const std::string& s) {
    // A 'd' stands for any digit; every other character must appear in the text exactly as it is
    // here.
    static const char* shape = "dddd-dd-dd dd:dd:dd";
    if (s.size() != 19) return false;
    for (size_t i = 0; i < 19; ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(s[i]));
        if (shape[i] == 'd' ? !digit : s[i] != shape[i]) return false;
    }
    // The loop has proved these positions hold digits, so stoi cannot throw and no value can be
    // negative; that is why hour, minute and second need only an upper bound. In "2024-03-09
    // 18:05:00", offset 5 gives month 3 and offset 8 gives day 9.
    int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    int hour = std::stoi(s.substr(11, 2)), minute = std::stoi(s.substr(14, 2)), second = std::stoi(s.substr(17, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60;
}

// Returns the text unchanged once its shape is proved. An empty text passes only when mayBeEmpty
// is set, which the parser does for end_time alone.
std::string Stamp(const json& object, const char* key, const std::string& where, bool mayBeEmpty) {
    std::string s = RequiredText(object, key, where, 19);
    if (s.empty() && mayBeEmpty) return s;
    if (!IsStamp(s)) throw Rejection(400, where + ": \"" + key + "\" must read yyyy-MM-dd HH:mm:ss");
    return s;
}

}  // namespace

// One bad field anywhere rejects the whole upload, since the throw leaves before any session is
// returned. The "where" path, such as sessions[2].events[0], tells the sender which entry failed.
std::vector<AnalyticsSession> ParseAnalytics(std::string_view text, const Limits& limits) {
    if (!IsUtf8(text)) throw Rejection(400, "the analytics data is not UTF-8");
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw Rejection(400, std::string("the analytics data is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw Rejection(400, "the analytics data must be a JSON object");
    const json& list = RequiredField(doc, "sessions", "the analytics data");
    if (!list.is_array()) throw Rejection(400, "\"sessions\" must be a list");
    std::vector<AnalyticsSession> sessions;
    sessions.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const json& js = list[i];
        std::string where = "sessions[" + std::to_string(i) + "]";
        if (!js.is_object()) throw Rejection(400, where + " must be an object");
        AnalyticsSession s;
        s.deviceId = RequiredText(js, "device_id", where, limits.nameChars);
        s.version = RequiredText(js, "version", where, limits.nameChars);
        s.platform = RequiredText(js, "platform", where, limits.nameChars);
        s.startTime = Stamp(js, "start_time", where, false);
        s.endTime = Stamp(js, "end_time", where, true);
        const json& length = RequiredField(js, "length", where);
        // is_number must come first: get<double>() throws the JSON library's own exception on a
        // string or null, which would bypass the Rejection.
        if (!length.is_number() || !std::isfinite(length.get<double>()) || length.get<double>() < 0)
            throw Rejection(400, where + ": \"length\" must be a number of seconds, 0 or more");
        s.length = length.get<double>();
        const json& complete = RequiredField(js, "session_complete", where);
        if (!complete.is_boolean()) throw Rejection(400, where + ": \"session_complete\" must be true or false");
        s.complete = complete.get<bool>();
        const json& events = RequiredField(js, "events", where);
        if (!events.is_array()) throw Rejection(400, where + ": \"events\" must be a list");
        for (size_t k = 0; k < events.size(); ++k) {
            const json& je = events[k];
            std::string ewhere = where + ".events[" + std::to_string(k) + "]";
            if (!je.is_object()) throw Rejection(400, ewhere + " must be an object");
            AnalyticsEvent e;
            e.key = RequiredText(je, "key", ewhere, limits.nameChars);
            e.type = RequiredText(je, "type", ewhere, limits.nameChars);
            e.data = RequiredText(je, "data", ewhere, limits.eventDataChars);
            e.timeDate = Stamp(je, "timeDate", ewhere, false);
            const json& tags = RequiredField(je, "tags", ewhere);
            if (!tags.is_array()) throw Rejection(400, ewhere + ": \"tags\" must be a list");
            // The type test again guards get_ref, which throws on anything but a string. After
            // this loop the list holds nothing but strings, so its dump below is flat.
            for (size_t t = 0; t < tags.size(); ++t) {
                if (!tags[t].is_string() || tags[t].get_ref<const std::string&>().size() > limits.nameChars ||
                    !IsPlainText(tags[t].get_ref<const std::string&>()))
                    throw Rejection(400, ewhere + ": tags[" + std::to_string(t) + "] must be a short text");
            }
            e.tags = tags.dump();
            s.events.push_back(std::move(e));
        }
        // Written again from the checked fields only: keys the format does not
        // have are left out (and no nesting of theirs is ever walked).
        nlohmann::ordered_json kept = nlohmann::ordered_json::array();
        // Tags are parsed back from their text so that they nest as a list; adding e.tags directly
        // would store them as one quoted string.
        for (const AnalyticsEvent& e : s.events)
            kept.push_back({{"key", e.key}, {"type", e.type}, {"data", e.data}, {"timeDate", e.timeDate},
                            {"tags", nlohmann::ordered_json::parse(e.tags)}});
        s.eventsJson = kept.dump();
        nlohmann::ordered_json whole = {{"device_id", s.deviceId}, {"version", s.version},     {"platform", s.platform},
                      {"start_time", s.startTime}, {"end_time", s.endTime}, {"length", s.length},
                      {"session_complete", s.complete}, {"events", kept}};
        // Every kept field feeds the hash, so a session sent again with a different end_time or
        // one more event gets another fingerprint and counts as new. Changing the fields or their
        // order here would make sessions already stored look new too.
        s.fingerprint = Sha256Hex(whole.dump());  // fields in one order: the same session, the same text
        sessions.push_back(std::move(s));
    }
    return sessions;
}

// Starts no transaction itself, so the upload, session and event rows stand or fall together only
// if the caller runs it inside one.
AnalyticsStored StoreAnalytics(Connection& c, const std::vector<AnalyticsSession>& sessions,
                               const std::string& receivedAt) {
    AnalyticsStored stored;
    stored.sessions = sessions.size();
    // The upload row goes in first because the sessions refer to its id; its new_sessions stays 0
    // until the loop has counted them.
    stored.uploadId =
        c.Query("INSERT INTO analytics_uploads (received_at, session_count, new_sessions) VALUES (?, ?, 0) RETURNING id",
                {receivedAt, static_cast<std::int64_t>(sessions.size())})
            .at(0)
            .Int(0);
    for (const AnalyticsSession& s : sessions) {
        // RETURNING yields a row only when the insert happened, so an empty result marks a
        // fingerprint already present. With 5 sessions sent and 3 already stored, sessions is 5
        // and newSessions ends at 2.
        Rows made = c.Query(
            "INSERT INTO analytics_sessions (upload_id, fingerprint, device_id, version, platform, start_time, "
            "end_time, length, session_complete, events) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (fingerprint) DO NOTHING RETURNING id",
            {stored.uploadId, s.fingerprint, s.deviceId, s.version, s.platform, s.startTime, s.endTime, s.length,
             std::int64_t{s.complete}, s.eventsJson});
        if (made.empty()) continue;  // stored from an earlier upload (or twice in this one)
        ++stored.newSessions;
        std::int64_t sessionId = made[0].Int(0);
        // The index is stored as position, which keeps the order of events within the session.
        for (size_t k = 0; k < s.events.size(); ++k) {
            const AnalyticsEvent& e = s.events[k];
            c.Execute(
                "INSERT INTO analytics_events (session_id, position, event_key, event_type, data, time_date, tags) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {sessionId, static_cast<std::int64_t>(k), e.key, e.type, e.data, e.timeDate, e.tags});
        }
    }
    c.Execute("UPDATE analytics_uploads SET new_sessions = ? WHERE id = ?",
              {static_cast<std::int64_t>(stored.newSessions), stored.uploadId});
    return stored;
}

// The header is written before the query, so an empty store still gives a CSV with its column
// names.
void ExportAnalyticsCsv(Database& db, std::ostream& out) {
    CsvWriter csv(out);
    csv.Row({"session", "received_at", "device_id", "version", "platform", "start_time", "end_time", "length",
             "session_complete", "event_count", "events"});
    db.Read([&](Connection& c) {
        c.Each("SELECT s.id, u.received_at, s.device_id, s.version, s.platform, s.start_time, s.end_time, s.length, "
               "s.session_complete, s.events FROM analytics_sessions s JOIN analytics_uploads u ON u.id = s.upload_id "
               "ORDER BY s.id",
               {}, [&](const Row& r) {
                   json events = json::parse(r.Text(9));
                   // Values must follow the header's order. The length goes through json to get
                   // the shortest text that reads back as the same double, so 12.5 gives "12.5"
                   // and 12 gives "12.0". The events are parsed only to count them; the stored
                   // text itself is what gets written.
                   csv.Row({r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5), r.Text(6),
                            json(r.Real(7)).dump(), r.Int(8) ? "true" : "false", std::to_string(events.size()),
                            r.Text(9)});
                   // Checked after each row so that a failed stream ends the export by exception
                   // instead of formatting the remaining sessions for nobody.
                   if (!out) throw std::runtime_error("the export's reader went away");
               });
    });
}

}  // namespace qmserver
