/*
 * Takes connections on one epoll thread, reads each HTTP request whole, with or without TLS, and
 * only then queues it for a pool of workers, so a slow sender holds no worker. Advance moves a
 * connection from Reading to Busy; the worker returns it through back_ and the wake_ eventfd, and
 * TakeBack resumes reading. Refused connections go to Draining until they close. While Run is
 * going, its thread alone touches connections_, the epoll set and the budgets; mutex_ guards
 * queue_ and back_. UseTls, if wanted, and Listen come before Run, and Stop ends it.
 */
#include "tools/server/ConnectionFront.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "tools/server/TempFile.h"

namespace qmserver {

using Clock = std::chrono::steady_clock;

// Owned by connections_; queue_ and back_ hold bare pointers. These stay valid because a Busy
// connection is out of epoll and skipped by CheckDeadlines, so nothing closes it before TakeBack
// has it again.
struct ConnectionFront::Connection {
    // Reading gathers a request, Busy belongs to a worker, and Draining drops whatever still
    // arrives after a refusal.
    enum class State { Reading, Busy, Draining };
    // Frees only the TLS state; the descriptor is closed separately, by Close or the front's
    // destructor.
    ~Connection() { SSL_free(ssl); }
    int fd = -1;
    SSL* ssl = nullptr;      // with TLS
    bool secured = false;    // its handshake is done
    bool wantWrite = false;  // the handshake waits for room to send
    std::string addr, localAddr;
    int port = 0, localPort = 0;
    // counted: it has a place in perAddress_ to give back. watched: it is in the epoll set.
    // headStarted: the deadline is already the request's and no longer the idle one.
    bool counted = false, watched = false, headStarted = false;
    State state = State::Reading;
    // Means the end of the idle time, of the request's time or of the draining, by state; it is
    // not looked at while Busy.
    Clock::time_point deadline;
    std::string in;          // received, not yet answered
    size_t headEnd = 0;      // 0 while the head is not whole
    size_t bodyLength = 0;
    std::unique_ptr<TempFile> body;  // a large body, on disk instead of in `in`
    size_t reserved = 0;     // body bytes held against the budgets
    // Read by TakeBack only after the connection has come back through back_, so the mutex orders
    // the two threads.
    bool closeAfter = false; // set by the worker
    std::string client;      // the request's client: addr, or whom a trusted balancer names
};

namespace {

// Holds for one Flush, not for the whole answer: a long answer gets this time anew for each piece.
constexpr std::chrono::seconds kWriteTime{30};
constexpr std::chrono::seconds kDrainTime{2};

// Answers are already gathered into large writes, so holding back a short last segment until
// earlier ones are acknowledged would only add delay.
void NoDelay(int fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Gives the numeric address and port. For other address families the address is empty and the port
// is left as it was.
void Name(const sockaddr_storage& a, std::string& ip, int& port) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
        port = ntohs(v6->sin6_port);
    }
    ip = buf;
    // An IPv4 client of a dual-stack socket counts under its IPv4 address.
    if (ip.rfind("::ffff:", 0) == 0 && ip.find('.') != std::string::npos) ip = ip.substr(7);
}

// Waits until the socket is ready for `events` or `until` passes.
bool WaitFor(int fd, short events, Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    // True does not promise readiness: a wait is cut at one second, and a timeout or a signal also
    // gives true. Callers therefore retry their call and come back here, until the time left is
    // used up.
    return ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) >= 0 || errno == EINTR;
}

bool SendTls(SSL* ssl, int fd, const char* data, size_t size, Clock::time_point until) {
    while (size > 0) {
        // SSL_get_error also looks at the thread's error queue, so an old entry left there would
        // turn a plain "try again" into a failure.
        ERR_clear_error();
        // SSL_write takes an int, so a piece is capped at 1 GiB.
        int n = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(size, 1u << 30)));
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        int e = SSL_get_error(ssl, n);
        // TLS may have to read before it can go on writing, so either direction can be what it
        // waits for. Zero stands for every other result, which ends the sending.
        short want = e == SSL_ERROR_WANT_WRITE ? POLLOUT : e == SSL_ERROR_WANT_READ ? POLLIN : 0;
        if (!want || !WaitFor(fd, want, until)) return false;
    }
    return true;
}

