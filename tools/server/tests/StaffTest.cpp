// The staff dashboard: its login, its figures, and that nothing shows without it.
#include <atomic>
#include <fstream>
#include <thread>

#include "ServerFixture.h"
#include "tools/server/DashboardStats.h"
#include "tools/server/StaffAuth.h"

namespace servertest {
namespace {

using nlohmann::json;
using qmserver::PasswordHash;
using qmserver::StaffSessions;

// Covers the staff login and dashboard on two levels. Some tests call the password, session and
// chart code directly in this process, with a clock they move by hand. The others go over HTTP to
// a started server through the Staff fixture, which writes a password file and passes it on the
// command line. Seed() fills that server with a small, known set of visits and surveys, so the
// expected figures can be worked out by hand from the constants here. LogIn() returns the
// Set-Cookie header, and CookieValue() cuts it down to what a browser would send back.
constexpr const char* kPassword = "tapestry-staff-2026";

// Two hashes of one password differ in their text because of the salt, so a password is checked
// with Matches() and not by comparing texts. Parse() has to bring back enough from the text for
// Matches() to work again.
TEST(StaffPassword, AHashMatchesItsPasswordOnlyAndItsTextReadsBack) {
    PasswordHash h = PasswordHash::Make(kPassword, 20000);
    EXPECT_TRUE(h.Matches(kPassword));
    EXPECT_FALSE(h.Matches("tapestry-staff-2025"));
    EXPECT_FALSE(h.Matches(""));
    std::string error;
    auto again = PasswordHash::Parse(h.ToString(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->Matches(kPassword));
    EXPECT_NE(PasswordHash::Make(kPassword, 20000).ToString(), h.ToString());  // a salt of its own

    // A good text has four parts split by "$". The second entry names another scheme, the third
    // has "zz" among the hex digits, and the last has only three parts. The first keeps the shape,
    // but its second and last parts are far smaller. Parse() answers with an empty result and does
    // not throw.
    for (const char* bad : {"pbkdf2-sha256$100$00112233445566778899aabbccddeeff$00", "md5$1$aa$bb",
                            "pbkdf2-sha256$200000$zz$00112233445566778899aabbccddeeff", "pbkdf2-sha256$200000$0011"})
        EXPECT_FALSE(PasswordHash::Parse(bad, &error)) << bad;
}

// The file ends in a newline that is not part of the password: Matches() succeeds without it. The
// flag tells the caller that the file held the password itself and not a hash.
TEST(StaffPassword, AFileWithTheClearPasswordIsReadAndOnlyKeptHashed) {
    TempDir dir;
    const std::string file = dir.path + "/pw";
    std::ofstream(file) << kPassword << "\n";
    bool clear = false;
    auto h = qmserver::LoadStaffPassword(file, &clear);
    EXPECT_TRUE(clear);
    EXPECT_TRUE(h.Matches(kPassword));
    // The unnamed stream closes at the end of the statement, so the new text is on disk before the
    // next line loads it. A password that is too short and a missing file both end in an
    // exception, not in an empty hash.
    std::ofstream(file, std::ios::trunc) << "short\n";
    EXPECT_THROW(qmserver::LoadStaffPassword(file), std::runtime_error);
    EXPECT_THROW(qmserver::LoadStaffPassword(dir.path + "/none"), std::runtime_error);
}

TEST(StaffSessionsTest, GuessesAreBrakedAndSessionsExpire) {
    TempDir dir;
    auto db = qmserver::OpenDatabase(dir.path, "", 1);
    StaffSessions staff(PasswordHash::Make(kPassword, 10000), *db);
    auto now = StaffSessions::Clock::now();
    // The lambda holds `now` by reference, so adding to the variable moves the clock of the object
    // and the test can pass a lock or a session's whole life without sleeping.
    staff.SetClockForTests([&] { return now; });
    // The last free failure is still answered as Refused; the lock shows from the next try on.
    for (int i = 0; i < StaffSessions::kFreeFailures; ++i)
        EXPECT_EQ(staff.TryLogin("10.0.0.9", "guess").outcome, StaffSessions::Login::Refused);
    // Locked now, even with the right password; another computer is not.
    auto locked = staff.TryLogin("10.0.0.9", kPassword);
    EXPECT_EQ(locked.outcome, StaffSessions::Login::TooManyTries);
    EXPECT_GT(locked.retryAfterSeconds, 0);
    EXPECT_EQ(staff.TryLogin("10.0.0.7", kPassword).outcome, StaffSessions::Login::Accepted);

    // One second more than the lock, so the result does not hang on whether its last instant still
    // counts as locked.
    now += StaffSessions::kFirstLock + std::chrono::seconds(1);
    auto in = staff.TryLogin("10.0.0.9", kPassword);
    ASSERT_EQ(in.outcome, StaffSessions::Login::Accepted);
    EXPECT_EQ(in.token.size(), 64u);
    EXPECT_TRUE(staff.IsValid(in.token));
    // A made-up token of the right length is refused, so the shape of a token is not enough: it
    // must have been issued.
    EXPECT_FALSE(staff.IsValid(std::string(64, 'a')));
    // Another server on the same database knows the session.
    StaffSessions other(PasswordHash::Make(kPassword, 10000), *db);
    // The second object needs the same moved clock, or it would judge the session's age by the
    // real time. The two share nothing else but the database, which is how `other` learns of a
    // session `staff` opened.
    other.SetClockForTests([&] { return now; });
    EXPECT_TRUE(other.IsValid(in.token));
    // The clock has stood still since the login, so this is exactly one session life and a second
    // later.
    now += StaffSessions::kSessionLife + std::chrono::seconds(1);
    EXPECT_FALSE(staff.IsValid(in.token));

    auto again = staff.TryLogin("10.0.0.9", kPassword);
    // Ended through one object and asked of the other: a validity answer kept in memory would go
    // stale here, so the check has to see the shared state.
    other.Logout(again.token);
    EXPECT_FALSE(staff.IsValid(again.token));
}

// Checking a hash is slow on purpose. If a failure were counted only after its check, many of the
// 64 threads could start theirs before the first count arrived, and more than kFreeFailures
// guesses would be tried.
TEST(StaffSessionsTest, GuessesSentAtOnceAreCountedBeforeTheyAreChecked) {
    TempDir dir;
    auto db = qmserver::OpenDatabase(dir.path, "", 1);
    StaffSessions staff(PasswordHash::Make(kPassword, 20000), *db);
    std::atomic<int> refused{0}, braked{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 64; ++i)
        guesses.emplace_back([&, i] {
            // `i` is captured by value because the loop goes on changing it; the rest is by
            // reference and outlives the threads, which are joined below. Each try lands in one of
            // the two counters, so together they make 64.
            auto r = staff.TryLogin("10.0.0.9", "guess" + std::to_string(i));
            (r.outcome == StaffSessions::Login::Refused ? refused : braked)++;
        });
    // The counters are final only after every join, and a thread destroyed while still joinable
    // would end the program.
    for (auto& t : guesses) t.join();
    EXPECT_EQ(refused, StaffSessions::kFreeFailures);
    EXPECT_EQ(braked, 64 - StaffSessions::kFreeFailures);
}

// A known day of visits: three sessions, their events, two surveys.
const char* kSessions = R"({"sessions":[
 {"device_id":"a","version":"1","platform":"Linux","start_time":"2026-12-22 10:00:00","end_time":"","length":300,
  "session_complete":true,"events":[
   {"key":"panel_opened","type":"Int32","data":"3","timeDate":"2026-12-22 10:01:00","tags":["AV9"]},
   {"key":"panel_opened","type":"Int32","data":"12","timeDate":"2026-12-22 10:01:00","tags":["AV10"]},
   {"key":"narration_finished","type":"Int32","data":"3","timeDate":"2026-12-22 10:01:00","tags":["AV9"]},
   {"key":"sticker_collected","type":"Int32","data":"5","timeDate":"2026-12-22 10:01:00","tags":["AV11"]}]},
 {"device_id":"b","version":"1","platform":"Linux","start_time":"2026-12-22 15:00:00","end_time":"","length":900,
  "session_complete":true,"events":[
   {"key":"panel_opened","type":"Int32","data":"3","timeDate":"2026-12-22 10:01:00","tags":["AV9"]},
   {"key":"selfie_saved","type":"Boolean","data":"True","timeDate":"2026-12-22 10:01:00","tags":[]},
   {"key":"code_found","type":"Int32","data":"3","timeDate":"2026-12-22 10:01:00","tags":["AV9"]}]},
 {"device_id":"c","version":"1","platform":"Linux","start_time":"2026-12-23 09:00:00","end_time":"","length":120,
  "session_complete":false,"events":[
   {"key":"sticker_collected","type":"Int32","data":"5","timeDate":"2026-12-22 10:01:00","tags":["AV11"]},
   {"key":"sticker_collected","type":"Int32","data":"2","timeDate":"2026-12-22 10:01:00","tags":["AV11"]}]}]})";

