// The feedback post as the guide and the station send it, on both backends.
#include <mutex>
#include <cctype>
#include <thread>

#include "ServerFixture.h"
#include "tools/server/Schema.h"

#include <libpq-fe.h>

namespace servertest {
namespace {

using nlohmann::json;

// The source stands inside the JSON as "data_source" and again in the form as "data-source". The
// server compares the two, so tests pass the same text to both unless they want the refusal.
std::string Payload(const json& answers, const std::string& source) {
    return json{{"data", answers}, {"data_source", source}}.dump();
}

// The engine's form encoding: fields in order, UTF-8 bytes escaped, spaces as "+".
std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: a negative char would be an invalid argument for isalnum
    // and a negative index into hex. "ü" is the two bytes C3 BC and becomes "%C3%BC".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

// A list of pairs keeps the order and allows a name twice, which the "payload twice" case needs.
// {"a b", "1&2"} becomes "a+b=1%262", so an "&" inside a value cannot be taken for a separator.
std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += Encode(name) + "=" + Encode(value);
    }
    return body;
}

// The texts carry what the encodings must escape: quotes for JSON and CSV, "&", "=" and "+" for
// the form, a comma for CSV, and letters of two UTF-8 bytes.
const json kTwoAnswers = json::array({
    {{"id", 1}, {"question", "How was your visit?"}, {"answer", "Very good"}},
    {{"id", 2}, {"question", "Würden Sie \"wiederkommen\"?"}, {"answer", "Yes & no = +1, 'maybe' ñ"}},
});

// Unlike Content, this fixture starts the server in SetUp, since no test here has files to lay out
// first.
class Feedback : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function, so it has
        // to be checked here before a server is started.
        if (!IsSkipped() && !HasFatalFailure()) Start();
    }
    // Sends the body as it is given, so tests can pass broken escapes or another content type. An
    // empty key sends no Idempotency-Key.
    httplib::Result Post(const std::string& body, const std::string& key = {},
                         const std::string& type = "application/x-www-form-urlencoded") {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return Client().Post("/api/feedback", headers, body, type.c_str());
    }
};

TEST_P(Feedback, NetworkCheckAnswersStatusAndMessage) {
    auto res = Client().Get("/api/network-check");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    json body = json::parse(res->body);
    // The JSON repeats the HTTP status, so a client that sees only the body can tell the outcome.
    EXPECT_EQ(body["status"], 200);
    EXPECT_FALSE(body["message"].get<std::string>().empty());
    EXPECT_NE(server->Log("\"GET /api/network-check\" 200").find("\"GET /api/network-check\" 200"), std::string::npos);
}

TEST_P(Feedback, TwoAnswersAreStoredAsSent) {
    std::string payload = Payload(kTwoAnswers, "Guide app");
    auto res = Post(Form({{"payload", payload}, {"data-source", "Guide app"}}));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    std::int64_t id = json::parse(res->body)["id"].get<std::int64_t>();

    auto subs = Query("SELECT data_source, payload FROM feedback_submissions WHERE id = ?", {id});
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].Text(0), "Guide app");
    // The payload is kept character for character as it was sent, beside the answers taken out of
    // it below.
    EXPECT_EQ(subs[0].Text(1), payload);
    auto answers = Query(
        "SELECT position, question_id, question, answer FROM feedback_answers WHERE submission_id = ? ORDER BY position",
        {id});
    ASSERT_EQ(answers.size(), 2u);
    // Column 0 is the position and the rows are ordered by it, so row i must be the answer sent as
    // number i.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(answers[i].Int(1), kTwoAnswers[i]["id"].get<int>());
        EXPECT_EQ(answers[i].Text(2), kTwoAnswers[i]["question"].get<std::string>());
        EXPECT_EQ(answers[i].Text(3), kTwoAnswers[i]["answer"].get<std::string>());
    }
}

