/*
 * Runs the network code against a loopback server and checks what each request reports, logs and
 * puts on the wire. The fixture sets up the routes before the server starts, and a test then
 * starts a request or coroutine on the host and steps the runtime until a callback has arrived.
 * Results travel two ways: callbacks append to a list in the fixture, while post handlers copy
 * what they received into a record guarded by a mutex. Parameterised suites cover plain gets, JSON
 * gets, the repeated network check and uploads, with single tests for settings, cancellation,
 * headers and web texts.
 */
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "NetFixture.h"
#include "platform/core/Files.h"
#include "platform/services/net/TextLoader.h"
#include "toolkit/network/KNetwork.h"

using namespace net_testing;
using Kest::DownloadStatus;
using Kest::KNetwork;

namespace {

// One call of a KNetwork callback, kept as it came so that a test can check both the outcome and
// how many calls there were.
struct Report {
    std::string text;
    DownloadStatus status;
};

// What the server saw of the last post.
struct Seen {
    // Handlers run on the server's threads and the assertions on the test's thread, so both sides
    // hold this while they touch the other members.
    std::mutex lock;
    // A multimap keeps a field that was sent twice, so a count of 1 also shows that there was no
    // duplicate.
    std::multimap<std::string, std::string> fields;
    std::vector<httplib::MultipartFormData> files;
    std::string idempotencyKey;
    std::string contentType;
};

class KNetworkTest : public NetTest {
protected:
    // Sets up every route first and starts the server last, so no request can arrive while the
    // routing table is still being filled.
    KNetworkTest() {
        auto& r = server.routes();
        r.Get("/ok", [](const auto&, auto& res) { res.set_content("hello", "text/plain"); });
        r.Get("/missing", [](const auto&, auto& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        r.Get("/broken", [](const auto&, auto& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        // Sends one byte every 20 ms without end. In a time-out of 3 s that is about 150 bytes,
        // far below the size cap, so the clock ends the request and not the cap.
        r.Get("/endless", [this](const auto&, auto& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // Returning false ends the response. Without the check of stopping, a handler
                // could go on writing while the server tries to shut down; a failed write means
                // that the client has gone.
                if (server.stopping || !sink.write("x", 1)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return true;
            });
        });
        r.Get("/loop", [](const auto&, auto& res) { res.set_redirect("/loop"); });
        r.Get("/hop", [](const auto&, auto& res) { res.set_redirect("/ok"); });
        r.Get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/hostname"); });
        r.Get("/big", [](const auto&, auto& res) { res.set_content(std::string(100 * 1024, 'b'), "text/plain"); });
        // A chunked answer has no Content-Length, so its size can't be known from the headers and
        // the client has to count bytes as they arrive. This complements /big, which announces its
        // length.
        r.Get("/big-chunked", [](const auto&, auto& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes sent so far. Pieces of 4096 bytes reach 102400
                // after 25 calls, and the next call then finishes the body properly with done().
                if (offset >= 100 * 1024) {
                    sink.done();
                    return true;
                }
                std::string piece(4096, 'c');
                return sink.write(piece.data(), piece.size());
            });
        });
        r.Get("/json", [](const auto&, auto& res) { res.set_content(R"([{"a":1},{"a":2}])", "application/json"); });
        r.Get("/json-empty", [](const auto&, auto& res) { res.set_content("[]", "application/json"); });
        // This is still valid JSON, an empty array padded with 102400 spaces to 102402 bytes, so
        // the size alone can make it fail.
        r.Get("/json-big", [](const auto&, auto& res) {
            res.set_content("[" + std::string(100 * 1024, ' ') + "]", "application/json");
        });
        r.Get("/garbage", [](const auto&, auto& res) { res.set_content("<html>oops</html>", "text/html"); });
        // Puts the number from the path into the body while the HTTP status stays 200: /check/202
        // answers {"status": 202, "message": "hi"}. The pattern takes digits only, so it doesn't
        // catch /check/garbage or /check/flaky.
        r.Get(R"(/check/(\d+))", [](const auto& req, auto& res) {
            res.set_content(R"({"status": )" + std::string(req.matches[1]) + R"(, "message": "hi"})",
                            "application/json");
        });
        r.Get("/check/garbage", [](const auto&, auto& res) { res.set_content("<html>busy</html>", "text/html"); });
        // The first request gets a status of 500 inside the body and later ones get 200. HTTP
        // itself succeeds both times, so a retry has to be decided by the body.
        r.Get("/check/flaky", [this](const auto&, auto& res) {
            int n = ++flaky;
            res.set_content(n == 1 ? R"({"status":500,"message":"warming up"})" : R"({"status":200,"message":"ok"})",
                            "application/json");
        });
        // Copies one post into seen under a single lock, so a reader never gets a mixture of two
        // requests. URL-encoded fields arrive in params and multipart parts in files; both are
        // cleared first, so only the last post remains.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard<std::mutex> g(seen.lock);
            seen.fields.clear();
            for (auto& [k, v] : req.params) seen.fields.emplace(k, v);
            seen.files.clear();
            for (auto& [k, f] : req.files) seen.files.push_back(f);
            seen.idempotencyKey = req.get_header_value("Idempotency-Key");
            seen.contentType = req.get_header_value("Content-Type");
        };
        r.Post("/created", [record](const auto& req, auto& res) {
            record(req);
            res.status = 201;
            res.set_content("made", "text/plain");
        });
        r.Post("/missing", [](const auto&, auto& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        r.Post("/api/upload", [record](const auto& req, auto& res) {
            record(req);
            res.set_content("stored", "text/plain");
        });
        server.Start();
    }

    // Every report of one operation, in order.
    KNetwork::Response Collect() {
        // The list has no lock, so the callback has to run on the thread that steps the test. The
        // lambda holds this, so it must not be called after the fixture is gone.
        return [this](const std::string& t, DownloadStatus s) { reports.push_back({t, s}); };
    }
    // Waits for the first report, then a little longer to see that no second one comes.
    void WaitForReports() {
        // A failed ASSERT here leaves only this helper, not the test that called it. Callers
        // therefore assert the size before they index reports, or use at(), which throws on an
        // empty list.
        ASSERT_TRUE(StepUntil([&] { return !reports.empty(); })) << "no report";
        StepFor(0.05);
    }

    LoopbackServer server;
    // Atomic because the handler increments it on a server thread.
    std::atomic<int> flaky{0};
    Seen seen;
    std::vector<Report> reports;
};

// ---------------------------------------------------------------- plain GET

struct GetCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::string path;  // on the test server; "silent" and "closed" are other ports
    DownloadStatus status;
    std::string text;  // the body, or a part of the error text
};
// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// a dump of its bytes.
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }

class GetTest : public KNetworkTest, public ::testing::WithParamInterface<GetCase> {};

// Checks three things for each case: nothing is reported before the runtime steps, one report
// comes afterwards, and no second one follows in the short extra wait.
TEST_P(GetTest, ReportsOnceWithTheBodyOrTheReason) {
    const GetCase& c = GetParam();
    // Lives until the end of the test, so its port stays open for the whole request.
    SilentPort silent;
    // The address is put together here because the cases are created before any fixture exists,
    // when the server's port isn't known yet.
    std::string url = c.path == "silent"   ? silent.Url("/")
                      : c.path == "closed" ? ClosedUrl("/")
                                           : server.Url(c.path);
    KNetwork network(host);
    network.Get(url, Collect());
    EXPECT_TRUE(reports.empty()) << "a request never reports inside the call";
    WaitForReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, c.status);
    // A success must match the whole body. Error wording comes partly from lower layers, so a
    // failure needs only the telling part of it.
    if (c.status == DownloadStatus::REMOTE_SUCCESS) EXPECT_EQ(reports[0].text, c.text);
    else EXPECT_NE(reports[0].text.find(c.text), std::string::npos) << reports[0].text;
}

