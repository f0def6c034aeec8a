/*
 * Serves the staff dashboard under /staff: login, logout, charts of visitor figures and two CSV
 * exports. AddStaffRoutes registers the handlers, which share the ServerContext and use ctx.staff
 * for logging in and checking sessions; the session token travels in a cookie that CookieToken
 * reads back. Pages are built as strings by the helpers and sent through Html, which adds the
 * protective headers. Exports bypass that and stream through SinkStream, so a large table is never
 * held in memory as one string.
 */
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "tools/server/Charts.h"
#include "tools/server/ContentIndex.h"
#include "tools/server/DashboardStats.h"
#include "tools/server/Export.h"
#include "tools/server/Routes.h"
#include "tools/server/StaffAuth.h"
#include "tools/server/Text.h"

namespace qmserver {

namespace {

// CookieToken, login and logout must all use the same name, otherwise sessions are not found or
// not cleared.
constexpr const char* kCookie = "qm_staff";

// The styles are embedded in each page because the Content-Security-Policy set in Protect allows
// inline styles but no style sheet from a URL.
const char* kStyle = R"css(
body{margin:0;font-family:"DejaVu Sans",Verdana,sans-serif;background:#E9DEC4;color:#1E2038}
header{background:#282E60;color:#fff;padding:18px 32px;display:flex;justify-content:space-between;align-items:center}
header h1{font-size:22px;margin:0;font-weight:bold}
main{padding:24px 32px;max-width:1100px}
section{background:#fff;border-radius:14px;padding:18px 22px;margin:0 0 20px;box-shadow:0 2px 0 #D6C7A4}
h2{font-size:17px;margin:0 0 12px}
.totals{display:flex;gap:16px;flex-wrap:wrap;margin-bottom:20px}
.total{background:#fff;border-radius:14px;padding:14px 20px;min-width:150px;box-shadow:0 2px 0 #D6C7A4}
.total b{display:block;font-size:28px;color:#406CA4}
a,button.link{color:#406CA4;font-size:15px}
button{font:inherit;border:0;border-radius:22px;background:#AA3028;color:#fff;padding:9px 22px;cursor:pointer}
header button{background:#E9DEC4;color:#282E60}
form.login{background:#fff;border-radius:14px;padding:28px;max-width:360px;margin:60px auto;box-shadow:0 2px 0 #D6C7A4}
form.login input{font:inherit;width:100%;box-sizing:border-box;padding:10px;margin:8px 0 16px;border:2px solid #D6C7A4;border-radius:8px}
.error{color:#AA3028;font-weight:bold}
.question{margin:14px 0 4px;font-weight:bold}
svg.chart{display:block}
@media (max-width:600px){header{padding:14px 16px;gap:12px}header h1{font-size:18px}main{padding:16px}
section{padding:14px 16px}.totals{gap:10px}.total{min-width:0;flex:1 1 40%;padding:12px 14px}}
)css";

// Only the title is escaped. The body goes in as markup, so callers must escape any text they put
// into it.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><style>" + kStyle +
           "</style></head><body>" + body + "</body></html>";
}

// Posts the field named "password" in the browser's default url-encoded form, which is what
// PasswordOfLoginForm looks for. An empty message leaves out the error paragraph, as on a first
// visit.
std::string LoginPage(const std::string& message) {
    std::string body = "<form class=\"login\" method=\"post\" action=\"/staff/login\"><h2>Quillmoor exhibition: staff</h2>";
    if (!message.empty()) body += "<p class=\"error\">" + HtmlEscape(message) + "</p>";
    body += "<label for=\"password\">Staff password</label><input id=\"password\" name=\"password\" type=\"password\" "
            "autocomplete=\"current-password\" autofocus required><button type=\"submit\">Log in</button></form>";
    return Page("Staff login", body);
}

std::string Total(const std::string& label, long long n) {
    return "<div class=\"total\"><b>" + std::to_string(n) + "</b>" + HtmlEscape(label) + "</div>";
}

std::string DashboardPage(const DashboardStats& s) {
    std::string body =
        "<header><h1>Quillmoor exhibition: what visitors did</h1><form method=\"post\" action=\"/staff/logout\">"
        "<button type=\"submit\">Log out</button></form></header><main>";
    body += "<div class=\"totals\">" + Total("visits (sessions)", s.sessions) +
            Total("surveys sent", s.feedbackSubmissions) + Total("codes found", s.codesFound) +
            Total("selfies saved", s.selfiesSaved) + "</div>";
    // Takes the bars by value because s is const: the labels are rewritten by DayLabel in the copy
    // and the statistics stay as they were.
    auto days = [](std::vector<ChartBar> bars) {
        for (ChartBar& b : bars) b.label = DayLabel(b.label);
        return bars;
    };
    body += "<section id=\"sessions\"><h2>Sessions per day</h2>" +
            BarChartSvg("Sessions per day", days(s.sessionsPerDay)) + "</section>";
    body += "<section id=\"lengths\"><h2>Median session length per day (minutes)</h2>" +
            BarChartSvg("Median session length per day", days(s.medianMinutesPerDay), " min") + "</section>";
    body += "<section id=\"panels\"><h2>Panel pages opened</h2>" + BarChartSvg("Panel pages opened", s.panelsOpened) +
            "</section>";
    body += "<section id=\"narrations\"><h2>Narrations heard to the end</h2>" +
            BarChartSvg("Narrations heard to the end", s.narrationsFinished) + "</section>";
    body += "<section id=\"stickers\"><h2>Stickers collected</h2>" +
            BarChartSvg("Stickers collected", s.stickersCollected) + "</section>";
    body += "<section id=\"feedback\"><h2>Feedback answers</h2>";
    // With no questions the loop below adds nothing, so a chart without bars fills the section
    // instead.
    if (s.answers.empty()) body += BarChartSvg("Feedback answers", {});
    for (const auto& [question, answers] : s.answers)
        body += "<p class=\"question\">" + HtmlEscape(question) + "</p>" + BarChartSvg(question, answers);
    body += "</section>";
    // These two addresses must fit the pattern of the export route in AddStaffRoutes.
    body += "<section id=\"exports\"><h2>Everything as sent</h2><p><a href=\"/staff/export/feedback.csv\">"
            "Feedback (CSV, one row per survey)</a> &middot; <a href=\"/staff/export/analytics.csv\">"
            "Sessions (CSV, one row per visit)</a></p></section></main>";
    return Page("Quillmoor exhibition: staff", body);
}

// The survey the guides download, for the answers it offers; none without one.
SurveyAnswers SurveyOnOffer(const std::filesystem::path& contentDir) {
    auto file = FindContentFile(contentDir, "Feedback", "Questions.json");
    // A missing file, or one above 1 MiB, counts as no survey: the dashboard is still built, with
    // an empty SurveyAnswers.
    if (!file || file->size > 1024 * 1024) return {};
    std::ifstream in(file->path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return SurveyAnswersOf(text.str());
}

// Walks the Cookie header part by part and returns the first match, or "" when there is none,
// which IsValid refuses by its length. For "a=1; qm_staff=ab" the first part does not match, the
// second has its leading space skipped, and "ab" is returned.
std::string CookieToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Cookie");
    // With the "=" in the key, a cookie whose name merely begins with qm_staff is not mistaken for
    // this one.
    const std::string key = std::string(kCookie) + "=";
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        std::string part = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos && part.compare(start, key.size(), key) == 0) return part.substr(start + key.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

// No caching, no framing, nothing loaded from elsewhere: the page is its own.
void Protect(httplib::Response& res) {
    // Keeps figures and exports out of browser and proxy caches, so they cannot be brought back
    // from there after logout.
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    // "same-origin": the browser names this page as the origin of its own forms
    // (with "no-referrer" it sends "null", which the cross-site check refuses).
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'self'; "
                   "frame-ancestors 'none'; base-uri 'none'");
}

// Every full page goes out through here so that none misses the headers of Protect; the redirects
// and the export call Protect themselves.
void Html(httplib::Response& res, int status, const std::string& html) {
    Protect(res);
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}

// A form posted from another site's page is refused: the browser names the page's
// origin, and its host must be the one this request was sent to. Clients that
// name none (scripts, old browsers) rely on the SameSite cookie.
bool CrossOrigin(const httplib::Request& req) {
    // Browsers set this header themselves and page scripts cannot change it, so "cross-site"
    // settles the matter before Origin is looked at.
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") return true;
    if (!req.has_header("Origin")) return false;
    const std::string origin = req.get_header_value("Origin");
    size_t scheme = origin.find("://");
    if (scheme == std::string::npos) return true;  // "null" and the like
    std::string host = origin.substr(scheme + 3);
    const std::string sent = req.get_header_value("Host");
    auto lower = [](std::string v) {
        for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return v;
    };
    // A request that names an origin but has no Host leaves nothing to compare with and is
    // refused.
    return sent.empty() || lower(host) != lower(sent);
}

// An output stream into an answer's body, in blocks of 64 KiB.
class SinkStream : public std::ostream {
public:
    // The base class is constructed before buf_ and only stores its address at that point, so
    // nothing may be written until the constructor has finished.
    explicit SinkStream(httplib::DataSink& sink) : std::ostream(&buf_), buf_(sink) {}

private:
    struct Buf : std::streambuf {
        explicit Buf(httplib::DataSink& s) : sink(s) { setp(block, block + sizeof block); }
        // Called when the block is full. It sends the block, then puts the waiting character at
        // the start of the emptied one. Returning eof after a failed send makes the stream go bad,
        // which the export handler tests.
        int overflow(int c) override {
            if (sync() != 0) return traits_type::eof();
            if (c != traits_type::eof()) {
                *pptr() = static_cast<char>(c);
                pbump(1);
            }
            // Success must not look like eof, so a call without a character returns 0.
            return c == traits_type::eof() ? 0 : c;
        }
        int sync() override {
            // Only the filled part of the block is sent, and an empty block sends nothing. After a
            // failed write the pointers stay put and -1 reports the failure to the stream.
            const size_t n = static_cast<size_t>(pptr() - pbase());
            if (n && !sink.write(pbase(), n)) return -1;
            setp(block, block + sizeof block);
            return 0;
        }
        httplib::DataSink& sink;
        // The block is part of the object, so each SinkStream on the stack takes a little over 64
        // KiB of it.
        char block[64 * 1024];
    } buf_;
};

}  // namespace

// The handlers keep a reference to ctx and run long after this function returns, so ctx must
// outlive the server's use of them. The small lambdas are captured by copy because they are locals
// here.
void AddStaffRoutes(httplib::Server& server, ServerContext& ctx) {
    auto off = [](httplib::Response& res) {
        Html(res, 503, Page("Staff dashboard off",
                            "<main><section><h2>The staff dashboard is off</h2><p>Start the server with "
                            "<code>--staff-password-file FILE</code> to use it.</p></section></main>"));
    };
    // Testing ctx.staff first keeps the null pointer from being followed when the dashboard is
    // off.
    auto loggedIn = [&ctx](const httplib::Request& req) { return ctx.staff && ctx.staff->IsValid(CookieToken(req)); };

    server.Get("/staff", [&ctx, off, loggedIn](const httplib::Request& req, httplib::Response& res) {
        if (!ctx.staff) return off(res);
        if (!loggedIn(req)) return Html(res, 200, LoginPage(""));
        try {
            // The statistics and the page are finished before Html touches the response, so an
            // exception leaves res unwritten and the handler below can still send a proper 500.
            Html(res, 200, DashboardPage(ComputeDashboardStats(ctx.db, SurveyOnOffer(ctx.contentDir))));
        } catch (const std::exception& e) {
            // The details go to the log only; the browser gets a general sentence.
            if (ctx.logError) ctx.logError(e.what());
            Html(res, 500, Page("Staff dashboard", "<main><section><p class=\"error\">The figures could not be read "
                                                   "from the database.</p></section></main>"));
        }
    });

    auto crossOrigin = [](httplib::Response& res) {
        Html(res, 403, Page("Staff dashboard", "<main><section><p class=\"error\">This form may only be sent from "
                                               "the dashboard's own page.</p></section></main>"));
    };
    server.Post("/staff/login", [&ctx, off, crossOrigin](const httplib::Request& req, httplib::Response& res) {
        if (!ctx.staff) return off(res);
        // Comes before TryLogin, so a form posted from another site does not use up the client's
        // tries.
        if (CrossOrigin(req)) return crossOrigin(res);
        const std::string password = PasswordOfLoginForm(req.get_header_value("Content-Type"), req.body);
        // Failures are counted per remote address, not per browser or cookie, so dropping cookies
        // does not reset the count.
        auto result = ctx.staff->TryLogin(req.remote_addr, password);
        switch (result.outcome) {
            case StaffSessions::Login::Accepted: {
                // Max-Age is kSessionLife in seconds, 8 * 3600 = 28800, and has to change with it.
                // Path=/staff covers the dashboard, logout and exports, and HttpOnly keeps the
                // token from page scripts.
                std::string cookie = std::string(kCookie) + "=" + result.token +
                                     "; Path=/staff; HttpOnly; SameSite=Strict; Max-Age=28800";
                // Added only under https, because a browser does not keep a Secure cookie that
                // arrives over plain http.
                if (ctx.https) cookie += "; Secure";
                res.set_header("Set-Cookie", cookie);
                Protect(res);
                // Status 303 makes the browser fetch /staff with GET, so reloading the page does
                // not send the password again.
                res.set_redirect("/staff", 303);
                return;
            }
            case StaffSessions::Login::TooManyTries:
                // The same number goes into the header for programs and into the page for people.
                res.set_header("Retry-After", std::to_string(result.retryAfterSeconds));
                return Html(res, 429, LoginPage("Too many wrong passwords from this computer. Try again in " +
                                                 std::to_string(result.retryAfterSeconds) + " seconds."));
            case StaffSessions::Login::Refused:
                return Html(res, 401, LoginPage("Wrong password."));
        }
    });

    server.Post("/staff/logout", [&ctx, crossOrigin](const httplib::Request& req, httplib::Response& res) {
        if (CrossOrigin(req)) return crossOrigin(res);
        // Without ctx.staff there is no session to delete, but the cookie is still cleared below.
        if (ctx.staff) ctx.staff->Logout(CookieToken(req));
        // Name and Path must equal those set at login, or the browser would keep the old cookie;
        // Max-Age=0 makes it drop the cookie at once.
        res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/staff; HttpOnly; SameSite=Strict; Max-Age=0" +
                                         (ctx.https ? "; Secure" : ""));
        Protect(res);
        res.set_redirect("/staff", 303);
    });

    // The group in the pattern limits the export name to feedback or analytics, so what reaches
    // ExportCsv and the file name is one of these two words.
    server.Get(R"(/staff/export/(feedback|analytics)\.csv)",
               [&ctx, off, loggedIn](const httplib::Request& req, httplib::Response& res) {
                   if (!ctx.staff) return off(res);
                   if (!loggedIn(req)) return Html(res, 401, LoginPage("Log in to export."));
                   // The export does not pass through Html, so it needs its own call for the
                   // headers.
                   Protect(res);
                   res.set_header("Content-Disposition",
                                  "attachment; filename=\"quillmoor-" + req.matches[1].str() + ".csv\"");
                   // Written as it is read from the database, in chunks: the
                   // first rows leave at once and memory stays flat.
                   res.set_chunked_content_provider(
                       "text/csv; charset=utf-8", [&ctx, what = req.matches[1].str()](size_t, httplib::DataSink& sink) {
                           // One call writes the whole export, so the offset is ignored. The
                           // provider runs after the handler has returned, which is why the export
                           // name is copied into the lambda.
                           SinkStream out(sink);
                           try {
                               ExportCsv(ctx.db, what, out);
                               // Sends the last, partly filled block. SinkStream does not do so
                               // when destroyed, so without this line the end of the file would be
                               // lost, and a failed last write would go unnoticed by the check
                               // below.
                               out.flush();
                           } catch (const std::exception& e) {
                               // The answer has begun: it can only end unfinished.
                               if (out && ctx.logError) ctx.logError(std::string("export: ") + e.what());
                               // Nothing is logged when the stream had already gone bad, since
                               // then the sink had stopped taking data before the exception came.
                               return false;
                           }
                           // A failed write marks the stream bad without throwing, so this case
                           // has to be tested separately.
                           if (!out) return false;
                           // Marks the chunked answer as complete; it is reached only when all
                           // rows were written and flushed.
                           sink.done();
                           return true;
                       });
               });
}

}  // namespace qmserver