TEST_P(Feedback, ALongSurveyIsStoredWhole) {
    // Far past the 8 KiB that the HTTP library allows a form by itself.
    json answers = json::array();
    for (int i = 0; i < 80; ++i)
        answers.push_back({{"id", i}, {"question", "Question " + std::to_string(i) + ": " + std::string(200, 'q')},
                           {"answer", "Rather agree, ünd more"}});
    std::string body = Form({{"payload", Payload(answers, "Station")}, {"data-source", "Station"}});
    // Guards the test itself: the 80 runs of 200 letters are 16000 bytes alone, and a body that
    // shrank under the library's own limit would prove nothing.
    ASSERT_GT(body.size(), 20000u);
    auto res = Post(body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_EQ(Count("feedback_answers"), 80);
}

TEST_P(Feedback, RefusedFormsStoreNothing) {
    std::string good = Payload(kTwoAnswers, "Station");
    // 307200 bytes, for the case that must be refused for its size.
    std::string big(300 * 1024, 'x');
    struct Case {
        const char* name;
        std::string body;
        std::string type;
        int status;
        const char* reason;
    };
    const std::string form = "application/x-www-form-urlencoded";
    // Puts one answer into a list, so that each faulty answer below stands in an otherwise
    // complete payload.
    auto one = [](json answer) { return json::array({answer}); };
    // Each case has one fault, and its reason is looked for in the message, so a refusal for
    // another cause does not pass. The id 3000000000 is above 2147483647, the largest signed
    // 32-bit number. The broken escapes are written by hand because Form would escape the percent
    // signs.
    std::vector<Case> cases = {
        {"no payload", Form({{"data-source", "Station"}}), form, 400, "no \"payload\""},
        {"no data source", Form({{"payload", good}}), form, 400, "no \"data-source\""},
        {"payload twice", Form({{"payload", good}, {"payload", good}, {"data-source", "Station"}}), form, 400,
         "more than once"},
        {"not JSON", Form({{"payload", "{data:"}, {"data-source", "Station"}}), form, 400, "not JSON"},
        {"a list", Form({{"payload", "[]"}, {"data-source", "Station"}}), form, 400, "JSON object"},
        {"no data", Form({{"payload", R"({"data_source":"Station"})"}, {"data-source", "Station"}}), form, 400,
         "\"data\""},
        {"no answers", Form({{"payload", Payload(json::array(), "Station")}, {"data-source", "Station"}}), form, 400,
         "no answers"},
        {"no data_source", Form({{"payload", json{{"data", kTwoAnswers}}.dump()}, {"data-source", "Station"}}), form,
         400, "data_source"},
        {"sources differ", Form({{"payload", good}, {"data-source", "Guide app"}}), form, 400, "differs"},
        {"id a fraction",
         Form({{"payload", Payload(one({{"id", 1.5}, {"question", "q"}, {"answer", "a"}}), "S")}, {"data-source", "S"}}),
         form, 400, "whole number"},
        {"id a text",
         Form({{"payload", Payload(one({{"id", "1"}, {"question", "q"}, {"answer", "a"}}), "S")}, {"data-source", "S"}}),
         form, 400, "whole number"},
        {"id too big",
         Form({{"payload", Payload(one({{"id", 3000000000LL}, {"question", "q"}, {"answer", "a"}}), "S")},
               {"data-source", "S"}}),
         form, 400, "out of range"},
        {"answer missing",
         Form({{"payload", Payload(one({{"id", 1}, {"question", "q"}}), "S")}, {"data-source", "S"}}), form, 400,
         "no \"answer\""},
        {"answer a number",
         Form({{"payload", Payload(one({{"id", 1}, {"question", "q"}, {"answer", 4}}), "S")}, {"data-source", "S"}}),
         form, 400, "must be a text"},
        {"control character",
         Form({{"payload", Payload(one({{"id", 1}, {"question", "q"}, {"answer", "a\x01"}}), "S")},
               {"data-source", "S"}}),
         form, 400, "control characters"},
        {"answer too long",
         Form({{"payload", Payload(one({{"id", 1}, {"question", "q"}, {"answer", std::string(5000, 'a')}}), "S")},
               {"data-source", "S"}}),
         form, 400, "longer than"},
        {"bad escape", "payload=%7B%ZZ&data-source=S", form, 400, "percent escape"},
        {"cut escape", "data-source=S&payload=%7", form, 400, "percent escape"},
        {"not UTF-8", "payload=%FF%FE&data-source=S", form, 400, "UTF-8"},
        {"JSON body", good, "application/json", 415, "form"},
        {"too large", Form({{"payload", big}, {"data-source", "S"}}), form, 413, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = Post(c.body, {}, c.type);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status) << res->body;
        // With exceptions off, a body that is not JSON gives a value that is no object, so the
        // next check fails and prints the body instead of the test ending in an exception.
        json body = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res->body;
        EXPECT_EQ(body["status"], c.status);
        EXPECT_NE(body["message"].get<std::string>().find(c.reason), std::string::npos) << res->body;
    }
    EXPECT_EQ(Count("feedback_submissions"), 0);
    EXPECT_EQ(Count("feedback_answers"), 0);
    EXPECT_EQ(Count("request_keys"), 0);
}

TEST_P(Feedback, ARepeatedKeyIsStoredOnceAndAnsweredAsTheFirst) {
    std::string body = Form({{"payload", Payload(kTwoAnswers, "Station")}, {"data-source", "Station"}});
    auto first = Post(body, "outbox-0001");
    auto again = Post(body, "outbox-0001");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(again->status, first->status);
    // The body holds the submission's id, so equal bodies show that the client was given the first
    // row again.
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(Count("feedback_submissions"), 1);

    // The same key over another survey is a client fault, not a repeat.
    std::string other = Form({{"payload", Payload(json::array({kTwoAnswers[0]}), "Station")}, {"data-source", "Station"}});
    auto clash = Post(other, "outbox-0001");
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->status, 422);
    // Without a key every post is a submission of its own; a bad key is refused.
    EXPECT_EQ(Post(body)->status, 201);
    EXPECT_EQ(Post(body)->status, 201);
    EXPECT_EQ(Post(body, std::string(201, 'k'))->status, 400);
    EXPECT_EQ(Post(body, "two words")->status, 400);
    // The first keyed post and the two without a key make three; the repeat, the clash and the two
    // bad keys add nothing. Two answers each make the six below.
    EXPECT_EQ(Count("feedback_submissions"), 3);
    EXPECT_EQ(Count("feedback_answers"), 6);
}

