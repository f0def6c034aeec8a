// Clients that try to hold, confuse or fill the server, on raw sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ServerFixture.h"

namespace servertest {

// Segments with data the connection has received so far (SegmentCount.cpp).
unsigned DataSegmentsIn(int fd);

namespace {

using Clock = std::chrono::steady_clock;

void MoreDescriptors() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

const std::string kPayload = R"({"data":[{"id":1,"question":"How was it?","answer":"Good"}],"data_source":"s"})";

std::string FeedbackBody() {
    std::string body = "payload=";
    for (unsigned char c : kPayload) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        body += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
    }
    return body + "&data-source=s";
}

std::string FeedbackHead(size_t length, const std::string& extra = {}) {
    return "POST /api/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + std::to_string(length) + "\r\n" + extra + "\r\n";
}

class Attacks : public ServerTest {};

TEST_P(Attacks, AThousandSlowClientsDoNotLockOthersOut) {
    MoreDescriptors();
    Start({"--threads", "4", "--request-timeout", "3"});
    // A thousand connections from twenty addresses, each a few bytes into its head.
    std::vector<int> slow;
    for (int i = 0; i < 1000; ++i) {
        int fd = Connect(server->port(), 2 + i % 20);
        ASSERT_GE(fd, 0) << "connection " << i;
        Send(fd, "GET /api/network-check HTTP/1.1\r\nHo");
        slow.push_back(fd);
    }
    // One of them goes on a byte at a time, which never ends its head.
    int trickle = Connect(server->port(), 30);
    Send(trickle, "GET /api/network-check HTTP/1.1\r\n");
    std::thread dripping([&] {
        // Past the 3 s the head may take.
        for (int i = 0; i < 18; ++i) {
            Send(trickle, "X");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });

    auto client = Client();
    client.set_read_timeout(5);
    for (int i = 0; i < 20; ++i) {
        auto res = client.Get("/api/network-check");
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }
    // The slow ones are turned away once their head's time is up.
    EXPECT_EQ(StatusOf(ReadAll(slow[0], std::chrono::seconds(15))), 408);
    EXPECT_EQ(StatusOf(ReadAll(trickle, std::chrono::seconds(15))), 408);
    dripping.join();
    for (int fd : slow) ::close(fd);
    ::close(trickle);
}

TEST_P(Attacks, OneAddressHoldsOnlySoManyConnections) {
    Start({"--connections-per-address", "8"});
    std::vector<int> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(Connect(server->port(), 9));
        Send(held.back(), "GET /api/net");
    }
    int ninth = Connect(server->port(), 9);
    std::string answer = ReadAll(ninth, std::chrono::seconds(10));
    EXPECT_EQ(StatusOf(answer), 503) << answer;
    EXPECT_NE(answer.find("Retry-After:"), std::string::npos);
    // Other addresses are served meanwhile.
    auto res = Client().Get("/api/network-check");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (int fd : held) ::close(fd);
    ::close(ninth);
}

// Bodies are counted at their declared length before any of them is read: one
// address may send two of the largest at once, the server ten or so.
TEST_P(Attacks, BodiesInFlightAreCappedPerAddressAndInTotal) {
    Start();
    const std::string head =
        "POST /api/upload HTTP/1.1\r\nHost: h\r\nContent-Type: multipart/form-data; boundary=b\r\n"
        "Content-Length: " + std::to_string(60u << 20) + "\r\n\r\n";
    auto openUpload = [&](int from) {
        int fd = Connect(server->port(), from);
        Send(fd, head);
        return fd;
    };
    std::vector<int> held = {openUpload(40), openUpload(40)};
    int third = openUpload(40);
    std::string answer = ReadAll(third, std::chrono::seconds(10));
    EXPECT_EQ(StatusOf(answer), 429) << answer;
    EXPECT_NE(answer.find("Retry-After:"), std::string::npos);
    ::close(third);
    // Other addresses may, until the server's own total is reached.
    int refused = 0;
    for (int from = 41; from < 60 && refused == 0; ++from) {
        int fd = openUpload(from);
        std::string other = ReadAll(fd, std::chrono::milliseconds(300));
        if (StatusOf(other) == 503) ++refused;
        else EXPECT_EQ(StatusOf(other), 0) << other;  // still waiting for its body
        held.push_back(fd);
    }
    EXPECT_EQ(refused, 1) << "no upload was refused for the server's total";
    EXPECT_GT(held.size(), 5u);
    for (int fd : held) ::close(fd);
    // Once they are gone their share is free again.
    auto res = Client().Get("/api/network-check");
    ASSERT_TRUE(res);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int again = openUpload(40);
    EXPECT_EQ(StatusOf(ReadAll(again, std::chrono::milliseconds(500))), 0);
    ::close(again);
}

TEST_P(Attacks, AmbiguousOrImpossibleFramingIsRefusedUpFront) {
    Start();
    const std::string body = FeedbackBody();
    const std::string n = std::to_string(body.size());
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    std::string manyHeaders;
    for (int i = 0; i < 100; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::string post = "POST /api/feedback HTTP/1.1\r\nHost: h\r\n" + form;
    for (const Case& c : std::vector<Case>{
             {"well formed", FeedbackHead(body.size()) + body, 201},
             {"two lengths", post + "Content-Length: " + n + "\r\nContent-Length: " + n + "\r\n\r\n" + body, 400},
             {"chunked and a length",
              post + "Transfer-Encoding: chunked\r\nContent-Length: " + n + "\r\n\r\n" + body, 400},
             {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411},
             {"space before the colon", post + "Content-Length : " + n + "\r\n\r\n" + body, 400},
             {"folded header", post + "X-A: one\r\n two\r\nContent-Length: " + n + "\r\n\r\n" + body, 400},
             {"negative length", post + "Content-Length: -1\r\n\r\n", 400},
             {"length with letters", post + "Content-Length: 12abc\r\n\r\n", 400},
             {"length beyond any number", post + "Content-Length: 99999999999999999999999\r\n\r\n", 400},
             {"length beyond the form's limit", post + "Content-Length: 10000000\r\n\r\n", 413},
             {"too many headers", post + manyHeaders + "Content-Length: " + n + "\r\n\r\n" + body, 431},
             {"bare line feeds", "POST /api/feedback HTTP/1.1\nHost: h\nContent-Length: 0\n\n", 400},
             {"two hosts", post + "Host: other\r\nContent-Length: " + n + "\r\n\r\n" + body, 400},
         }) {
        SCOPED_TRACE(c.name);
        int fd = Connect(server->port());
        Send(fd, c.request);
        std::string answer = ReadAll(fd, std::chrono::milliseconds(c.status == 201 ? 2000 : 10000));
        EXPECT_EQ(StatusOf(answer), c.status) << answer;
        ::close(fd);
    }
    EXPECT_EQ(Count("feedback_submissions"), 1);
}

TEST_P(Attacks, ABodyCutShortIsNeverStored) {
    Start({"--request-timeout", "2"});
    const std::string body = FeedbackBody();
    // The client stops sending and says so.
    int ended = Connect(server->port());
    Send(ended, FeedbackHead(body.size() + 100) + body);
    ::shutdown(ended, SHUT_WR);
    EXPECT_EQ(StatusOf(ReadAll(ended, std::chrono::seconds(10))), 0);
    // The client stops sending and waits.
    int stalled = Connect(server->port());
    Send(stalled, FeedbackHead(body.size() + 100) + body);
    EXPECT_EQ(StatusOf(ReadAll(stalled, std::chrono::seconds(15))), 408);
    ::close(ended);
    ::close(stalled);
    EXPECT_EQ(Count("feedback_submissions"), 0);
    // Two whole requests in one write are both answered, in order.
    int pipelined = Connect(server->port());
    Send(pipelined, FeedbackHead(body.size()) + body + FeedbackHead(body.size()) + body);
    std::string answers = ReadAll(pipelined, std::chrono::seconds(2));
    EXPECT_EQ(StatusOf(answers), 201) << answers;
    EXPECT_NE(answers.find("HTTP/1.1 201", 10), std::string::npos) << answers;
    ::close(pipelined);
    EXPECT_EQ(Count("feedback_submissions"), 2);
}

// One whole answer: its head, then as many bytes as its Content-Length says.
std::string ReadAnswer(int fd) {
    std::string got;
    size_t want = std::string::npos;
    char buf[4096];
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        size_t end = got.find("\r\n\r\n");
        size_t length = got.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos && length < end)
            want = end + 4 + std::stoul(got.substr(length + 16));
    }
    return got;
}


