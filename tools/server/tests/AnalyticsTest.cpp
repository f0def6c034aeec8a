// The analytics upload: the guide's whole analytics file as one multipart part.
#include "ServerFixture.h"

namespace servertest {
namespace {

using nlohmann::json;

// Builds one session in the uploaded format. An incomplete session has an empty end_time and a
// length of 0.0, the values the storage and export tests expect back unchanged.
json Session(const std::string& device, const std::string& start, bool complete, json events = json::array()) {
    return {{"device_id", device}, {"version", "0.1.0"},     {"platform", "Linux 6.1"},
            {"start_time", start}, {"end_time", complete ? "2026-12-24 10:02:30" : ""},
            {"length", complete ? 149.998 : 0.0},
            {"session_complete", complete}, {"events", events}};
}

// Two events that differ in type and in tags, one list filled and one empty. The tests rely on
// their count and order.
const json kEvents = json::array({
    {{"key", "trail_chosen"}, {"type", "String"}, {"data", "AV9"}, {"timeDate", "2026-12-24 10:00:05"},
     {"tags", json::array({"main"})}},
    {{"key", "panel_page"}, {"type", "Timer"}, {"data", "12.5"}, {"timeDate", "2026-12-24 10:01:00"},
     {"tags", json::array()}},
});

// The inner braces form a pair that starts with a string, so nlohmann::json builds an object,
// {"sessions": [...]}, and not an array.
std::string File(const json& sessions) { return json{{"sessions", sessions}}.dump(); }

class Analytics : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be checked here before the server is started.
        if (!IsSkipped() && !HasFatalFailure()) Start();
    }
    // As the uploader sends it: one file part "analytics_data", type "multipart/form".
    httplib::Result Upload(const std::string& content, const std::string& key = {},
                           const std::string& part = "analytics_data") {
        // An empty key sends no Idempotency-Key header at all. The part name can be changed so
        // that a test can send a form without the expected part.
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        httplib::MultipartFormDataItems items = {{part, content, "analytics_data", "multipart/form"}};
        return Client().Post("/api/analytics/upload-payload", headers, items);
    }
};

TEST_P(Analytics, SessionsAndEventsAreStoredAsSent) {
    json sessions = json::array({Session("dev-1", "2026-12-24 10:00:00", true, kEvents),
                                 Session("dev-2", "2026-12-24 11:00:00", false)});
    auto res = Upload(File(sessions));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    json body = json::parse(res->body);
    EXPECT_EQ(body["sessions"], 2);
    EXPECT_EQ(body["new_sessions"], 2);

    auto rows = Query(
        "SELECT device_id, start_time, end_time, length, session_complete FROM analytics_sessions ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(0), "dev-1");
    EXPECT_EQ(rows[0].Text(2), "2026-12-24 10:02:30");
    EXPECT_DOUBLE_EQ(rows[0].Real(3), 149.998);
    EXPECT_EQ(rows[0].Int(4), 1);
    EXPECT_EQ(rows[1].Text(2), "");
    EXPECT_EQ(rows[1].Int(4), 0);
    // Only the first session has events, so ordering by position alone gives a definite order.
    auto events = Query("SELECT event_key, event_type, data, time_date, tags FROM analytics_events ORDER BY position");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text(0), "trail_chosen");
    // Tags come back as the text of a compact JSON list, not as separate rows.
    EXPECT_EQ(events[0].Text(4), R"(["main"])");
    EXPECT_EQ(events[1].Text(2), "12.5");
}