// Sends everything, waiting for room at most until `until`.
bool SendAll(int fd, const char* data, size_t size, Clock::time_point until) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that has gone an error here instead of a SIGPIPE, which would
        // by default end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, until)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Covers the statuses that Refuse is called with; a new one needs its phrase here or goes out as
// "Error".
const char* Reason(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

bool IsTokenChar(unsigned char c) {
    // strchr also finds the terminating NUL, so a NUL would pass here; ParseHead refuses heads
    // that hold one before it asks.
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Returns a view into the same characters, so it lives no longer than they do.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One buffered request read back to the router; the answer is gathered and
// sent in large writes, so a head and a short body leave in one segment.
class BufferedStream final : public httplib::Stream {
public:
    // Bounds what the router can read to this one request. A head of 200 bytes and a body of 50
    // give 250 in memory, or 200 in memory and 50 on disk when the body is spooled. Bytes of a
    // following request in `in` stay out of reach.
    explicit BufferedStream(ConnectionFront::Connection& c)
        : c_(c), inMemory_(c.headEnd + (c.body ? 0 : c.bodyLength)), onDisk_(c.body ? c.bodyLength : 0) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return !failed_; }
    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < inMemory_) {
            size_t n = std::min(size, inMemory_ - pos_);
            std::memcpy(ptr, c_.in.data() + pos_, n);
            pos_ += n;
            return static_cast<ssize_t>(n);
        }
        // Past the memory part, the position continues as an offset into the body's file. Reading
        // beyond the declared body gives 0, the end of the stream.
        size_t at = pos_ - inMemory_;
        if (at >= onDisk_) return 0;
        long n = c_.body->ReadAt(ptr, std::min(size, onDisk_ - at), at);
        if (n > 0) pos_ += static_cast<size_t>(n);
        return n;
    }
    // Success only means that the bytes were gathered. Sending happens once 256 KiB are together
    // or at the worker's last Flush, so a failed connection may show only at a later write.
    ssize_t write(const char* ptr, size_t size) override {
        if (failed_) return -1;
        out_.append(ptr, size);
        if (out_.size() >= (256u << 10) && !Flush()) return -1;
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        // Behind the trusted balancer the handler sees the client it named; the port remains that
        // of the actual connection.
        ip = c_.client.empty() ? c_.addr : c_.client;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localAddr;
        port = c_.localPort;
    }
    // The router asks only to see whether select() could watch it; this stream
    // does its own waiting.
    socket_t socket() const override { return 0; }

    bool Flush() {
        if (failed_) return false;
        if (!headSeen_) {
            size_t end = out_.find("\r\n\r\n");
            if (end != std::string::npos) {
                headSeen_ = true;
                // Keeps the CR LF that ends the last header line, so the search below also matches
                // when Connection is the last header.
                std::string_view head(out_.data(), end + 2);
                if (head.find("\r\nConnection: close\r\n") != std::string_view::npos) closes_ = true;
            }
        }
        // The time starts anew for this piece and is shared by all the partial sends it takes.
        const auto until = Clock::now() + kWriteTime;
        if (!out_.empty() && !(c_.ssl ? SendTls(c_.ssl, c_.fd, out_.data(), out_.size(), until)
                                      : SendAll(c_.fd, out_.data(), out_.size(), until)))
            failed_ = true;
        out_.clear();
        return !failed_;
    }
    // A failed send closes as well, since the client then holds an incomplete answer and nothing
    // sent after it could be understood.
    bool closes() const { return closes_ || failed_; }

private:
    ConnectionFront::Connection& c_;
    size_t pos_ = 0, inMemory_, onDisk_;
    std::string out_;
    bool failed_ = false, headSeen_ = false, closes_ = false;
};

}  // namespace

