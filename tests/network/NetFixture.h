#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/services/net/Http.h"

namespace net_testing {

// A cpp-httplib server on 127.0.0.1 and an ephemeral port, on its own thread.
class LoopbackServer {
public:
    LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}
    LoopbackServer(const std::string& cert, const std::string& key)
        : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), https_(true) {}
    ~LoopbackServer() { Stop(); }

    httplib::Server& routes() { return *server_; }

    void Start() {
        // One request a connection: a kept-alive one would hold Stop() for seconds.
        server_->set_keep_alive_max_count(1);
        server_->set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests; });
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        stopping = true;
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::string Url(const std::string& path) const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    std::atomic<int> requests{0};    // answered requests
    std::atomic<bool> stopping{false};

private:
    std::unique_ptr<httplib::Server> server_;
    bool https_ = false;
    int port_ = 0;
    std::thread thread_;
};

// A port that accepts connections (the kernel's backlog) and never answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { close(fd_); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port with nothing listening: bound, closed, so connections are refused.
inline std::string ClosedUrl(const std::string& path) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + path;
}

// Time-outs short enough that the time-out cases end soon, and long enough that
// an answer on a loaded machine (every test at once, under the sanitizers)
// still comes well within them.
inline platform::HttpSettings FastSettings() {
    platform::HttpSettings s;
    s.networkConnectTimeout = 5;
    s.networkTimeout = 3;
    s.networkDownloadTimeout = 3;
    s.networkMaxRedirects = 3;
    s.networkMaxBodyBytes = 64 * 1024;
    return s;
}

class Host : public platform::Component {};

// A runtime with a host object and a data folder; frames run on the fixed clock
// while real time passes for the sockets.
class NetTest : public testing_support::RuntimeTest {
protected:
    NetTest() {
        platform::Http::SetSettings(FastSettings());
        platform::Application::SetPersistentDataPath(data.path);
        auto* go = platform::GameObject::Create("Network host");
        host = go->AddComponent<Host>();
    }
    ~NetTest() override { platform::Http::ReloadSettings(); }

    // Steps frames until `done` holds; gives up after 30 s of real time (a loaded machine).
    bool StepUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Lets frames pass for a while (to see that nothing more arrives); a few
    // frames at least, however long the machine kept this thread waiting.
    void StepFor(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int frames = 0; frames < 10 || std::chrono::steady_clock::now() < end; ++frames) {
            rt.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    testing_support::TempDir data;
    Host* host = nullptr;
};

}  // namespace net_testing