// Builds a survey post as a form: the JSON travels as text in the `payload` field, and the source
// stands both in the JSON and in a field of its own. The query helper percent-encodes the JSON so
// that its quotes and braces survive. It comes from httplib's `detail` namespace, which is not
// public interface and may change with the library.
std::string Survey(const std::string& rating, const std::string& again) {
    json payload = {{"data",
                     json::array({{{"id", 1}, {"question", "How was your visit?"}, {"answer", rating}},
                                  {{"id", 2}, {"question", "Would you come again?"}, {"answer", again}}})},
                    {"data_source", "Station"}};
    httplib::Params p{{"payload", payload.dump()}, {"data-source", "Station"}};
    return httplib::detail::params_to_query_str(p);
}

class Staff : public ServerTest {
protected:
    // The base class goes first, since the folder in `data` is used right after it. The password
    // file must be complete before Start() hands its path to the server.
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or a fatal failure only leaves the function it happens in, so without this check
        // the set-up would carry on after the base class gave up.
        if (IsSkipped() || HasFatalFailure()) return;
        passwordFile = data.path + "/staff-password";
        std::ofstream(passwordFile) << kPassword << "\n";
        Start({"--staff-password-file", passwordFile});
    }
    // Not part of SetUp(), so tests about the login alone start with an empty database. It returns
    // void because the ASSERT macros need that.
    void Seed() {
        httplib::MultipartFormDataItems items{{"analytics_data", kSessions, "analytics_data", "multipart/form"}};
        auto up = Client().Post("/api/analytics/upload-payload", items);
        ASSERT_TRUE(up);
        // Whole-number division accepts any success status: 200 and 207 both give 2, while 400
        // gives 4.
        ASSERT_EQ(up->status / 100, 2) << up->body;
        // Only the first element names std::pair; the others take its type. The sums the tests
        // rely on: rating 5 twice and 4 once, Yes twice and No once.
        for (auto [r, a] : {std::pair{"5", "Yes"}, {"4", "Yes"}, {"5", "No"}}) {
            auto res = Client().Post("/api/feedback", Survey(r, a), "application/x-www-form-urlencoded");
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 201) << res->body;
        }
    }
    // The session cookie's whole header, after a good login.
    std::string LogIn() {
        auto res = Client().Post("/staff/login", "password=" + std::string(kPassword), "application/x-www-form-urlencoded");
        EXPECT_TRUE(res);
        // A function that returns a string cannot use ASSERT, so the missing answer is handled
        // here before it is dereferenced.
        if (!res) return {};
        EXPECT_EQ(res->status, 303);
        return res->get_header_value("Set-Cookie");
    }
    // "qm_staff=abc; HttpOnly" becomes "qm_staff=abc". Without a ";" find() gives npos and the
    // whole text is kept.
    static std::string CookieValue(const std::string& setCookie) { return setCookie.substr(0, setCookie.find(';')); }
    std::string passwordFile;
};