// Zero workers become one, as otherwise queued requests would never be answered.
ConnectionFront::ConnectionFront(FrontLimits limits, size_t workers, Handler handle, BodyLimit bodyLimit)
    : limits_(limits), handle_(std::move(handle)), bodyLimit_(std::move(bodyLimit)),
      workerCount_(workers ? workers : 1) {}

// Run must have returned by now: it joins the workers, which still use the connections, and it
// closes what was open. The loop here matters for connections left without that.
ConnectionFront::~ConnectionFront() {
    for (auto& [fd, c] : connections_) ::close(fd);
    connections_.clear();
    SSL_CTX_free(tls_);
    if (listen_ >= 0) ::close(listen_);
    if (epoll_ >= 0) ::close(epoll_);
    if (wake_ >= 0) ::close(wake_);
}

// The new context is built and checked completely before it replaces tls_, so after a failure the
// earlier setting still stands.
bool ConnectionFront::UseTls(const std::string& certFile, const std::string& keyFile, std::string& error) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    bool ok = ctx && SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
              SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(ctx) == 1;
    ERR_clear_error();
    if (!ok) {
        SSL_CTX_free(ctx);
        error = "cannot use the certificate " + certFile + " with the key " + keyFile +
                " (unreadable, not PEM, or not a pair)";
        return false;
    }
    // Keeps a client from starting a new handshake inside an established connection; Handshake is
    // meant to run once for each.
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    // Answers go out in pieces as room comes; idle connections give back their buffers.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_free(tls_);
    tls_ = ctx;
    return true;
}

bool ConnectionFront::Listen(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST takes addresses only, so no name lookup can block the start.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot listen on " + host + " (not an address)";
        return false;
    }
    // Non-blocking, because Accept loops until accept4 reports that nobody is waiting.
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // Address reuse for a quick restart, but no port sharing: a second server on
    // a port in use must fail, not take half of the first one's requests.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    bool ok = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        error = "cannot listen on " + host + ":" + service + " (in use, or not an address of this machine)";
        return false;
    }
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    // Asks for the address actually bound: with port 0 the system picks a free port, and port_
    // then holds that one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    std::string ip;
    Name(local, ip, port_);
    listen_ = fd;
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    // Workers and Stop write to this eventfd to get the epoll thread out of its wait at once.
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listen_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &ev);
    ev.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
    return true;
}

// Only asks for the end: the flag ends the loop in Run, and Run itself joins the workers and
// closes the connections.
void ConnectionFront::Stop() {
    stop_ = true;
    if (wake_ >= 0) {
        std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }
    ready_.notify_all();
}

void ConnectionFront::Run() {
    for (size_t i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { Work(); });
    std::vector<epoll_event> events(256);
    auto lastCheck = Clock::now();
    while (!stop_) {
        // Waits at most 100 ms, so deadlines are checked even when no socket stirs.
        int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listen_) {
                Accept();
            } else if (fd == wake_) {
                std::uint64_t count;
                (void)!::read(wake_, &count, sizeof count);
                // One read resets the counter however many workers wrote, so TakeBack has to take
                // everything that is waiting, not one connection for each wake.
                TakeBack();
            } else if (auto it = connections_.find(fd); it != connections_.end()) {
                Readable(*it->second);
            }
        }
        if (Clock::now() - lastCheck >= std::chrono::milliseconds(100)) {
            CheckDeadlines();
            lastCheck = Clock::now();
        }
    }
    // A failed epoll_wait also ends up here, without Stop having been called; the workers leave
    // only when this flag is set.
    stop_ = true;
    ready_.notify_all();
    // Workers finish what is still queued before they leave. Only after the join is no connection
    // in a worker's hands, so the closing below must come after it.
    for (auto& t : workers_) t.join();
    workers_.clear();
    TakeBack();
    // The descriptors are copied first because Close erases from connections_, which would break a
    // loop over the map.
    std::vector<int> open;
    for (auto& [fd, c] : connections_) open.push_back(fd);
    for (int fd : open) Close(*connections_.at(fd));
}

