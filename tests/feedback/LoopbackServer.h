#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace feedback_test {

// The exhibition server program on 127.0.0.1, storing into `dataDir`; on an
// ephemeral port unless one is given. Ready once it has named its address.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& dataDir, int port = 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        const std::string portText = std::to_string(port);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 2);
            execl(QM_SERVER, QM_SERVER, "--data", dataDir.c_str(), "--bind", "127.0.0.1", "--port", portText.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        static const std::regex listening(R"(listening on https?://127\.0\.0\.1:([0-9]+))");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (port_ == 0 && std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[1024];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            log_.append(buf, static_cast<size_t>(n));
            std::smatch m;
            if (std::regex_search(log_, m, listening)) port_ = std::stoi(m[1]);
        }
        // The server logs a line per request: a pipe nobody reads fills up after
        // a thousand or so and the server stalls on its next line.
        if (port_ > 0) drain_ = std::thread([fd = fd_] {
            char buf[4096];
            while (read(fd, buf, sizeof buf) > 0) {
            }
        });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string FeedbackURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/feedback"; }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (drain_.joinable()) drain_.join();  // ends with the server's exit
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    // What the staff's export says the server stored.
    static std::string ExportFeedback(const std::string& dataDir) {
        const std::string cmd = std::string("'") + QM_SERVER + "' export feedback --csv --data '" + dataDir + "'";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    // Rows after the header line.
    static int Rows(const std::string& csv) {
        int lines = 0;
        bool quoted = false;
        for (char c : csv) {
            if (c == '"') quoted = !quoted;
            if (c == '\n' && !quoted) ++lines;
        }
        return lines > 0 ? lines - 1 : 0;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int port_ = 0;
    std::string log_;
    std::thread drain_;
};

}  // namespace feedback_test
