/*
 * Starts and stops the programs the server tests talk to: the server itself, a haproxy in front of
 * several servers and one PostgreSQL cluster shared by the whole test process. It also holds small
 * raw-socket helpers. A started server writes its stderr into a pipe; a reader thread appends that
 * to a log under a mutex, and waiters are woken as the log grows, which is how the constructor
 * learns the port. When the server exits, the pipe ends and the reader finishes, so it is joined
 * only after the process is reaped. Databases come from the cluster, which must be up before a URL
 * is asked for.
 */
#include "ServerHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <libpq-fe.h>
#include <httplib.h>

#include <thread>

namespace servertest {
namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer of its own.
    std::string tmpl = (fs::temp_directory_path() / "qm-server-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path = made ? made : tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
}

namespace {

// Runs argv[0], a full path since execv searches no PATH, and returns its pid; the caller must
// reap it. A descriptor of -1 leaves that stream as the test's own. The death signal below follows
// the thread that called fork, so that thread has to outlive the child.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, int errFd) {
    pid_t pid = fork();
    if (pid == 0) {
        // A test that is killed takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The copies made by dup2 lose the close-on-exec flag, so a pipe opened with O_CLOEXEC
        // still reaches the new program as its stdout or stderr.
        if (outFd >= 0) dup2(outFd, 1);
        if (errFd >= 0) dup2(errFd, 2);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers inherited
        // from the test, which would otherwise run or be flushed twice.
        _exit(127);
    }
    return pid;
}

}  // namespace

// Blocks until the server announces its address, its log ends or 30 seconds pass.
ServerProcess::ServerProcess(std::vector<std::string> args, bool addPort) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const char* other = std::getenv("QM_SERVER_UNDER_TEST");
    std::vector<std::string> argv = {other && *other ? other : QM_SERVER};
    argv.insert(argv.end(), args.begin(), args.end());
    if (addPort) argv.insert(argv.end(), {"--port", "0"});
    pid_ = Spawn(argv, -1, pipeFds[1]);
    // While the test holds a write end too, read never reports the end of the log, and joining the
    // reader would hang.
    close(pipeFds[1]);
    fd_ = pipeFds[0];
    reader_ = std::thread([this] { ReadLog(); });
    std::unique_lock lock(mutex_);
    static const std::regex listening(R"(listening on (https?://[0-9.]+:([0-9]+)))");
    grew_.wait_for(lock, std::chrono::seconds(30), [&] {
        std::smatch m;
        if (std::regex_search(log_, m, listening)) {
            url_ = m[1];
            port_ = std::stoi(m[2]);
            return true;
        }
        // A server that exits before it listens ends the wait at once, with url_ and port_ left
        // unset.
        return fd_ < 0;
    });
}

void ServerProcess::ReadLog() {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        log_.append(buf, static_cast<size_t>(n));
        grew_.notify_all();
    }
    // Closing and marking fd_ under the lock lets waiters see -1 as "no more log will come".
    std::lock_guard lock(mutex_);
    close(fd_);
    fd_ = -1;
    grew_.notify_all();
}

// Returns the whole log so far, whether or not waitFor turned up, so the caller still has to look
// for it. An empty waitFor does not wait.
std::string ServerProcess::Log(const std::string& waitFor) const {
    std::unique_lock lock(mutex_);
    if (!waitFor.empty())
        grew_.wait_for(lock, std::chrono::seconds(30),
                       [&] { return log_.find(waitFor) != std::string::npos || fd_ < 0; });
    return log_;
}