// Takes all who wait. Over the total limit a connection is closed without a word; over the limit
// for its address it gets a 503 and is drained.
void ConnectionFront::Accept() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(listen_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors until some close
        }
        if (connections_.size() >= limits_.connections) {
            ::close(fd);
            continue;
        }
        NoDelay(fd);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        Name(peer, c->addr, c->port);
        sockaddr_storage local{};
        len = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
        Name(local, c->localAddr, c->localPort);
        c->deadline = Clock::now() + limits_.idleTime;
        if (tls_) {
            c->ssl = SSL_new(tls_);
            if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) {
                ::close(fd);
                continue;
            }
            SSL_set_accept_state(c->ssl);
        }
        Connection& ref = *c;
        // Entered and watched before the check of its address, because Refuse leaves the
        // connection to the epoll loop and the deadlines, which find it only here.
        connections_[fd] = std::move(c);
        Watch(ref, true);
        size_t& count = perAddress_[ref.addr];
        if (count >= limits_.connectionsPerAddress) {
            Refuse(ref, 503, "too many connections from this address", 5);
            continue;
        }
        ++count;
        // Close gives back a place only if this is set, so a refused connection does not lower the
        // count of the accepted ones.
        ref.counted = true;
    }
}

void ConnectionFront::Watch(Connection& c, bool on) {
    // Keeps `watched` in step with the epoll set, so callers may ask for a state that already
    // holds without a second add or remove.
    if (on == c.watched) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (c.wantWrite ? EPOLLOUT : 0u);
    ev.data.fd = c.fd;
    epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, c.fd, &ev);
    c.watched = on;
}

// EPOLLOUT is asked for only while the handshake needs it. The set is level-triggered, so a socket
// with room to send would otherwise wake the loop without pause. An unwatched connection just
// keeps the flag for the next Watch.
void ConnectionFront::WantWrite(Connection& c, bool on) {
    if (on == c.wantWrite) return;
    c.wantWrite = on;
    if (!c.watched) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (on ? EPOLLOUT : 0u);
    ev.data.fd = c.fd;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
}

// False while it is not done (or failed, and the connection is closed).
bool ConnectionFront::Handshake(Connection& c) {
    // The handshake is part of the first request's head and has its time.
    if (!c.headStarted) {
        // Set here, so Advance does not restart the clock at the head's first byte: handshake and
        // head share one requestTime.
        c.headStarted = true;
        c.deadline = Clock::now() + limits_.requestTime;
    }
    ERR_clear_error();
    int r = SSL_do_handshake(c.ssl);
    if (r == 1) {
        c.secured = true;
        WantWrite(c, false);
        return true;
    }
    int e = SSL_get_error(c.ssl, r);
    // TLS says which direction it waits for; the next event on the socket brings Readable back
    // here to go on.
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        WantWrite(c, e == SSL_ERROR_WANT_WRITE);
        return false;
    }
    ERR_clear_error();
    Close(c);  // not TLS, or not a client of ours
    return false;
}

void ConnectionFront::Readable(Connection& c) {
    // After a false the connection may already be destroyed, so it must not be touched again.
    if (c.ssl && !c.secured && c.state == Connection::State::Reading && !Handshake(c)) return;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n;
        // While draining, the raw bytes are dropped without decrypting them, as TLS was already
        // shut down by Refuse.
        if (c.ssl && c.state != Connection::State::Draining) {
            ERR_clear_error();
            int r = SSL_read(c.ssl, buf, sizeof buf);
            if (r > 0) {
                n = r;
            } else {
                int e = SSL_get_error(c.ssl, r);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
                ERR_clear_error();
                // Zero leads to the same path as a plain connection's end, which closes it below.
                n = 0;  // closed, cut or not TLS any more
            }
        } else {
            n = ::recv(c.fd, buf, sizeof buf, 0);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            // Gone. A request it did not finish is dropped unanswered: a body
            // cut short is never handled as if it were whole.
            Close(c);
            return;
        }
        // Reads on only to empty the socket; the end comes with the client's close or the drain
        // deadline.
        if (c.state == Connection::State::Draining) continue;
        c.in.append(buf, static_cast<size_t>(n));
        Advance(c);
        // Connections handed to a worker, refused or closed read no further here.
        auto it = connections_.find(c.fd);
        // A Busy connection belongs to a worker, which reads `in` at the same time, so nothing
        // more may be appended to it.
        if (it == connections_.end() || it->second.get() != &c || c.state == Connection::State::Busy) return;
    }
}