TEST_P(Staff, TheFiguresCountExactlyWhatWasSent) {
    Seed();
    auto s = qmserver::ComputeDashboardStats(*Db());
    EXPECT_EQ(s.sessions, 3);
    EXPECT_EQ(s.feedbackSubmissions, 3);
    EXPECT_EQ(s.selfiesSaved, 1);
    EXPECT_EQ(s.codesFound, 1);
    using Bars = std::vector<qmserver::ChartBar>;
    // The size check leaves the lambda at once, which keeps the loop below from reading past the
    // end of a shorter result.
    auto same = [](const Bars& got, const Bars& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].label, want[i].label);
            EXPECT_DOUBLE_EQ(got[i].value, want[i].value) << want[i].label;
        }
    };
    // The day is that of the session's start_time: session c counts for the 23rd although its
    // events are dated the 22nd.
    same(s.sessionsPerDay, {{"2026-12-22", 2}, {"2026-12-23", 1}});
    // On the 22nd the sessions last 300 and 900 seconds, 5 and 15 minutes, so the median is 10.
    // Session c gives 120 seconds, 2 minutes, and counts although it is not marked complete.
    same(s.medianMinutesPerDay, {{"2026-12-22", 10}, {"2026-12-23", 2}});
    // Sessions a and b both opened panel 3, only a opened panel 12.
    same(s.panelsOpened, {{"Audio trail, panel 3", 2}, {"Panel trail, panel 12", 1}});
    same(s.narrationsFinished, {{"Audio trail, panel 3", 1}});
    // Sticker 5 comes once from a and once from c. The rows follow the sticker and not the count,
    // so sticker 2 stands first with the smaller figure.
    same(s.stickersCollected, {{"Sticker 2", 1}, {"Sticker 5", 2}});
    ASSERT_EQ(s.answers.size(), 2u);
    EXPECT_EQ(s.answers[0].first, "How was your visit?");
    // No survey was passed in, so only answers somebody gave have a row; compare the next test,
    // where the survey adds rows at zero.
    same(s.answers[0].second, {{"5", 2}, {"4", 1}});
    same(s.answers[1].second, {{"Yes", 2}, {"No", 1}});
}

