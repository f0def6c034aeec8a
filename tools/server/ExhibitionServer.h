#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "tools/server/ConnectionFront.h"
#include "tools/server/Database.h"
#include "tools/server/Limits.h"
#include "tools/server/Routes.h"

namespace httplib {
class Server;
}

namespace qmserver {

struct ServeOptions {
    std::string bind = "127.0.0.1";
    int port = 3000;  // 0: any free port (the start-up line names it)
    std::filesystem::path contentDir;
    std::filesystem::path tempDir;  // large bodies and uploaded files on their way to the database
    std::string certFile, keyFile;  // both set: HTTPS
    size_t threads = 16;
    Limits limits;
    FrontLimits front;
    std::string staffPasswordFile;  // empty: the staff dashboard is off
    std::filesystem::path webDir;   // the web guide served at "/"; empty: none
};

// The HTTP(S) server of the exhibition: the routes over one database, one log
// line per request.
class ConnectionFront;

class ExhibitionServer {
public:
    ExhibitionServer(ServeOptions options, Database& db, std::ostream& log);
    ~ExhibitionServer();

    // Binds the address; false with `error` set when it cannot (or the
    // certificate and key do not load).
    bool Bind(std::string& error);
    int port() const { return port_; }
    std::string Url() const;
    // Serves until Stop(), which may come from another thread at any moment,
    // even before Run() has begun.
    void Run();
    void Stop();

    void Log(const std::string& line);

private:
    ServeOptions options_;
    Database& db_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<ConnectionFront> front_;  // HTTP and HTTPS
    std::unique_ptr<ServerContext> ctx_;
    std::unique_ptr<StaffSessions> staff_;
    int port_ = 0;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace qmserver