// Moves a request on as far as the received bytes allow, and is called again after each read. It
// looks for the head's end, parses the head once, gathers the body in memory or in its file, and
// queues the connection when all is there.
void ConnectionFront::Advance(Connection& c) {
    if (c.state != Connection::State::Reading) return;
    if (c.headEnd == 0) {
        // Blank lines before a request are allowed and skipped.
        size_t skip = 0;
        while (c.in.compare(skip, 2, "\r\n") == 0) skip += 2;
        if (skip) c.in.erase(0, skip);
        if (c.in.empty()) return;
        size_t end = c.in.find("\r\n\r\n");
        // The limit is checked here as well as below, since one read can bring a head that is
        // complete and yet too large.
        if (end != std::string::npos && end + 4 > limits_.headBytes) return Refuse(c, 431, "the request head is too large");
        if (end == std::string::npos) {
            if (c.in.size() > limits_.headBytes) return Refuse(c, 431, "the request head is too large");
            if (c.in.find("\n\n") != std::string::npos) return Refuse(c, 400, "lines must end with CR LF");
            // The head's time runs from its first byte, however slowly the rest comes.
            if (!c.headStarted) {
                c.headStarted = true;
                c.deadline = Clock::now() + limits_.requestTime;
            }
            return;
        }
        c.headEnd = end + 4;
        if (!ParseHead(c)) return;
    }
    // With a file, `in` keeps only the head and the newest bytes. For a body of 1000 with 600 on
    // disk and 500 bytes behind the head, 400 are taken and the last 100 stay as the start of the
    // next request.
    if (c.body) {
        // What came of the body goes on to its file; a next request behind it stays.
        size_t take = std::min(c.in.size() - c.headEnd, c.bodyLength - c.body->size());
        if (take && !c.body->Write(std::string_view(c.in).substr(c.headEnd, take)))
            return Refuse(c, 503, "the server has no room for the body just now", 30);
        // Erased as soon as it is written, so a large body does not pile up in memory.
        c.in.erase(c.headEnd, take);
        if (c.body->size() < c.bodyLength) return;
    } else if (c.in.size() < c.headEnd + c.bodyLength) {
        return;
    }
    // Whole: to a worker, and nothing more is read until it answered.
    Watch(c, false);
    // Unwatching and the change of state must come before the push: once the pointer is in the
    // queue, a worker may already be using the connection.
    c.state = Connection::State::Busy;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&c);
    }
    ready_.notify_one();
}