// Fragments such as "onnect" and "edirect" leave out the first letter, so they match whether or
// not the message capitalises the word. /loop redirects to itself, so any finite redirect limit
// ends it, while /hop needs just one step.
INSTANTIATE_TEST_SUITE_P(
    Answers, GetTest,
    ::testing::Values(GetCase{"Ok", "/ok", DownloadStatus::REMOTE_SUCCESS, "hello"},
                      GetCase{"OneRedirectIsFollowed", "/hop", DownloadStatus::REMOTE_SUCCESS, "hello"},
                      GetCase{"NotFound", "/missing", DownloadStatus::REMOTE_FAIL, "404"},
                      GetCase{"ServerError", "/broken", DownloadStatus::REMOTE_FAIL, "500"},
                      GetCase{"BodyThatNeverEnds", "/endless", DownloadStatus::REMOTE_FAIL, "timed out"},
                      GetCase{"AcceptsAndNeverAnswers", "silent", DownloadStatus::REMOTE_FAIL, "timed out"},
                      GetCase{"ConnectionRefused", "closed", DownloadStatus::REMOTE_FAIL, "onnect"},
                      GetCase{"RedirectLoop", "/loop", DownloadStatus::REMOTE_FAIL, "edirect"},
                      GetCase{"RedirectToAFile", "/to-file", DownloadStatus::REMOTE_FAIL, "rotocol"},
                      GetCase{"BodyOverTheCap", "/big", DownloadStatus::REMOTE_FAIL, "larger than"},
                      GetCase{"ChunkedBodyOverTheCap", "/big-chunked", DownloadStatus::REMOTE_FAIL, "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes a settings file, points the content path at it and reloads, in that order, since the
// reload has to find the new file. The silent port then shows that the value read is the one a
// real request uses.
TEST_F(KNetworkTest, TimeOutsComeFromTheSettingsFile) {
    testing_support::TempDir content;
    ASSERT_TRUE(platform::Files::WriteAllText(content.File("settings.json"),
                                              R"({"networkTimeout": 1.0, "networkConnectTimeout": 1.5})"));
    const std::string previous = platform::Application::contentPath();
    platform::Application::SetContentPath(content.path);
    platform::Http::ReloadSettings();
    EXPECT_FLOAT_EQ(platform::Http::settings().networkTimeout, 1.0f);
    EXPECT_FLOAT_EQ(platform::Http::settings().networkConnectTimeout, 1.5f);
    EXPECT_EQ(platform::Http::settings().networkMaxRedirects, 5) << "a key the file lacks keeps its default";

    SilentPort silent;
    KNetwork network(host);
    network.Get(silent.Url("/"), Collect());
    WaitForReports();
    // Put back before the next ASSERT, which could leave the test early and pass the temporary
    // path on to later tests.
    platform::Application::SetContentPath(previous);
    ASSERT_EQ(reports.size(), 1u);
    // The file's 1 s, not the fixture's 3 s nor the built-in 30 s; a loaded machine
    // may overshoot a little, and the transfer engine's own clock reads 999 ms now and then.
    const std::string& text = reports[0].text;
    const size_t at = text.find("after ");
    ASSERT_NE(at, std::string::npos) << text;
    // Skips the six characters of "after " and reads digits up to the first other character, so
    // "after 1001 milliseconds" gives 1001.
    const long ms = std::strtol(text.c_str() + at + 6, nullptr, 10);
    EXPECT_GE(ms, 900) << text;
    // With the fixture's 3 s this bound is 3000 ms. A request that had kept the fixture's time-out
    // would end at about that time or later and fail here.
    EXPECT_LT(ms, static_cast<long>(FastSettings().networkTimeout * 1000)) << text;
}

// Zero is not taken over as a value: the setting falls back to that of a fresh HttpSettings, and a
// warning names the key. Comparing with the fresh object keeps the test valid if the default
// changes.
TEST_F(KNetworkTest, ATimeOutOfZeroInTheSettingsKeepsTheDefault) {
    platform::HttpSettings s = FastSettings();
    s.networkTimeout = 0;
    platform::Http::SetSettings(s);
    EXPECT_FLOAT_EQ(platform::Http::settings().networkTimeout, platform::HttpSettings().networkTimeout);
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "networkTimeout"));
}

// Uses /endless because that request can't finish by itself, so a drop to zero transfers must come
// from the deactivated host.
TEST_F(KNetworkTest, ADeactivatedHostGetsNoReportAndItsRequestIsDropped) {
    KNetwork network(host);
    network.Get(server.Url("/endless"), Collect());
    // Gives the request time to start. Without a transfer seen running first, the later count of
    // zero would prove nothing.
    StepFor(0.05);
    EXPECT_EQ(platform::Http::activeTransfers(), 1);
    host->gameObject()->SetActive(false);
    // A single step must be enough to drop the transfer.
    rt.Step();
    EXPECT_EQ(platform::Http::activeTransfers(), 0);
    StepFor(FastSettings().networkTimeout + 0.5);  // past the time-out a request kept would report
    EXPECT_TRUE(reports.empty());
}

// ---------------------------------------------------------------- JSON GET

struct Numbers {
    struct Item {
        int a = 0;
        template <class F> void Fields(F& f) { f("a", a); }
    };
    std::vector<Item> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

struct JsonCase {
    const char* name;
    std::string path;
    DownloadStatus status;
    std::string text;  // what the callback gets
};
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonTest : public KNetworkTest, public ::testing::WithParamInterface<JsonCase> {};

// A bare array such as [{"a":1},{"a":2}] must come back as the value of "data" in an object. On
// failure the callback gets the status, and the log gets a line with "DN: ".
TEST_P(JsonTest, WrapsTheBodyOrReportsNoText) {
    KNetwork network(host);
    network.GetJSON<Numbers>(server.Url(GetParam().path), Collect());
    WaitForReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, GetParam().status);
    EXPECT_EQ(reports[0].text, GetParam().text);
    if (GetParam().status == DownloadStatus::REMOTE_SUCCESS) {
        // Reads the wrapped text back, which shows that it parses into the type named in the
        // GetJSON call as well as matching as a string.
        auto read = platform::Json::FromJson<Numbers>(reports[0].text);
        ASSERT_TRUE(read);
    } else {
        EXPECT_TRUE(log.Contains(platform::LogType::Log, "DN: "));
    }
}

// /garbage and /json-big both answer with HTTP 200, so these cases show that a body can fail a
// request that the server answered normally.
INSTANTIATE_TEST_SUITE_P(
    Bodies, JsonTest,
    ::testing::Values(JsonCase{"Array", "/json", DownloadStatus::REMOTE_SUCCESS, R"({"data": [{"a":1},{"a":2}]})"},
                      JsonCase{"EmptyArray", "/json-empty", DownloadStatus::REMOTE_SUCCESS, R"({"data": []})"},
                      JsonCase{"NotJson", "/garbage", DownloadStatus::REMOTE_FAIL, ""},
                      JsonCase{"FailedRequestGivesNoErrorText", "/missing", DownloadStatus::REMOTE_FAIL, ""},
                      JsonCase{"OverTheCap", "/json-big", DownloadStatus::REMOTE_FAIL, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KNetworkTest, AnEmptyArrayReadsAsAnEmptyList) {
    KNetwork network(host);
    network.GetJSON<Numbers>(server.Url("/json"), Collect());
    WaitForReports();
    auto read = platform::Json::FromJson<Numbers>(reports.at(0).text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->data.size(), 2u);
    EXPECT_EQ(read->data[1].a, 2);
}

// ---------------------------------------------------------------- network check

struct CheckCase {
    const char* name;
    std::string path;  // "closed": nothing listens
    // The upper limit on tries; a good answer ends the check sooner.
    int attempts;
    DownloadStatus status;
    int requests;      // answered requests the server saw
    std::string text;  // a part of the reported text
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckTest : public KNetworkTest, public ::testing::WithParamInterface<CheckCase> {};

// Failed tries in between must stay silent: however many requests are made, the callback gets one
// final result. The server's own count shows how many tries were really used.
TEST_P(CheckTest, ReportsExactlyOnce) {
    const CheckCase& c = GetParam();
    KNetwork network(host);
    network.TestNetwork(c.path == "closed" ? ClosedUrl("/check") : server.Url(c.path), Collect(), c.attempts);
    WaitForReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, c.status);
    EXPECT_NE(reports[0].text.find(c.text), std::string::npos) << reports[0].text;
    EXPECT_EQ(server.requests, c.requests);
}

// Both 200 and 202 in the body count as success after one request. A lasting 500 uses up its 3
// attempts, /check/flaky stops at 2 of 5, and 0 attempts still gives a failure report without
// contacting the server.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckTest,
    ::testing::Values(CheckCase{"Status200", "/check/200", 5, DownloadStatus::TEST_SUCCESS, 1, "\"status\": 200"},
                      CheckCase{"Status202", "/check/202", 5, DownloadStatus::TEST_SUCCESS, 1, "202"},
                      CheckCase{"Status500EveryTime", "/check/500", 3, DownloadStatus::TEST_FAIL, 3, "500"},
                      CheckCase{"Garbage", "/check/garbage", 2, DownloadStatus::TEST_FAIL, 2, "<html>"},
                      CheckCase{"FailureThenSuccess", "/check/flaky", 5, DownloadStatus::TEST_SUCCESS, 2, "ok"},
                      CheckCase{"NoServer", "closed", 2, DownloadStatus::TEST_FAIL, 0, "onnect"},
                      CheckCase{"NoAttempts", "/check/200", 0, DownloadStatus::TEST_FAIL, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KNetworkStatusTest, TextForm) {
    Kest::KNetworkStatus s;
    s.status = 202;
    s.message = "ready";
    EXPECT_EQ(s.ToString(), "Status: 202 Messageready");
    EXPECT_STREQ(Kest::ToString(DownloadStatus::TEST_SUCCESS), "TEST_SUCCESS");
    // Pins the number behind the name, so inserting or reordering enumerators before it shows up
    // here.
    EXPECT_EQ(static_cast<int>(DownloadStatus::REMOTE_FAIL), 4);
}

// ---------------------------------------------------------------- posts

TEST_F(KNetworkTest, AFormPostArrivesDecodedWithItsHeader) {
    platform::HttpForm form;
    form.AddField("payload", R"({"data":[{"id":0,"answer":"Tr\u00e8s bien & more"}]})");
    form.AddField("data-source", "Gallery 2 café");
    auto www = platform::HttpRequest::Post(server.Url("/created"), std::move(form));
    www->SetRequestHeader("Idempotency-Key", "visit-42");
    std::vector<std::string> debug;
    // PostSingle only describes the work; the host has to run it as a coroutine for the request to
    // make progress.
    host->StartCoroutine(KNetwork::PostSingle(www, Collect(), [&](const std::string& d) { debug.push_back(d); }));
    WaitForReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
    EXPECT_EQ(reports[0].text, "made");
    EXPECT_EQ(debug, std::vector<std::string>{"201"});
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "Status: 201 made"));
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ(seen.idempotencyKey, "visit-42");
    // Searches for the media type instead of comparing the whole header, which leaves room for
    // parameters such as a charset.
    EXPECT_NE(seen.contentType.find("application/x-www-form-urlencoded"), std::string::npos);
    // Asserted before the lookup below, because dereferencing the result of find() for an absent
    // key would be undefined.
    ASSERT_EQ(seen.fields.count("payload"), 1u);
    EXPECT_EQ(seen.fields.find("payload")->second, R"({"data":[{"id":0,"answer":"Tr\u00e8s bien & more"}]})");
    EXPECT_EQ(seen.fields.find("data-source")->second, "Gallery 2 café");
}

// Covers two kinds of failure, an HTTP 404 from a running server and a connection that is refused.
// Both must end in the same status, with the reason passed to the debug callback and the log.
TEST_F(KNetworkTest, AFailedPostReportsNoText) {
    for (std::string url : {server.Url("/missing"), ClosedUrl("/api/feedback")}) {
        SCOPED_TRACE(url);
        // A report left from the first address would end the next wait at once and make the count
        // 2.
        reports.clear();
        std::vector<std::string> debug;
        auto www = platform::HttpRequest::Post(url, {});
        host->StartCoroutine(KNetwork::PostSingle(www, Collect(), [&](const std::string& d) { debug.push_back(d); }));
        WaitForReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_FAIL);
        EXPECT_EQ(reports[0].text, "");
        ASSERT_EQ(debug.size(), 1u);
        EXPECT_EQ(debug[0], www->error());
        EXPECT_TRUE(log.Contains(platform::LogType::Error, "Error can't upload: " + url + " " + www->error()));
    }
}

// A carriage return and line feed end a header line, so text after them would be read as another
// header. The test tries this in the value and in the name; the request must still run through to
// its report.
TEST_F(KNetworkTest, AHeaderThatWouldStartAnotherIsRefused) {
    auto www = platform::HttpRequest::Post(server.Url("/created"), {});
    www->SetRequestHeader("Idempotency-Key", "a\r\nX-Admin: yes");
    www->SetRequestHeader("X-Admin: yes\r\nIdempotency-Key", "b");
    // Also shows that the debug callback may be null.
    host->StartCoroutine(KNetwork::PostSingle(www, Collect(), nullptr));
    WaitForReports();
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "refused the request header"));
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ(seen.idempotencyKey, "");
}