TEST_P(Analytics, TheWholeFileSentAgainAddsOnlyTheNewSessions) {
    json first = json::array({Session("dev-1", "2026-12-24 10:00:00", true, kEvents)});
    // Dereferencing the result without a check relies on the server having answered; the later
    // uploads assert that first.
    ASSERT_EQ(Upload(File(first))->status, 201);
    // The cumulative file: the newest batch first, the older sessions after it.
    json second = json::array({Session("dev-1", "2026-12-24 12:00:00", true), first[0]});
    auto res = Upload(File(second));
    ASSERT_TRUE(res);
    // Two sessions are sent but only the one starting at 12:00:00 is new. The repeated one must
    // not add its events again either, so the event count below stays at 2.
    EXPECT_EQ(json::parse(res->body)["new_sessions"], 1);
    EXPECT_EQ(Count("analytics_sessions"), 2);
    EXPECT_EQ(Count("analytics_events"), 2);

    // With a key, a repeat gets the first answer and stores nothing, not even an upload record.
    json third = json::array({Session("dev-3", "2026-12-24 13:00:00", true)});
    auto keyed = Upload(File(third), "upload-77");
    auto repeat = Upload(File(third), "upload-77");
    ASSERT_TRUE(keyed && repeat);
    EXPECT_EQ(repeat->status, keyed->status);
    EXPECT_EQ(repeat->body, keyed->body);
    // Four requests were sent, but the keyed repeat leaves no record: the first file, the second
    // and the third make 3. Each of them brought one new session, hence 3 sessions as well.
    EXPECT_EQ(Count("analytics_uploads"), 3);
    EXPECT_EQ(Count("analytics_sessions"), 3);
}

TEST_P(Analytics, KeysOutsideTheFormatAreLeftOut) {
    // However deep a key the format does not have is nested, it is not walked.
    std::string deep = std::string(300000, '[') + std::string(300000, ']');
    json session = Session("dev-1", "2026-12-24 10:00:00", true, kEvents);
    // The nested value is spliced into the finished text, so the test itself does not have to
    // build or dump a JSON value 300000 levels deep. It goes in just before "device_id" with a
    // comma after it, which keeps the object valid.
    std::string text = File(json::array({session}));
    text.insert(text.find("\"device_id\""), "\"extra\":" + deep + ",");
    auto res = Upload(text);
    // A server that crashed on the nesting would give no response, so the transport error is
    // printed here.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 201) << res->body;
    // The same session without the extra key is the same session.
    auto again = Upload(File(json::array({session})));
    ASSERT_TRUE(again);
    // 0 shows that the ignored key plays no part in deciding whether two sessions are the same.
    EXPECT_EQ(json::parse(again->body)["new_sessions"], 0);
    EXPECT_EQ(Query("SELECT events FROM analytics_sessions").at(0).Text(0).find("extra"), std::string::npos);
}