TEST_P(Feedback, FiftyClientsAtOnceAreEachStoredOnce) {
    constexpr int kClients = 50;
    std::mutex mutex;
    std::vector<std::string> failures;
    int created = 0;
    std::vector<std::thread> clients;
    // Each submission goes twice, from two connections at once, as an outbox
    // does when it sends again before the first answer came.
    for (int j = 0; j < 2 * kClients; ++j) {
        // j / 2 pairs the threads: 0 and 1 send submission 0, and 98 and 99 send submission 49.
        // Both of a pair use the same body and key.
        clients.emplace_back([&, i = j / 2] {
            std::string source = "station-" + std::to_string(i);
            std::string body = Form({{"payload", Payload(kTwoAnswers, source)}, {"data-source", source}});
            httplib::Headers key = {{"Idempotency-Key", "k-" + std::to_string(i)}};
            auto res = Client().Post("/api/feedback", key, body, "application/x-www-form-urlencoded");
            // Taken after the answer has come, so the lock guards the counters without putting the
            // requests in a row.
            std::lock_guard lock(mutex);
            if (res && res->status == 201) ++created;
            else failures.push_back(res ? std::to_string(res->status) + " " + res->body : httplib::to_string(res.error()));
        });
    }
    for (auto& t : clients) t.join();
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    // Both senders of a pair must see 201, the one that came second as well: 100 good answers for
    // 50 rows.
    EXPECT_EQ(created, 2 * kClients);
    EXPECT_EQ(Count("feedback_submissions"), kClients);
    EXPECT_EQ(Query("SELECT COUNT(DISTINCT data_source) FROM feedback_submissions").at(0).Int(0), kClients);
    EXPECT_EQ(Count("feedback_answers"), 2 * kClients);
}

TEST_P(Feedback, StoredFeedbackSurvivesARestart) {
    std::string body = Form({{"payload", Payload(kTwoAnswers, "Station")}, {"data-source", "Station"}});
    auto first = Post(body, "before-restart");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201);
    // Exit code 0 shows that the server ended by itself in good order before the second start.
    EXPECT_EQ(server->Stop(), 0);
    Start();
    // The schema is brought up to date once; the stored key still answers.
    auto again = Post(body, "before-restart");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(Count("feedback_submissions"), 1);
    // One row per step: a second start that ran the steps again would leave more rows than the
    // version number.
    EXPECT_EQ(Count("schema_steps"), qmserver::SchemaVersion());
}

