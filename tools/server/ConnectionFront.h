#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Stream;
}
typedef struct ssl_ctx_st SSL_CTX;

namespace qmserver {

// What a client may make the server wait for or hold.
struct FrontLimits {
    // A whole request head, from its first byte; a body gets this plus its
    // length at `bodyBytesPerSecond`.
    std::chrono::milliseconds requestTime{10000};
    size_t bodyBytesPerSecond = 16 * 1024;
    // A kept-open connection waiting for its next request.
    std::chrono::milliseconds idleTime{5000};
    size_t headBytes = 16 * 1024;
    size_t headerLines = 64;
    size_t connectionsPerAddress = 256;
    size_t connections = 20000;
    // Bodies being received or handled at once, counted at their declared length.
    size_t bodyBytesPerAddress = 160u << 20;
    size_t bodyBytesInTotal = 640u << 20;
    // Bodies of at least `spoolFrom` bytes wait for their worker in a file in
    // this folder, not in memory; none: every body in memory.
    std::filesystem::path spoolDir;
    size_t spoolFrom = 1u << 20;
    // A balancer in front, at this address: a request from it names its client
    // in the last X-Forwarded-For entry.
    std::string trustedProxy;
};

// Accepts connections and reads whole requests on one thread with epoll, so
// that slow or stalled clients hold a few bytes each instead of a worker. Only
// a request whose head and body are complete, framed one unambiguous way and
// within the limits goes to a worker; the worker answers it in as few writes
// as the answer allows, with Nagle's delay off. With TLS the handshake is read
// the same way, within the time the request's head has.
class ConnectionFront {
public:
    // Answers one buffered request on `stream`; sets `close` when the
    // connection must end after it.
    using Handler = std::function<void(httplib::Stream& stream, bool& close)>;
    // The largest body a request for this method and path may declare.
    using BodyLimit = std::function<size_t(std::string_view method, std::string_view path)>;

    ConnectionFront(FrontLimits limits, size_t workers, Handler handle, BodyLimit bodyLimit);
    ~ConnectionFront();

    // Serves HTTPS with this PEM certificate (chain) and key; false with
    // `error` when they do not load or are not a pair. Before Listen.
    bool UseTls(const std::string& certFile, const std::string& keyFile, std::string& error);
    // Port 0 takes a free one; false with `error` when it cannot listen.
    bool Listen(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    int socket() const { return listen_; }
    // Serves until Stop(), which may come at any time from any thread.
    void Run();
    void Stop();

    struct Connection;

private:
    void Accept();
    void Readable(Connection& c);
    bool Handshake(Connection& c);
    void WantWrite(Connection& c, bool on);
    void Advance(Connection& c);
    bool ParseHead(Connection& c);
    void Refuse(Connection& c, int status, const char* reason, int retryAfter = 0);
    void Close(Connection& c);
    void Release(Connection& c);
    void Watch(Connection& c, bool on);
    void CheckDeadlines();
    void TakeBack();
    void Work();

    FrontLimits limits_;
    Handler handle_;
    BodyLimit bodyLimit_;
    int listen_ = -1, epoll_ = -1, wake_ = -1;
    SSL_CTX* tls_ = nullptr;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::map<std::string, size_t> perAddress_;
    std::map<std::string, size_t> bodyPerAddress_;
    size_t bodyInTotal_ = 0;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Connection*> queue_;     // complete requests for the workers
    std::vector<Connection*> back_;     // answered, back to the front
    std::vector<std::thread> workers_;
    size_t workerCount_;
};

}  // namespace qmserver
