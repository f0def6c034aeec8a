// The exhibition server's request layer in-process: any bytes as one request to
// the routes a guide, a station or a browser reaches (feedback, analytics,
// uploads and their multipart forms, content, the staff pages). Whatever comes,
// the answer is one well-formed HTTP answer, and nothing a client sends makes a
// route fail inside (the 500 whose cause the server logs).
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "FuzzSupport.h"
#include "tools/server/Database.h"
#include "tools/server/Routes.h"

namespace {

class Routes final : public httplib::Server {
public:
    explicit Routes(qmserver::ServerContext& ctx) {
        qmserver::AddWrongMethods(*this, ctx);
        qmserver::AddStatusRoutes(*this, ctx);
        qmserver::AddFeedbackRoutes(*this, ctx);
        qmserver::AddAnalyticsRoutes(*this, ctx);
        qmserver::AddContentRoutes(*this, ctx);
        qmserver::AddStaffRoutes(*this, ctx);
    }
    std::string Answer(std::string_view request) {
        httplib::detail::BufferStream stream;
        stream.write(request.data(), request.size());
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        return stream.get_buffer().substr(request.size());
    }
};

struct World {
    std::string folder = fuzz::ScratchDir() + "/server";
    std::unique_ptr<qmserver::Database> db;
    std::unique_ptr<qmserver::ServerContext> ctx;
    std::unique_ptr<Routes> routes;
    std::string inside;  // what a route said went wrong inside
    World() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder + "/content/7/images");
        std::FILE* f = std::fopen((folder + "/content/7/images/a.png").c_str(), "w");
        if (f) std::fclose(f);
        db = qmserver::OpenDatabase(folder, "", 1);
        ctx = std::make_unique<qmserver::ServerContext>(qmserver::ServerContext{*db, {}, folder + "/content", {}, nullptr, false, folder});
        ctx->limits.uploadBytes = 1 << 20;
        ctx->logError = [this](const std::string& what) { inside = what; };
        routes = std::make_unique<Routes>(*ctx);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<World> world;
    static int inputs = 0;
    // A fresh database now and then, so that what was stored does not pile up.
    if (!world || inputs++ % 5000 == 0) {
        world.reset();
        world = std::make_unique<World>();
    }
    world->inside.clear();
    const std::string answer = world->routes->Answer(fuzz::Text(data, size));
    if (answer.empty()) return 0;  // nothing that reads as a request: the connection just ends
    fuzz::Check(answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12, "an answer starts with its status line");
    const int status = std::atoi(answer.substr(9, 3).c_str());
    fuzz::Check(status >= 100 && status <= 599, "a status of three digits");
    // A request the connection front would not pass on (no length, two lengths) may
    // get the library's own 500 here; what the routes themselves fail on is logged.
    fuzz::Check(world->inside.empty(), ("nothing a client sends fails inside the routes: " + world->inside).c_str());
    fuzz::Check(answer.find("\r\n\r\n") != std::string::npos, "the head ends");
    return 0;
}