TEST_P(Analytics, RefusedUploadsStoreNothing) {
    // Returns a file with one session in which a single key is replaced or, for a discarded value,
    // removed. The session is taken by value, so `good` stays intact for the next case.
    auto with = [](json session, const char* key, json value) {
        if (value.is_discarded()) session.erase(key);
        else session[key] = value;
        return File(json::array({session}));
    };
    json good = Session("dev-1", "2026-12-24 10:00:00", true, kEvents);
    // A discarded value serves as the marker for removal, because null would be a value that could
    // be sent.
    json gone = json::value_t::discarded;
    json badEvent = kEvents;
    badEvent[0]["tags"] = "main";
    json badStamp = kEvents;
    badStamp[1]["timeDate"] = "24/12/2026 10:01";
    // The reason is only a part of the expected message, so the wording around it can change
    // without breaking the test.
    struct Case {
        const char* name;
        std::string content;
        const char* part;
        int status;
        const char* reason;
    };
    // Apart from the broken or empty files, each case changes one thing in a valid upload, so the
    // expected reason can come only from that change. The invalid UTF-8 is written by hand because
    // dump() would throw on it. "month 13" has the right shape but is no real date.
    std::vector<Case> cases = {
        {"no part", File(json::array({good})), "data", 400, "no \"analytics_data\""},
        {"not JSON", "{\"sessions\": [", "analytics_data", 400, "not JSON"},
        {"not UTF-8", "{\"sessions\":[{\"device_id\":\"\xff\"}]}", "analytics_data", 400, "UTF-8"},
        {"no sessions", "{}", "analytics_data", 400, "no \"sessions\""},
        {"sessions not a list", R"({"sessions":{}})", "analytics_data", 400, "must be a list"},
        {"no device", with(good, "device_id", gone), "analytics_data", 400, "no \"device_id\""},
        {"start not a stamp", with(good, "start_time", "yesterday"), "analytics_data", 400, "yyyy-MM-dd HH:mm:ss"},
        {"month 13", with(good, "start_time", "2026-13-01 10:00:00"), "analytics_data", 400, "yyyy-MM-dd"},
        {"negative length", with(good, "length", -1), "analytics_data", 400, "\"length\""},
        {"length a text", with(good, "length", "12"), "analytics_data", 400, "\"length\""},
        {"complete a text", with(good, "session_complete", "true"), "analytics_data", 400, "true or false"},
        {"events not a list", with(good, "events", 3), "analytics_data", 400, "\"events\" must be a list"},
        {"tags not a list", with(good, "events", badEvent), "analytics_data", 400, "\"tags\""},
        {"event stamp", with(good, "events", badStamp), "analytics_data", 400, "timeDate"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, as the assertions are the same lines for all
        // cases.
        SCOPED_TRACE(c.name);
        auto res = Upload(c.content, {}, c.part);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(json::parse(res->body)["message"].get<std::string>().find(c.reason), std::string::npos)
            << res->body;
    }
    // Not multipart at all.
    auto form = Client().Post("/api/analytics/upload-payload", File(json::array({good})), "application/json");
    ASSERT_TRUE(form);
    // The content is valid here and only the media type is wrong, which gives 415 where the cases
    // above give 400.
    EXPECT_EQ(form->status, 415);
    // Counted once after all the requests, so a row left behind by any of them fails the test. The
    // upload record is covered too, not just the sessions and events.
    EXPECT_EQ(Count("analytics_uploads"), 0);
    EXPECT_EQ(Count("analytics_sessions"), 0);
    EXPECT_EQ(Count("analytics_events"), 0);
}

TEST_P(Analytics, ExportHasOneRowPerSession) {
    json sessions = json::array({Session("dev-1", "2026-12-24 10:00:00", true, kEvents),
                                 Session("dev-2", "2026-12-24 11:00:00", false)});
    ASSERT_EQ(Upload(File(sessions))->status, 201);
    Outcome r = Export("analytics");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> rows;
    // Splits at CRLF and leaves out text after the last one, so a final row without its line
    // ending would be missing from the count. The header and two sessions make 3.
    for (size_t at = 0, end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0],
              "session,received_at,device_id,version,platform,start_time,end_time,length,session_complete,"
              "event_count,events");
    // received_at comes next and changes with each run, so the rows are compared only at their
    // start and end.
    EXPECT_TRUE(rows[1].starts_with("1,")) << rows[1];
    // The events in the recorder's own order of keys.
    std::string events =
        R"([{"key":"trail_chosen","type":"String","data":"AV9","timeDate":"2026-12-24 10:00:05","tags":["main"]},)"
        R"({"key":"panel_page","type":"Timer","data":"12.5","timeDate":"2026-12-24 10:01:00","tags":[]}])";
    // In a CSV field, a quote is written as two and the whole field is put in quotes. The doubled
    // text is built here, and the outer quotes are added in the comparison below.
    std::string quoted;
    for (char ch : events) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    EXPECT_TRUE(rows[1].ends_with(",dev-1,0.1.0,Linux 6.1,2026-12-24 10:00:00,2026-12-24 10:02:30,149.998,true,2,\"" +
                                  quoted + "\""))
        << rows[1];
    // The empty end_time leaves two commas in a row, and 0.0 keeps its decimal. The empty list has
    // no comma or quote in it and stands unquoted.
    EXPECT_TRUE(rows[2].ends_with(",dev-2,0.1.0,Linux 6.1,2026-12-24 11:00:00,,0.0,false,0,[]")) << rows[2];
}

SERVER_BACKENDS(Analytics);

}  // namespace
}  // namespace servertest
