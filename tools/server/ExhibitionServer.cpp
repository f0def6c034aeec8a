#include "tools/server/ExhibitionServer.h"
#include "tools/server/WebGuide.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/server/Clock.h"
#include "tools/server/StaffAuth.h"
#include "tools/server/TempFile.h"
#include "tools/server/Text.h"

namespace qmserver {
namespace {

thread_local std::chrono::steady_clock::time_point requestStart{};

// The routes, answering requests the front has read whole.
class Router final : public httplib::Server {
public:
    void Process(httplib::Stream& stream, bool& close) {
        bool closed = false;
        if (!process_request(stream, false, closed, nullptr)) closed = true;
        close = closed;
    }
    // Answers streamed from a provider go on while the library thinks it
    // listens; the front's socket stands for that, and none once it stops.
    void Listening(int fd) { svr_sock_ = fd; }
};

// A path as it may stand in one log line: control characters and quotes escaped.
std::string LogSafe(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

ExhibitionServer::ExhibitionServer(ServeOptions options, Database& db, std::ostream& log)
    : options_(std::move(options)), db_(db), log_(log) {}

ExhibitionServer::~ExhibitionServer() = default;

void ExhibitionServer::Log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_ << line << '\n' << std::flush;
}

std::string ExhibitionServer::Url() const {
    std::string host = options_.bind.find(':') != std::string::npos ? "[" + options_.bind + "]" : options_.bind;
    return (options_.certFile.empty() ? "http://" : "https://") + host + ":" + std::to_string(port_);
}

bool ExhibitionServer::Bind(std::string& error) {
    http_ = std::make_unique<Router>();
    size_t threads = options_.threads ? options_.threads : 1;
    // The largest body any route takes; each route holds its own smaller limit.
    http_->set_payload_max_length(std::max({options_.limits.uploadBytes, options_.limits.analyticsBytes,
                                            options_.limits.feedbackBytes}) + 64 * 1024);
    if (options_.tempDir.empty()) options_.tempDir = TempFolder({});
    if (options_.front.spoolDir.empty()) options_.front.spoolDir = options_.tempDir;
    ctx_ = std::make_unique<ServerContext>(ServerContext{db_, options_.limits, options_.contentDir,
                                                         [this](const std::string& e) { Log("error: " + e); },
                                                         nullptr, !options_.certFile.empty(), options_.tempDir});
    if (!options_.staffPasswordFile.empty()) {
        try {
            bool clearText = false;
            staff_ = std::make_unique<StaffSessions>(LoadStaffPassword(options_.staffPasswordFile, &clearText), db_);
            if (clearText)
                Log("staff: the password file holds the password itself; it is kept only hashed in memory ("
                    "quillmoor-server hash-password writes a hash to store there instead)");
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        ctx_->staff = staff_.get();
    }
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* reason = res.status == 404   ? "no such address on this server"
                             : res.status == 413 ? "the body is too large"
                             : res.status == 400 ? "bad request"
                                                 : "the request was not handled";
        res.set_content(StatusBody(res.status, reason), "application/json");
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string took = "-";
        if (requestStart != std::chrono::steady_clock::time_point{}) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
                            .count();
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1fms", ms);
            took = buf;
            requestStart = {};
        }
        Log(NowUtc() + " " + req.remote_addr + " \"" + LogSafe(req.method) + " " + LogSafe(req.path) + "\" " +
            std::to_string(res.status) + " " + std::to_string(res.body.empty() ? res.content_length_ : res.body.size()) + "B " + took);
    });

    AddWrongMethods(*http_, *ctx_);
    AddStatusRoutes(*http_, *ctx_);
    AddFeedbackRoutes(*http_, *ctx_);
    AddAnalyticsRoutes(*http_, *ctx_);
    AddContentRoutes(*http_, *ctx_);
    AddStaffRoutes(*http_, *ctx_);
    if (!options_.webDir.empty()) AddWebGuideRoutes(*http_, options_.webDir);

    {
        const Limits limits = options_.limits;
        front_ = std::make_unique<ConnectionFront>(
            options_.front, threads,
            [router = static_cast<Router*>(http_.get())](httplib::Stream& s, bool& close) { router->Process(s, close); },
            [limits](std::string_view method, std::string_view path) -> size_t {
                if (method != "POST" && method != "PUT") return 64 * 1024;
                if (path == "/api/upload") return limits.uploadBytes + 64 * 1024;
                if (path == "/api/analytics/upload-payload") return limits.analyticsBytes;
                if (path == "/api/feedback") return limits.feedbackBytes;
                return 64 * 1024;
            });
    }
    if (!options_.certFile.empty() && !front_->UseTls(options_.certFile, options_.keyFile, error)) return false;
    if (!front_->Listen(options_.bind, options_.port, error)) return false;
    static_cast<Router*>(http_.get())->Listening(front_->socket());
    port_ = front_->port();
    return true;
}

void ExhibitionServer::Run() {
    // Run() sees a stop that came first and does not serve.
    if (front_ && !stopRequested_) front_->Run();
    if (http_) static_cast<Router*>(http_.get())->Listening(-1);
}

void ExhibitionServer::Stop() {
    stopRequested_ = true;
    if (front_) front_->Stop();
}

}  // namespace qmserver