TEST_P(Staff, EveryAnswerTheSurveyOffersHasARowThoseNobodyGaveAtZero) {
    Seed();
    // "Would you come again?" is not in this survey; "Did you use the guide?" was never answered;
    // a question of an unknown type and an unreadable one are left out.
    const auto survey = qmserver::SurveyAnswersOf(R"({
        "rateFeedback": {"feedbackOptions": ["1", "2", "3", "4"]},
        "expectationFeedback": {"feedbackOptions": ["Below", "Met", "Above"]},
        "polarFeedback": {"feedbackOptions": ["Yes", "No"]},
        "data": [{"id": 4, "question": "Did you use the guide?", "feedbackType": 2},
                 {"id": 1, "question": "How was your visit?", "feedbackType": 0},
                 {"id": 9, "question": "Unknown scale", "feedbackType": 7},
                 {"id": 8, "feedbackType": 1}]})");
    ASSERT_EQ(survey.size(), 2u);
    auto s = qmserver::ComputeDashboardStats(*Db(), survey);
    // Puts labels, values and their order into one string, so a single comparison covers all
    // three.
    auto rows = [](const std::vector<qmserver::ChartBar>& bars) {
        std::string out;
        for (const auto& b : bars) out += b.label + "=" + qmserver::ShortNumber(b.value) + " ";
        return out;
    };
    // Two questions come from the survey, in the order of its `data` list and not of their ids;
    // the third is known only from the answers and follows them.
    ASSERT_EQ(s.answers.size(), 3u);
    EXPECT_EQ(s.answers[0].first, "Did you use the guide?");
    EXPECT_EQ(rows(s.answers[0].second), "Yes=0 No=0 ");
    EXPECT_EQ(s.answers[1].first, "How was your visit?");
    EXPECT_EQ(rows(s.answers[1].second), "1=0 2=0 3=0 4=1 5=2 ");  // the scale's order, an answer it lacks after it
    EXPECT_EQ(s.answers[2].first, "Would you come again?");
    EXPECT_EQ(rows(s.answers[2].second), "Yes=2 No=1 ");
    EXPECT_TRUE(qmserver::SurveyAnswersOf("not json").empty());
}