// The server's own end of the connection `client`, lent to this process.
int ServersEnd(int pid, int client) {
    sockaddr_in mine{}, theirs{};
    socklen_t len = sizeof mine;
    getsockname(client, reinterpret_cast<sockaddr*>(&mine), &len);
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return -1;
    int found = -1;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        int fd = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, std::stoi(e.path().filename().string()), 0));
        if (fd < 0) continue;
        len = sizeof theirs;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &len) == 0 && theirs.sin_port == mine.sin_port &&
            theirs.sin_addr.s_addr == mine.sin_addr.s_addr) {
            found = fd;
            break;
        }
        ::close(fd);
    }
    ::close(pidfd);
    return found;
}

// An answer in two writes with Nagle's delay on waits for the client's
// delayed ACK before its second part: every answer after the first on a
// kept-open connection took about 40 ms. Each answer leaves in one segment,
// with the delay off.
TEST_P(Attacks, EachAnswerOnAKeptOpenConnectionLeavesAtOnce) {
    Start();
    const std::string body = FeedbackBody();
    int fd = Connect(server->port());
    ASSERT_GE(fd, 0);
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"first", "GET /api/network-check HTTP/1.1\r\nHost: h\r\n\r\n", 200},
        {"a check", "GET /api/network-check HTTP/1.1\r\nHost: h\r\n\r\n", 200},
        {"a survey", FeedbackHead(body.size()) + body, 201},
        {"no such address", "GET /api/nothing/here HTTP/1.1\r\nHost: h\r\n\r\n", 404},
        {"the health check", "GET /api/health HTTP/1.1\r\nHost: h\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned before = DataSegmentsIn(fd);
        Send(fd, c.request);
        std::string answer = ReadAnswer(fd);
        ASSERT_EQ(StatusOf(answer), c.status) << answer;
        EXPECT_EQ(DataSegmentsIn(fd) - before, 1u) << answer;
    }
    int theirs = ServersEnd(server->pid(), fd);
    if (theirs < 0) {
        ::close(fd);
        GTEST_SKIP() << "this system does not lend another process's socket (pidfd_getfd): " << std::strerror(errno);
    }
    int noDelay = 0;
    socklen_t len = sizeof noDelay;
    ASSERT_EQ(getsockopt(theirs, IPPROTO_TCP, TCP_NODELAY, &noDelay, &len), 0);
    EXPECT_NE(noDelay, 0);
    ::close(theirs);
    ::close(fd);
}

// The front is the same whatever stores the data.
INSTANTIATE_TEST_SUITE_P(, Attacks, ::testing::Values(Backend::SQLite), ParamName);

}  // namespace
}  // namespace servertest