// Checks the head and sets bodyLength, body, client and the deadline. False means Refuse has
// already answered and cleared `in`; the views of the head then point at nothing valid, so each
// refusal returns at once.
bool ConnectionFront::ParseHead(Connection& c) {
    // "GET / HTTP/1.1", "Host: a" and their line ends make 27 bytes with the blank line; without
    // its CR LF 25 remain and split into two lines.
    std::string_view head(c.in.data(), c.headEnd - 2);  // each line ends with CR LF
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < head.size();) {
        // Always found, because the head ends with CR LF.
        size_t eol = head.find("\r\n", at);
        lines.push_back(head.substr(at, eol - at));
        at = eol + 2;
    }
    // One more than the header limit, for the request line.
    if (lines.size() > limits_.headerLines + 1) return Refuse(c, 431, "the request has too many headers"), false;
    for (std::string_view line : lines)
        if (line.find_first_of("\r\n") != std::string_view::npos || line.find('\0') != std::string_view::npos)
            return Refuse(c, 400, "a bare CR, LF or NUL in the head"), false;

    // METHOD SP target SP HTTP/1.x
    std::string_view request = lines[0];
    // The first and the last space bound the target; a further space between them is caught below
    // by the search in the target.
    size_t sp1 = request.find(' '), sp2 = request.rfind(' ');
    if (sp1 == std::string_view::npos || sp1 == sp2 || sp1 == 0) return Refuse(c, 400, "a bad request line"), false;
    std::string_view method = request.substr(0, sp1), target = request.substr(sp1 + 1, sp2 - sp1 - 1),
                     version = request.substr(sp2 + 1);
    if (!std::all_of(method.begin(), method.end(), [](unsigned char ch) { return IsTokenChar(ch); }) ||
        target.empty() || target.find(' ') != std::string_view::npos ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return Refuse(c, 400, "a bad request line"), false;
    if (target.size() > 8192) return Refuse(c, 414, "the address is too long"), false;

    int lengths = 0, hosts = 0;
    bool chunked = false, expectContinue = false;
    size_t length = 0;
    size_t expectLine = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // A folded line, or a space between the name and its colon, would be
        // read one way here and another by whatever stands in front of us.
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            return Refuse(c, 400, "folded header lines are not taken"), false;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return Refuse(c, 400, "a header line without a name"), false;
        std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
        if (!std::all_of(name.begin(), name.end(), [](unsigned char ch) { return IsTokenChar(ch); }))
            return Refuse(c, 400, "a header name may not hold spaces or other separators"), false;
        for (unsigned char ch : value)
            if ((ch < 0x20 && ch != '\t') || ch == 0x7F) return Refuse(c, 400, "a control character in a header"), false;
        if (EqualsNoCase(name, "Content-Length")) {
            ++lengths;
            // Eighteen digits fit in 64 bits, so stoull can neither throw nor wrap. Signs, spaces
            // and lists such as "5, 5" fail the digit check.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return Refuse(c, 400, "Content-Length must be one whole number"), false;
            length = std::stoull(std::string(value));
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Any transfer coding counts, whatever its name, since bodies are taken by declared
            // length only.
            chunked = true;
        } else if (EqualsNoCase(name, "X-Forwarded-For") && !limits_.trustedProxy.empty() &&
                   c.addr == limits_.trustedProxy) {
            // The balancer adds its client last; what comes before is the client's own word.
            std::string_view last = Trim(value.substr(value.rfind(',') == std::string_view::npos ? 0 : value.rfind(',') + 1));
            // 45 characters is the longest text form of an IPv6 address. A value that does not fit
            // is ignored, and the connection's own address stands in.
            if (!last.empty() && last.size() <= 45 &&
                last.find_first_not_of("0123456789abcdefABCDEF.:") == std::string_view::npos)
                c.client = std::string(last);
        } else if (EqualsNoCase(name, "Host")) {
            ++hosts;
        } else if (EqualsNoCase(name, "Expect")) {
            if (!EqualsNoCase(value, "100-continue")) return Refuse(c, 417, "only Expect: 100-continue is met"), false;
            expectContinue = true;
            expectLine = i;
        }
    }
    // Two parties that each pick a different length or host would disagree on where a request ends
    // or whom it is for, so doubles are refused even when they are equal.
    if (lengths > 1) return Refuse(c, 400, "more than one Content-Length"), false;
    if (hosts > 1) return Refuse(c, 400, "more than one Host"), false;
    if (chunked && lengths) return Refuse(c, 400, "both Transfer-Encoding and Content-Length"), false;
    if (chunked) return Refuse(c, 411, "send the body with a Content-Length"), false;
    // The limit is asked for by method and path, with the query cut off: "/a?b=1" is looked up as
    // "/a".
    if (length > bodyLimit_(method, target.substr(0, target.find('?'))))
        return Refuse(c, 413, "the body is larger than this address takes"), false;

    // The declared length is held against the client's and the server's budgets
    // before any of it is read.
    size_t& mine = bodyPerAddress_[c.addr];
    if (length > 0 && mine + length > limits_.bodyBytesPerAddress)
        return Refuse(c, 429, "this address is sending too much at once", 5), false;
    if (length > 0 && bodyInTotal_ + length > limits_.bodyBytesInTotal)
        return Refuse(c, 503, "the server is receiving too much at once", 5), false;
    // Nothing is held before this point, so the refusals above have nothing to give back. From
    // here on, `reserved` tells Release how much to return, under the same c.addr.
    mine += length;
    bodyInTotal_ += length;
    c.reserved = length;
    c.bodyLength = length;
    if (length >= limits_.spoolFrom && !limits_.spoolDir.empty()) {
        std::string why;
        c.body = TempFile::Open(limits_.spoolDir, why);
        // Refuse returns the budget that was just reserved.
        if (!c.body) return Refuse(c, 503, "the server cannot take a body just now", 30), false;
    }

    if (expectContinue) {
        // Answered here; the router is not asked again.
        size_t from = 0;
        // Adds up the lines before it, each with its CR LF, to find where the Expect line starts
        // in `in`.
        for (size_t i = 0; i < expectLine; ++i) from += lines[i].size() + 2;
        c.in.erase(from, lines[expectLine].size() + 2);
        // Only the view's size is used after the erase; the text it pointed to has moved. headEnd
        // must shrink equally, or the body would start too late.
        c.headEnd -= lines[expectLine].size() + 2;
        // A client that sent its body without waiting needs no interim answer.
        if (length > 0 && c.in.size() < c.headEnd + length) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (c.ssl) {
                ERR_clear_error();
                SSL_write(c.ssl, kContinue, sizeof kContinue - 1);
                ERR_clear_error();
            } else {
                ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
            }
        }
    }
    // The body earns time by its size: 1,000,000 bytes at 50,000 a second add 20 seconds to
    // requestTime. A rate of zero adds none.
    auto perByte = std::chrono::milliseconds(limits_.bodyBytesPerSecond ? length * 1000 / limits_.bodyBytesPerSecond : 0);
    c.deadline = Clock::now() + limits_.requestTime + perByte;
    return true;
}