TEST(StaffCharts, TheScaleEndsAtARoundStepAndDaysCarryTheirYear) {
    // The values under the gridlines, as drawn.
    auto ticks = [](const std::vector<qmserver::ChartBar>& bars) {
        const std::string svg = qmserver::BarChartSvg("t", bars, " min");
        // Keeps only the axis group, so that labels elsewhere in the drawing are not taken for
        // ticks. If the group were missing, substr() would throw and the test would fail.
        std::string axis = svg.substr(svg.find("<g class=\"axis\""));
        axis = axis.substr(0, axis.find("</g>"));
        std::string out;
        // For each text element this takes what lies between its ">" and the next "<". The closing
        // "</text" does not match "<text", so no tick is read twice.
        for (size_t at = axis.find("<text"); at != std::string::npos; at = axis.find("<text", at + 1)) {
            const size_t from = axis.find('>', at) + 1;
            out += axis.substr(from, axis.find('<', from) - from) + "|";
        }
        return out;
    };
    // The scale ends at the first multiple of its step that reaches the largest bar: 7 with step 2
    // ends at 8, 15.8 with step 5 at 20, 230 with step 50 at 250. All zeros still get a scale up
    // to 1, so there is a length to measure bars against. The unit stands on the last tick alone.
    struct Case {
        std::vector<qmserver::ChartBar> bars;
        const char* want;
    } cases[] = {
        {{{"a", 0}, {"b", 0}}, "0|1 min|"},
        {{{"a", 1}}, "0|1 min|"},
        {{{"a", 3}, {"b", 2}}, "0|1|2|3 min|"},
        {{{"a", 7}}, "0|2|4|6|8 min|"},
        {{{"a", 15.8}, {"b", 7}}, "0|5|10|15|20 min|"},
        {{{"a", 0.3}}, "0|0.1|0.2|0.3 min|"},
        {{{"a", 230}}, "0|50|100|150|200|250 min|"},
    };
    for (const Case& c : cases) EXPECT_EQ(ticks(c.bars), c.want) << c.want;
    // A bar's width in percent of that scale.
    EXPECT_NE(qmserver::BarChartSvg("t", {{"a", 3}, {"b", 4}}).find("width=\"75.0%\""), std::string::npos);

    EXPECT_EQ(qmserver::DayLabel("2026-12-22"), "22 Dec 2026");
    EXPECT_EQ(qmserver::DayLabel("2027-01-04"), "4 Jan 2027");
    // A month 13, a day that is not a number, an empty text and a plain word all come back
    // unchanged.
    for (const char* odd : {"2026-13-01", "2026-12-2x", "", "yesterday"}) EXPECT_EQ(qmserver::DayLabel(odd), odd);
}

