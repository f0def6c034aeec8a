// HTTPS with the museum's certificate and key.
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(Https, TheGuideReachesItThroughTheCertificate) {
    TempDir dir;
    ASSERT_TRUE(MakeCertificate(dir.path, "server"));
    ServerProcess server({"--data", dir.path + "/data", "--cert", dir.path + "/server.pem", "--key",
                          dir.path + "/server.key"});
    ASSERT_TRUE(server.started()) << server.Log();
    EXPECT_EQ(server.url().rfind("https://", 0), 0u) << server.url();

    httplib::SSLClient trusted("127.0.0.1", server.port());
    // The server's own certificate is its issuer, so naming it as the authority is enough for
    // verification to pass.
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
    // A dropped connection and an error answer both pass; only a 200 over plain HTTP fails.
    EXPECT_TRUE(!p || p->status != 200);
}

TEST(Https, ACertificateThatDoesNotLoadStopsTheStart) {
    TempDir dir;
    ASSERT_TRUE(MakeCertificate(dir.path, "a"));
    ASSERT_TRUE(MakeCertificate(dir.path, "b"));
    struct Case {
        const char* name;
        std::string cert, key;
    };
    // The three cases are an absent certificate with a good key, two good files from different
    // pairs, and one pair with its files exchanged.
    for (const Case& c : {Case{"missing", dir.path + "/none.pem", dir.path + "/a.key"},
                          Case{"not a pair", dir.path + "/a.pem", dir.path + "/b.key"},
                          Case{"swapped", dir.path + "/a.key", dir.path + "/a.pem"}}) {
        SCOPED_TRACE(c.name);
        Outcome r = RunProgram({"--data", dir.path + "/data", "--port", "0", "--cert", c.cert, "--key", c.key});
        // RunProgram gives -1 for death by a signal and 127 when the program cannot be executed,
        // so 1 shows that the program itself chose to end.
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot use the certificate " + c.cert), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace servertest