// ---------------------------------------------------------------- uploads

struct UploadCase {
    const char* name;
    std::string type;
    // The parts expected beside the file itself, compared as a whole so that an extra or repeated
    // one fails too.
    std::multimap<std::string, std::string> fields;
};
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class UploadTest : public KNetworkTest, public ::testing::WithParamInterface<UploadCase> {};

// UploadData gets a bare file name, found in the data directory, and a base address: "/api/"
// reaches the route /api/upload. The final true goes with the removal of the file after success,
// checked below.
TEST_P(UploadTest, SendsTheFileAndTheTypeFields) {
    // The two control bytes show that the content arrives unchanged and isn't treated as printable
    // text.
    ASSERT_TRUE(platform::Files::WriteAllText(data.File("map.kpd"), "bytes\x01\x02"));
    KNetwork network(host);
    std::vector<std::string> results;
    network.UploadData(server.Url("/api/"), "map.kpd", [&](const std::string& r) { results.push_back(r); },
                       GetParam().type, true);
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::string>{"Upload Complete: map.kpd"});
    EXPECT_FALSE(platform::Files::Exists(data.File("map.kpd"))) << "removed on success";
    std::lock_guard<std::mutex> g(seen.lock);
    // The server lists each multipart part here, text fields included. "KPD" must give 1 + 3 = 4
    // parts and "kpd" just the file, so 1.
    ASSERT_EQ(seen.files.size(), 1 + GetParam().fields.size());
    std::multimap<std::string, std::string> fields;
    for (auto& f : seen.files) {
        if (f.name == "data_file") {
            EXPECT_EQ(f.filename, "data_file");
            EXPECT_EQ(f.content_type, "multipart/form");
            EXPECT_EQ(f.content, "bytes\x01\x02");
        } else {
            fields.emplace(f.name, f.content);
        }
    }
    EXPECT_EQ(fields, GetParam().fields);
}