TEST_P(Staff, NothingIsReadableWithoutLoggingIn) {
    // Without data in the database the checks for absent text below would pass whatever the server
    // did.
    Seed();
    auto page = Client().Get("/staff");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("name=\"password\""), std::string::npos);
    EXPECT_EQ(page->body.find("Audio trail"), std::string::npos);
    for (const char* path : {"/staff/export/feedback.csv", "/staff/export/analytics.csv"}) {
        // The cookie has the right name and a token of the right length that was never issued, so
        // the refusal must come from looking the session up. The body is checked too, since a 401
        // could still carry the data.
        auto res = Client().Get(path, {{"Cookie", "qm_staff=" + std::string(64, 'f')}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << path;
        EXPECT_EQ(res->body.find("How was your visit?"), std::string::npos) << path;
    }
    auto wrong = Client().Post("/staff/login", "password=nope", "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
}

TEST_P(Staff, ALoginGivesAnHttpOnlySessionThatOpensThePageAndTheExports) {
    Seed();
    const std::string cookie = LogIn();
    // HttpOnly hides the cookie from scripts in the page; SameSite=Strict keeps the browser from
    // sending it with requests that start on other sites.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP here
    httplib::Headers with{{"Cookie", CookieValue(cookie)}};
    auto page = Client().Get("/staff", with);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Audio trail, panel 3"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    auto csv = Client().Get("/staff/export/feedback.csv", with);
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_NE(csv->body.find("How was your visit?"), std::string::npos);
    // Sent as it is read, not gathered first; the same bytes as the command's export.
    EXPECT_EQ(csv->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_FALSE(csv->has_header("Content-Length"));
    for (const char* what : {"feedback", "analytics"}) {
        auto http = Client().Get(std::string("/staff/export/") + what + ".csv", with);
        ASSERT_TRUE(http);
        EXPECT_EQ(http->body, Export(what).out) << what;
    }

    auto out = Client().Post("/staff/logout", with, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(out);
    // The same cookie is sent once more: logging out has to end the session at the server, not
    // just make the browser forget it.
    auto after = Client().Get("/staff/export/feedback.csv", with);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401);
}

TEST_P(Staff, ManyWrongPasswordsAreRefusedForAWhile) {
    for (int i = 0; i < StaffSessions::kFreeFailures; ++i)
        Client().Post("/staff/login", "password=guess" + std::to_string(i), "application/x-www-form-urlencoded");
    // The password is right this time, so the 429 comes from the failures counted before it.
    auto res = Client().Post("/staff/login", "password=" + std::string(kPassword), "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_TRUE(res->has_header("Retry-After"));
    EXPECT_FALSE(res->has_header("Set-Cookie"));
}

TEST_P(Staff, FormsPostedFromAnotherSiteAreRefused) {
    const std::string own = "http://127.0.0.1:" + std::to_string(server->port());
    const std::string form = "password=" + std::string(kPassword);
    // "null" is what browsers send for an origin they will not name. The last one begins with the
    // server's own host, so comparing only the start of the text would let it through. The form
    // holds the right password, which leaves the origin as the reason for the 403.
    for (const char* origin : {"http://evil.example", "null", "http://127.0.0.1.evil.example"}) {
        SCOPED_TRACE(origin);
        auto res = Client().Post("/staff/login", {{"Origin", origin}}, form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_FALSE(res->has_header("Set-Cookie"));
    }
    auto fromOwnPage = Client().Post("/staff/login", {{"Origin", own}}, form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(fromOwnPage);
    ASSERT_EQ(fromOwnPage->status, 303);
    const std::string cookie = CookieValue(fromOwnPage->get_header_value("Set-Cookie"));
    // The cookie is valid here, so only the foreign origin can stop this logout; the page fetched
    // next shows whether the session survived.
    auto logout = Client().Post("/staff/logout", {{"Origin", "http://evil.example"}, {"Cookie", cookie}}, "", "text/plain");
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 403);
    auto page = Client().Get("/staff", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Log out"), std::string::npos) << "the cross-site logout ended the session";
}

SERVER_BACKENDS(Staff);

TEST(StaffOff, WithoutAPasswordFileTheDashboardIsOff) {
    TempDir dir;
    // Started by hand, because the Staff fixture passes a password file each time. Page and login
    // both answer 503, which keeps "switched off" apart from the 401 of a wrong password.
    ServerProcess server({"--data", dir.path});
    ASSERT_TRUE(server.started()) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get("/staff");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    auto login = c.Post("/staff/login", "password=anything", "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 503);
}

}  // namespace
}  // namespace servertest