TEST_P(Feedback, ExportHasOneRowPerSubmissionWithEveryAnswer) {
    // A failed ASSERT in here leaves only the lambda, and the test goes on to the export, whose
    // checks then fail too.
    auto post = [&](const json& answers, const std::string& source) {
        auto res = Post(Form({{"payload", Payload(answers, source)}, {"data-source", source}}));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
    };
    post(kTwoAnswers, "Guide app");
    // Question 2 appears in both submissions and must share one column, while question 3 is new
    // and adds one.
    post(json::array({{{"id", 2}, {"question", "Würden Sie \"wiederkommen\"?"}, {"answer", "=1+2"}},
                      {{"id", 3}, {"question", "Line\nbreak"}, {"answer", "-3"}}}),
         "Station");
    Outcome r = Export("feedback");
    ASSERT_EQ(r.code, 0) << r.err;
    // A field with quotes or a line break is put in quotes, and its inner quotes are doubled.
    std::string expectedStart =
        "submission,received_at,data_source,How was your visit?,\"Würden Sie \"\"wiederkommen\"\"?\",\"Line\nbreak\"\r\n";
    ASSERT_EQ(r.out.substr(0, expectedStart.size()), expectedStart) << r.out;
    std::vector<std::string> rows;
    // Rows end in CR LF. The break inside the quoted question is a bare LF, so it does not split
    // the heading, and three rows are the heading and two submissions.
    for (size_t at = 0, end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(rows.size(), 3u) << r.out;
    // received_at sits between the id and the source; the answers follow in question order.
    EXPECT_TRUE(rows[1].starts_with("1,")) << rows[1];
    // The comma at the end is an empty cell: this visitor was never asked question 3. The second
    // answer is quoted because it has a comma.
    EXPECT_TRUE(rows[1].ends_with(",Guide app,Very good,\"Yes & no = +1, 'maybe' ñ\",")) << rows[1];
    // A formula is not run by the spreadsheet; a negative number stays a number.
    EXPECT_TRUE(rows[2].ends_with(",Station,,'=1+2,-3")) << rows[2];
}

TEST_P(Feedback, ExportTellsEqualQuestionsApart) {
    // Two questions of one text, and one question asked twice in a survey.
    json answers = json::array({{{"id", 3}, {"question", "Comments?"}, {"answer", "a"}},
                                {{"id", 7}, {"question", "Comments?"}, {"answer", "b"}},
                                {{"id", 7}, {"question", "Comments?"}, {"answer", "c"}}});
    auto res = Post(Form({{"payload", Payload(answers, "S")}, {"data-source", "S"}}));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    Outcome r = Export("feedback");
    ASSERT_EQ(r.code, 0) << r.err;
    // The first column keeps the plain text, the next is told apart by its question id, and the
    // repeat by its count. That last heading has a comma in it, hence the quotes.
    EXPECT_TRUE(r.out.starts_with(
        "submission,received_at,data_source,Comments?,Comments? (question 7),\"Comments? (question 7, time 2)\"\r\n"))
        << r.out;
    EXPECT_NE(r.out.find(",S,a,b,c\r\n"), std::string::npos) << r.out;
}

// While the database cannot be reached the guide is told to send again later;
// once it is back, the same submission is stored once.
TEST_P(Feedback, ADatabaseOutageAsksToSendAgainLater) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "an outage is made on the PostgreSQL cluster";
    // Splits the URL at its last slash: one ending in "/abc" gives the name "abc" and an admin URL
    // ending in "/postgres". The statements need another database to connect to, as this one is
    // about to refuse connections.
    const std::string name = databaseUrl.substr(databaseUrl.rfind('/') + 1);
    const std::string admin = databaseUrl.substr(0, databaseUrl.rfind('/')) + "/postgres";
    auto sql = [&](const std::string& statement) {
        PGconn* conn = PQconnectdb(admin.c_str());
        PGresult* r = PQexec(conn, statement.c_str());
        // ALTER reports a finished command and SELECT a set of rows, so either counts as success.
        // EXPECT lets the function go on, so the result and the connection are still released.
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQerrorMessage(conn);
        PQclear(r);
        PQfinish(conn);
    };
    // New connections are refused first, and only then are the open ones ended. The other way
    // round, the server could connect again between the two statements.
    sql("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
    std::string body = Form({{"payload", Payload(kTwoAnswers, "Station")}, {"data-source", "Station"}});
    auto down = Post(body, "outage-1");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503) << down->body;
    EXPECT_TRUE(down->has_header("Retry-After"));
    sql("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
    // The key is the one the failed post used, so the failure must not have been kept as its
    // answer.
    auto up = Post(body, "outage-1");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 201) << up->body;
    EXPECT_EQ(Count("feedback_submissions"), 1);
}

// Gives the suite its backends, the values that GetParam() returns; the outage test skips all but
// PostgreSQL.
SERVER_BACKENDS(Feedback);

}  // namespace
}  // namespace servertest
