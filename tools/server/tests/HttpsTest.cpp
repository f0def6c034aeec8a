// HTTPS with the museum's certificate and key.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <vector>

#include "ServerHarness.h"

namespace servertest {
namespace {

// Bounded, so a server that speaks no TLS fails the test instead of holding it.
void Bound(httplib::ClientImpl& c) {
    // Five whole seconds for each of the three waits.
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    c.set_write_timeout(5);
}

// A certificate for 127.0.0.1 and its key, made with the openssl program.
bool MakeCertificate(const std::string& dir, const std::string& name) {
    std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
                      " -addext subjectAltName=IP:127.0.0.1 -keyout '" + dir + "/" + name + ".key' -out '" + dir + "/" +
                      name + ".pem' >/dev/null 2>&1";
    // Zero means the shell ran openssl and it succeeded; a missing openssl gives a nonzero status,
    // and the ASSERT_TRUE around the call ends the test.
    return std::system(cmd.c_str()) == 0;
}

// The server with a certificate of its own, made for each test.
class Https : public ::testing::Test {
protected:
    void Start(std::vector<std::string> extra = {}) {
        ASSERT_TRUE(MakeCertificate(dir.path, "server"));
        std::vector<std::string> args = {"--data", dir.path + "/data", "--cert", dir.path + "/server.pem", "--key",
                                         dir.path + "/server.key"};
        args.insert(args.end(), extra.begin(), extra.end());
        serverProcess = std::make_unique<ServerProcess>(args);
        ASSERT_TRUE(serverProcess->started()) << serverProcess->Log();
    }
    // A TLS connection of the test's own, its handshake done (reads bounded).
    SSL* Secure(int fd) {
        timeval wait{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        SSL* ssl = SSL_new(client);
        SSL_set_fd(ssl, fd);
        return SSL_connect(ssl) == 1 ? ssl : (SSL_free(ssl), nullptr);
    }
    ~Https() override { SSL_CTX_free(client); }

    TempDir dir;
    std::unique_ptr<ServerProcess> serverProcess;
    SSL_CTX* client = SSL_CTX_new(TLS_client_method());
};

TEST_F(Https, TheGuideReachesItThroughTheCertificate) {
    Start();
    ServerProcess& server = *serverProcess;
    EXPECT_EQ(server.url().rfind("https://", 0), 0u) << server.url();

    httplib::SSLClient trusted("127.0.0.1", server.port());
    trusted.set_ca_cert_path((dir.path + "/server.pem").c_str());
    trusted.enable_server_certificate_verification(true);
    Bound(trusted);
    auto res = trusted.Get("/api/network-check");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);

    // Another certificate authority's client refuses it; plain HTTP gets no answer.
    ASSERT_TRUE(MakeCertificate(dir.path, "other"));
    httplib::SSLClient stranger("127.0.0.1", server.port());
    stranger.set_ca_cert_path((dir.path + "/other.pem").c_str());
    stranger.enable_server_certificate_verification(true);
    Bound(stranger);
    EXPECT_FALSE(stranger.Get("/api/network-check"));
    httplib::Client plain("127.0.0.1", server.port());
    plain.set_read_timeout(5);
    auto p = plain.Get("/api/network-check");
    EXPECT_TRUE(!p || p->status != 200);
}

// What a TLS client reads until the server closes or `wait` passes.
std::string ReadTls(SSL* ssl, int fd, int seconds) {
    timeval wait{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    char buf[4096];
    for (int n; (n = SSL_read(ssl, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    return answer;
}

// True when the server ends the connection within `wait` (and says nothing).
bool EndedWithin(int fd, std::chrono::seconds wait) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count() * 1000)) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

// A handshake that never ends and heads sent slowly inside TLS hold a few
// bytes each, not a worker, and have the time a plain head has.
TEST_F(Https, SlowClientsDoNotHoldTheServer) {
    Start({"--threads", "4", "--request-timeout", "3"});
    ServerProcess& server = *serverProcess;

    // Stopped a few bytes into their handshakes.
    std::vector<int> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(Connect(server.port(), 2 + i % 20));
        ASSERT_GE(stalled.back(), 0);
        Send(stalled.back(), std::string("\x16\x03\x01\x00", 4));
    }
    // Secured, then slow with their heads.
    struct Slow {
        int fd;
        SSL* ssl;
    };
    std::vector<Slow> slow;
    for (int i = 0; i < 8; ++i) {
        int fd = Connect(server.port(), 30 + i);
        SSL* ssl = Secure(fd);
        ASSERT_TRUE(ssl) << "handshake " << i;
        const std::string part = "GET /api/network-check HTTP/1.1\r\nHo";
        SSL_write(ssl, part.data(), static_cast<int>(part.size()));
        slow.push_back({fd, ssl});
    }

    // Others are answered at once meanwhile, over kept-open and new connections.
    httplib::SSLClient client("127.0.0.1", server.port());
    client.enable_server_certificate_verification(false);
    Bound(client);
    for (int i = 0; i < 20; ++i) {
        if (i == 10) client.stop();
        auto res = client.Get("/api/network-check");
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }

    // Their time up, the stalled handshakes are ended and the slow heads told so.
    EXPECT_TRUE(EndedWithin(stalled[0], std::chrono::seconds(15)));
    for (const Slow& s : slow) {
        std::string answer = ReadTls(s.ssl, s.fd, 15);
        EXPECT_EQ(StatusOf(answer), 408) << answer;
        SSL_free(s.ssl);
        ::close(s.fd);
    }
    for (int fd : stalled) ::close(fd);
}

// libcurl (the guide's uploads) asks to go on before a large body and waits
// for the interim answer, which must come inside TLS too.
TEST_F(Https, ABodyThatWaitsForLeaveToComeGetsIt) {
    Start();
    int fd = Connect(serverProcess->port());
    SSL* ssl = Secure(fd);
    ASSERT_TRUE(ssl);
    const std::string file(2u << 20, 'q');
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"data_file\"; filename=\"f\"\r\n\r\n" +
                             file + "\r\n--b--\r\n";
    const std::string head = "POST /api/upload HTTP/1.1\r\nHost: h\r\nConnection: close\r\nExpect: 100-continue\r\n"
                             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    SSL_write(ssl, head.data(), static_cast<int>(head.size()));
    char interim[64] = {};
    int n = SSL_read(ssl, interim, sizeof interim - 1);
    EXPECT_EQ(std::string(interim, n > 0 ? static_cast<size_t>(n) : 0), "HTTP/1.1 100 Continue\r\n\r\n");
    SSL_write(ssl, body.data(), static_cast<int>(body.size()));
    std::string answer = ReadTls(ssl, fd, 30);
    EXPECT_EQ(StatusOf(answer), 201) << answer.substr(0, 300);
    SSL_free(ssl);
    ::close(fd);
}

TEST_F(Https, ACertificateThatDoesNotLoadStopsTheStart) {
    ASSERT_TRUE(MakeCertificate(dir.path, "a"));
    ASSERT_TRUE(MakeCertificate(dir.path, "b"));
    struct Case {
        const char* name;
        std::string cert, key;
    };
    for (const Case& c : {Case{"missing", dir.path + "/none.pem", dir.path + "/a.key"},
                          Case{"not a pair", dir.path + "/a.pem", dir.path + "/b.key"},
                          Case{"swapped", dir.path + "/a.key", dir.path + "/a.pem"}}) {
        SCOPED_TRACE(c.name);
        Outcome r = RunProgram({"--data", dir.path + "/data", "--port", "0", "--cert", c.cert, "--key", c.key});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot use the certificate " + c.cert), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace servertest
