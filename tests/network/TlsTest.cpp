/*
 * Sends a real HTTPS request through KNetwork to a loopback server and checks which certificates
 * the client accepts. Each TlsCase pairs the certificate that the server shows with the CA file
 * put in the HTTP settings, then steps frames until the callback reports a status. The
 * certificates come from the openssl command and are shared by the cases.
 */
#include <cstdlib>

#include "NetFixture.h"
#include "platform/core/Files.h"
#include "toolkit/network/KNetwork.h"

using namespace net_testing;
using Kest::DownloadStatus;
using Kest::KNetwork;

namespace {

// Self-signed certificates made for the run: one for 127.0.0.1, one for another host.
class Certificates {
public:
    Certificates() {
        // The second certificate is not attempted when the first one fails, and ok is then false.
        ok = Make("local", "IP:127.0.0.1") && Make("other", "DNS:other.invalid");
    }
    std::string Cert(const std::string& name) const { return dir.File(name + ".pem"); }
    std::string Key(const std::string& name) const { return dir.File(name + ".key"); }
    bool ok = false;

private:
    bool Make(const std::string& name, const std::string& altName) {
        std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quillmoor-test -addext "
                          "subjectAltName=" + altName + " -keyout '" + Key(name) + "' -out '" + Cert(name) +
                          "' > /dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 && platform::Files::Exists(Cert(name));
    }
    testing_support::TempDir dir;
};

// The static is built at the first call, so openssl runs for one case and the later ones in the
// same process reuse its files.
const Certificates& Certs() {
    static Certificates c;
    return c;
}

struct TlsCase {
    const char* name;
    std::string served;   // the server's certificate
    std::string trusted;  // the settings' CA file; "" = the system's
    DownloadStatus status;
};
void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }

class TlsTest : public NetTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(TlsTest, CertificatesAndHostNamesAreChecked) {
    ASSERT_TRUE(Certs().ok) << "openssl could not make the test certificates";
    const TlsCase& c = GetParam();
    LoopbackServer server(Certs().Cert(c.served), Certs().Key(c.served));
    server.routes().Get("/api/network-check", [](const auto&, auto& res) {
        res.set_content(R"({"status":200,"message":"ok"})", "application/json");
    });
    server.Start();
    platform::HttpSettings s = FastSettings();
    // A self-signed certificate is its own issuer, so naming the certificate file itself as the CA
    // file is enough to trust it.
    s.networkCAFile = c.trusted.empty() ? "" : Certs().Cert(c.trusted);
    platform::Http::SetSettings(s);

    std::vector<DownloadStatus> got;
    std::string text;
    // Declared after got and text, so it is destroyed before the variables its callback refers to.
    KNetwork network(host);
    network.Get(server.Url("/api/network-check"), [&](const std::string& t, DownloadStatus st) {
        got.push_back(st);
        text = t;
    });
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.status) << text;
    // A refused certificate ends the connection during the handshake, before a request is sent, so
    // the count stays 0.
    EXPECT_EQ(server.requests, c.status == DownloadStatus::REMOTE_SUCCESS ? 1 : 0) << "nothing reaches an unchecked peer";
}

// The third case trusts the certificate it is shown, but that names other.invalid while the URL
// says 127.0.0.1. The host name is thus the one reason left to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Servers, TlsTest,
    ::testing::Values(TlsCase{"SelfSignedIsRefused", "local", "", DownloadStatus::REMOTE_FAIL},
                      TlsCase{"SelfSignedWithItsCAConfigured", "local", "local", DownloadStatus::REMOTE_SUCCESS},
                      TlsCase{"TrustedCertificateForAnotherHost", "other", "other", DownloadStatus::REMOTE_FAIL}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