// Gives the exit code, or 128 plus the signal number: a server ended by SIGKILL (9) yields 137.
// Once stopped or killed, pid_ is -1 and a further call, such as the destructor's, does nothing.
int ServerProcess::Stop() {
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::Kill() {
    if (pid_ < 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
}

ServerProcess::~ServerProcess() { Stop(); }

// Waits without a time limit, so the arguments must make the program end by itself. Output goes to
// files because a pipe that nobody reads would fill up and block the program.
Outcome RunProgram(const std::vector<std::string>& args) {
    TempDir scratch;
    std::string outPath = scratch.path + "/out", errPath = scratch.path + "/err";
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* other = std::getenv("QM_SERVER_UNDER_TEST");
    std::vector<std::string> argv = {other && *other ? other : QM_SERVER};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = Spawn(argv, out, err);
    close(out);
    close(err);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(outPath, std::ios::binary), e(errPath, std::ios::binary);
    std::stringstream so, se;
    so << o.rdbuf();
    se << e.rdbuf();
    r.out = so.str();
    r.err = se.str();
    return r;
}

std::string BackendName(Backend b) { return b == Backend::SQLite ? "SQLite" : "PostgreSQL"; }

// ---- PostgreSQL -------------------------------------------------------------

namespace {

// Takes the last match in path order, so 16 wins over 15. A folder that does not exist gives an
// empty string, not an exception.
std::string FindPgBin() {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec))
        if (fs::exists(it->path() / "bin" / "initdb") && fs::exists(it->path() / "bin" / "pg_ctl"))
            found.push_back(it->path() / "bin");
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.back().string();
}

// Binding to port 0 makes the kernel pick a free port, which getsockname then reads back. The port
// is released again on return, so it is not reserved for the caller.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

// initdb refuses root: the cluster then belongs to "nobody".
std::vector<std::string> AsClusterUser(std::vector<std::string> argv) {
    if (geteuid() != 0) return argv;
    std::vector<std::string> out = {"/usr/sbin/runuser", "-u", "nobody", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// Appends to the log, so the output of initdb and of each pg_ctl run stays together. Returns -1 if
// a signal ended the program.
int RunQuiet(const std::vector<std::string>& argv, const std::string& logPath) {
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = Spawn(argv, log, log);
    close(log);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Made on the first Get and stopped when the test process exits. The destructor's body runs before
// dir_ is destroyed, so the database stops before its folder is removed.
class Cluster {
public:
    static Cluster& Get() {
        static Cluster c;
        return c;
    }
    bool ok = false;
    std::string error;
    int port = 0;
    int next = 0;

    ~Cluster() {
        if (ok) RunQuiet(AsClusterUser({bin_ + "/pg_ctl", "-D", dir_.path + "/db", "-m", "immediate", "-w", "stop"}),
                         dir_.path + "/ctl.log");
    }

private:
    Cluster() {
        bin_ = FindPgBin();
        if (bin_.empty()) {
            error = "no initdb/pg_ctl under /usr/lib/postgresql";
            return;
        }
        // mkdtemp makes the folder accessible to its owner only, so nobody has to own it to create
        // the cluster inside.
        if (geteuid() == 0) {
            passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(dir_.path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                error = "cannot hand the cluster folder to the user nobody";
                return;
            }
        }
        std::string log = dir_.path + "/ctl.log";
        if (RunQuiet(AsClusterUser({bin_ + "/initdb", "-D", dir_.path + "/db", "-U", "quillmoor", "-A", "trust",
                                    "-E", "UTF8", "--no-sync", "--locale=C"}),
                     log) != 0) {
            error = "initdb failed; see " + log;
            return;
        }
        // Another process may take the port between FreePort and the start, so each attempt asks
        // for a new one.
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            port = FreePort();
            ok = RunQuiet(AsClusterUser({bin_ + "/pg_ctl", "-D", dir_.path + "/db", "-w", "-t", "30", "-l",
                                         dir_.path + "/postgres.log", "-o",
                                         "-p " + std::to_string(port) + " -k " + dir_.path +
                                             " -c listen_addresses=127.0.0.1 -F -c shared_buffers=16MB -c max_connections=50",
                                         "start"}),
                          log) == 0;
        }
        if (!ok) error = "pg_ctl start failed; see " + log;
    }
    TempDir dir_;
    std::string bin_;
};

}  // namespace


Balancer::Balancer(const std::string& dir, const std::vector<int>& ports) : port_(FreePort()) {
    const std::string config = dir + "/haproxy.cfg";
    std::ofstream cfg(config);
    cfg << "global\n  maxconn 8192\n"
           "defaults\n  mode http\n  timeout connect 2s\n  timeout client 30s\n  timeout server 30s\n"
           "  retries 3\n  option redispatch\n"
           "frontend guides\n  bind 127.0.0.1:" << port_ << "\n  option forwardfor\n  default_backend servers\n"
           "backend servers\n  balance roundrobin\n  option httpchk GET /api/health\n"
           "  http-check expect status 200\n  default-server inter 200ms fall 2 rise 2\n";
    for (size_t i = 0; i < ports.size(); ++i)
        cfg << "  server s" << i << " 127.0.0.1:" << ports[i] << " check\n";
    // Flushes the configuration to disk before haproxy is started to read it.
    cfg.close();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // With -db haproxy stays in the foreground, so pid_ remains the process the destructor has
        // to signal.
        execl(Program().c_str(), "haproxy", "-db", "-q", "-f", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 100 && !ready_; ++i) {
        auto r = probe.Get("/api/health");
        // A 200 has passed through haproxy, so it proves that both the balancer and a server
        // behind it answer.
        ready_ = r && r->status == 200;
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

Balancer::~Balancer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string Balancer::Program() {
    for (const char* p : {"/usr/sbin/haproxy", "/usr/bin/haproxy"})
        if (fs::exists(p)) return p;
    return {};
}

bool Postgres::Available(std::string& why) {
    Cluster& c = Cluster::Get();
    why = c.error;
    return c.ok;
}

// Call it only when Available returned true; otherwise the connection fails and this throws.
// Process 4242 gets t4242_0, then t4242_1, names that need no quoting in the SQL.
std::string Postgres::NewDatabaseUrl() {
    Cluster& c = Cluster::Get();
    std::string base = "postgresql://quillmoor@127.0.0.1:" + std::to_string(c.port);
    std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(c.next++);
    PGconn* conn = PQconnectdb((base + "/postgres").c_str());
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    std::string error = made ? "" : PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    if (!made) throw std::runtime_error("CREATE DATABASE failed: " + error);
    return base + "/" + name;
}

int Connect(int port, int from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000000u | static_cast<unsigned>(from));
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error, which is ignored here, instead
// of a SIGPIPE that would end the test.
void Send(int fd, const std::string& bytes) { (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// The wait covers the whole read, not each piece, so a server that trickles bytes cannot prolong
// it. Returns whatever arrived before the close, an error or the deadline.
std::string ReadAll(int fd, std::chrono::milliseconds wait) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

int StatusOf(const std::string& answer) {
    // In "HTTP/1.1 408 Request Timeout" the code fills positions 9 to 11, hence at least 12
    // characters. Anything else, including no answer, counts as 0.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

}  // namespace servertest