// Sends a short JSON answer and moves the connection to Draining; it does not destroy it, so
// callers can still look at its state. The reason goes into the JSON as it stands and must hold no
// quotes or backslashes. A retryAfter of 0 leaves that header out.
void ConnectionFront::Refuse(Connection& c, int status, const char* reason, int retryAfter) {
    // Budget and file are given back now and not after the draining, so that other requests can
    // use them.
    Release(c);
    std::string body = std::string("{\"status\":") + std::to_string(status) + ",\"message\":\"" + reason + "\"}";
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n";
    if (retryAfter) answer += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
    answer += "\r\n" + body;
    // Best effort: a client that does not read its refusal does not hold the front.
    if (!c.ssl) {
        (void)!::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } else if (c.secured) {
        ERR_clear_error();
        SSL_write(c.ssl, answer.data(), static_cast<int>(answer.size()));
        SSL_shutdown(c.ssl);
        ERR_clear_error();
    }  // before its handshake nothing can be said to it
    ::shutdown(c.fd, SHUT_WR);
    // What it still sends is read and dropped for a moment, so that closing does
    // not reset the connection before the refusal is read.
    c.state = Connection::State::Draining;
    c.in.clear();
    c.in.shrink_to_fit();
    c.deadline = Clock::now() + kDrainTime;
    Watch(c, true);
}

// Can be called repeatedly: `reserved` is zeroed, so a Close after a Refuse does not subtract
// twice. An address without held bytes loses its entry again.
void ConnectionFront::Release(Connection& c) {
    c.body.reset();
    if (c.reserved) {
        bodyPerAddress_[c.addr] -= c.reserved;
        if (bodyPerAddress_[c.addr] == 0) bodyPerAddress_.erase(c.addr);
        bodyInTotal_ -= c.reserved;
        c.reserved = 0;
    }
}

