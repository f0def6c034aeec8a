/*
 * Plays the daemon's side of a single connection, so that a gpsd client can be tested without a
 * daemon. The constructor binds and listens before it starts the thread, so the port is known and
 * a client can connect as soon as the object exists. Serve then works through greeting, request
 * and reports on that thread, and the destructor stops and joins it.
 */
#pragma once

// A gpsd stand-in on 127.0.0.1 and an ephemeral port: it greets as the daemon
// does, waits for the watch request, then reports the lines it was given.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ar_test {

class FakeGpsd {
public:
    explicit FakeGpsd(std::vector<std::string> reports) : reports_(std::move(reports)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Binding to port 0 lets the system choose a free port; this reads back which one it took.
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeGpsd() {
        // Set before the shutdown, so that a thread woken by it finds the flag already up.
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (client_ >= 0) shutdown(client_, SHUT_RDWR);
        thread_.join();
        if (client_ >= 0) close(client_);
    }
    std::string port() const { return std::to_string(port_); }
    bool watched() const { return watched_; }

private:
    void Send(const std::string& line) {
        std::string l = line + "\r\n";
        (void)!write(client_, l.data(), l.size());
    }
    void Serve() {
        client_ = accept(listener_, nullptr, nullptr);
        if (client_ < 0 || stop_) return;
        Send(R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})");
        std::string got;
        char buf[256];
        // The request may arrive in pieces, so the text is gathered until the word shows up.
        while (!stop_ && got.find("?WATCH") == std::string::npos) {
            ssize_t n = read(client_, buf, sizeof buf);
            if (n <= 0) return;
            got.append(buf, static_cast<size_t>(n));
        }
        watched_ = true;
        Send(R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyFake","activated":"2026-12-24T12:00:00.000Z"}]})");
        Send(R"({"class":"WATCH","enable":true,"json":true})");
        for (const std::string& r : reports_) Send(r);
        while (!stop_ && read(client_, buf, sizeof buf) > 0) {
        }
    }

    std::vector<std::string> reports_;
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> watched_{false};
    std::thread thread_;
};

}  // namespace ar_test
