#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Files.h"

extern char** environ;

namespace testing_support {

// The exhibition server itself on a free loopback port, with its own data folder.
class ExhibitionServer {
public:
    explicit ExhibitionServer(const std::string& dataDir) : log_(dataDir + "/server.log") {
        exe_ = std::string(QM_BINARY_DIR) + "/bin/quillmoor-server";
        if (!platform::Files::Exists(exe_)) return;
        std::vector<std::string> args = {exe_, "--data", dataDir, "--port", "0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, exe_.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The start-up line names the port it picked; a loaded machine may take a while.
        std::regex listening(R"(listening on (http://127\.0\.0\.1:\d+))");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && base_.empty() && std::chrono::steady_clock::now() < until) {
            std::smatch m;
            std::string text = Log();
            if (std::regex_search(text, m, listening)) base_ = m[1];
            else if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // ended at start: Log() says why
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ExhibitionServer() {
        if (pid_ > 0) {
            // A throw-away server: its kept-alive connections would hold a graceful stop for seconds.
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool built() const { return platform::Files::Exists(exe_); }
    const std::string& base() const { return base_; }  // "http://127.0.0.1:PORT"
    std::string Log() const { return platform::Files::ReadAllText(log_).value_or(""); }
    // The log once it holds `part`, or as it stands after a generous wait: a
    // request's line is written after its answer has gone out.
    std::string LogWith(const std::string& part) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string text = Log();
        while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text = Log();
        }
        return text;
    }

private:
    std::string exe_;
    std::string log_;
    std::string base_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