// Destroys the connection: the reference and any pointer to it are invalid afterwards.
void ConnectionFront::Close(Connection& c) {
    Release(c);
    Watch(c, false);
    // A draining connection had its TLS shutdown in Refuse.
    if (c.ssl && c.secured && c.state != Connection::State::Draining) {
        // Says it ends here, so the client knows the answer was not cut.
        ERR_clear_error();
        SSL_shutdown(c.ssl);
        ERR_clear_error();
    }
    if (c.counted) {
        auto it = perAddress_.find(c.addr);
        if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    }
    // Copied because erasing destroys the connection that holds it.
    int fd = c.fd;
    ::close(fd);
    connections_.erase(fd);
}

void ConnectionFront::CheckDeadlines() {
    const auto now = Clock::now();
    // Gathered first, since Close erases from the map being looped over.
    std::vector<Connection*> late;
    for (auto& [fd, c] : connections_)
        if (c->state != Connection::State::Busy && c->deadline <= now) late.push_back(c.get());
    for (Connection* c : late) {
        // An unfinished TLS handshake also lands here, as nothing was decrypted into `in` yet.
        if (c->state == Connection::State::Draining || c->in.empty()) Close(*c);  // idle or refused: just end it
        else Refuse(*c, 408, "the request did not come in time");
    }
}

// Takes finished connections back from the workers and readies them for their next request, or
// closes them.
void ConnectionFront::TakeBack() {
    std::vector<Connection*> back;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the work below runs without the lock: Advance locks the same mutex
        // when it queues a request.
        back.swap(back_);
    }
    for (Connection* c : back) {
        if (c->closeAfter || stop_) {
            Close(*c);
            continue;
        }
        // Must come before Release, which resets `body`: only while it is set can one tell that
        // the body was on disk and just the head is to be erased. What remains is the start of the
        // next request.
        c->in.erase(0, c->headEnd + (c->body ? 0 : c->bodyLength));
        Release(*c);
        // One large request should not leave a kept-alive connection holding over 1 MiB.
        if (c->in.capacity() > (1u << 20)) c->in.shrink_to_fit();
        c->headEnd = c->bodyLength = 0;
        c->headStarted = false;
        // The named client belongs to one request; the next one on the balancer's connection may
        // come from someone else.
        c->client.clear();
        c->state = Connection::State::Reading;
        c->deadline = Clock::now() + limits_.idleTime;
        Watch(*c, true);
        // A request that came right behind the last one is already here.
        Advance(*c);
        // Or still in TLS's buffer, where the socket shows nothing.
        if (c->ssl && c->state == Connection::State::Reading && SSL_pending(c->ssl) > 0) Readable(*c);
    }
}

// Each worker takes one connection at a time, lets the handler answer through a BufferedStream and
// hands it back; the worker does not close it itself.
void ConnectionFront::Work() {
    for (;;) {
        Connection* c = nullptr;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Reached with an empty queue only when stopping, so requests already queued are still
            // answered.
            if (queue_.empty()) return;
            c = queue_.front();
            queue_.pop_front();
        }
        BufferedStream stream(*c);
        bool close = false;
        try {
            handle_(stream, close);
        } catch (...) {
            // After an exception the answer may be incomplete, so the connection is not kept for
            // another request.
            close = true;
        }
        // Sends what is left below the 256 KiB mark. It comes before closes(), which knows of a
        // failed send or a "Connection: close" only after it.
        stream.Flush();
        c->closeAfter = close || stream.closes();
        {
            std::lock_guard lock(mutex_);
            // From here on the epoll thread may reuse or destroy the connection, so the worker
            // must not touch it again.
            back_.push_back(c);
        }
        // Written after the push: the other way round, the epoll thread could wake, find back_
        // empty and leave the connection waiting for some later wake.
        std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }
}

}  // namespace qmserver
