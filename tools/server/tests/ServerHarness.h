#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "tools/server/Database.h"

namespace servertest {

// A temporary folder, removed with everything in it.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
};

// The real program (QM_SERVER_UNDER_TEST names another build of it, such as the
// packaged one), started with its arguments and `--port 0`; it is ready
// once it named its address. Its standard error (the request log) is kept.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args, bool addPort = true);
    ~ServerProcess();
    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return url_; }
    // Everything it wrote so far (waits a moment for lines still on their way).
    std::string Log(const std::string& waitFor = {}) const;
    // SIGTERM, then its exit code.
    int Stop();
    // SIGKILL: gone at once, as in a crash or a lost machine.
    void Kill();
    int pid() const { return pid_; }

private:
    void ReadLog();
    int pid_ = -1;
    int fd_ = -1;
    int port_ = 0;
    std::string url_;
    mutable std::mutex mutex_;
    mutable std::condition_variable grew_;
    std::string log_;
    std::thread reader_;
};

// Runs the program to the end: exit code, standard output, standard error.
struct Outcome {
    int code = -1;
    std::string out, err;
};
Outcome RunProgram(const std::vector<std::string>& args);

// A throw-away PostgreSQL cluster on 127.0.0.1, one per test program, started
// on first use; each call gives a fresh, empty database of it.
class Postgres {
public:
    static bool Available(std::string& why);
    static std::string NewDatabaseUrl();
};

// Debian's HAProxy in the foreground on a free loopback port, spreading requests
// over the servers on `ports` and checking each one's /api/health.
class Balancer {
public:
    Balancer(const std::string& dir, const std::vector<int>& ports);
    ~Balancer();
    static std::string Program();  // empty when HAProxy is not installed
    bool ready() const { return ready_; }
    int port() const { return port_; }

private:
    int port_;
    int pid_ = -1;
    bool ready_ = false;
};

// Raw sockets, for clients that misbehave: a connection from 127.0.0.`from`
// (every 127/8 address is this machine), -1 when it cannot connect.
int Connect(int port, int from = 1);
void Send(int fd, const std::string& bytes);
// What the server sends until it closes, or until `wait` passes.
std::string ReadAll(int fd, std::chrono::milliseconds wait);
// "HTTP/1.1 400 ..." -> 400; 0 when nothing came.
int StatusOf(const std::string& answer);

enum class Backend { SQLite, PostgreSQL };
std::string BackendName(Backend b);
inline void PrintTo(Backend b, std::ostream* os) { *os << BackendName(b); }

}  // namespace servertest