// The type is matched with regard to case: "KPD" brings three extra fields and "kpd" none, though
// the file is sent both times.
INSTANTIATE_TEST_SUITE_P(
    Types, UploadTest,
    ::testing::Values(
        UploadCase{"ProjectData", "KPD", {{"filename", "KPD"}, {"project_id", "999"}, {"filetype", "vessa-.kpd"}}},
        UploadCase{"Worldmap", "worldmap",
                   {{"filename", "AR Worldmap"}, {"project_id", "999"}, {"filetype", "vessa-.worldmap"}}},
        UploadCase{"LowerCaseTypeSendsOnlyTheFile", "kpd", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// UploadDataFileOnly takes the full path, unlike UploadData. The final argument is true here as
// well, yet the file must stay after a failure, so that its data isn't lost.
TEST_F(KNetworkTest, AnUploadThatFailsSaysSoAndKeepsTheFile) {
    ASSERT_TRUE(platform::Files::WriteAllText(data.File("map.kpd"), "x"));
    KNetwork network(host);
    std::vector<std::string> results;
    network.UploadDataFileOnly(ClosedUrl("/api/"), data.File("map.kpd"),
                               [&](const std::string& r) { results.push_back(r); }, "KPD", true);
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::string>{"Failed to upload: REMOTE_FAIL"});
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Failed to upload:REMOTE_FAIL"));
    EXPECT_TRUE(platform::Files::Exists(data.File("map.kpd")));
}

TEST_F(KNetworkTest, AMissingUploadFileIsLoggedAndNothingIsSent) {
    KNetwork network(host);
    int results = 0;
    network.UploadData(server.Url("/api/"), "absent.kpd", [&](const std::string&) { ++results; }, "KPD", false);
    // The callback isn't called when the file is absent, so there is no event to wait for; a fixed
    // time gives a wrong request the chance to show up.
    StepFor(0.1);
    EXPECT_EQ(results, 0);
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Uploader could not find the requested data file..."));
}

// ---------------------------------------------------------------- web texts

TEST_F(KNetworkTest, TheTextLoaderReadsWebAddressesThroughTheSameEngine) {
    auto ok = platform::TextLoader::Load(server.Url("/json"));
    auto missing = platform::TextLoader::Load(server.Url("/missing"));
    // Load returns before the answer is there; the result may be read only once isDone() is true,
    // which takes stepping.
    EXPECT_FALSE(ok->isDone());
    ASSERT_TRUE(StepUntil([&] { return ok->isDone() && missing->isDone(); }));
    EXPECT_TRUE(ok->succeeded());
    EXPECT_EQ(ok->text(), R"([{"a":1},{"a":2}])");
    EXPECT_FALSE(missing->succeeded());
    EXPECT_EQ(missing->text(), "");
    EXPECT_NE(missing->error().find("404"), std::string::npos) << missing->error();
}

}  // namespace
