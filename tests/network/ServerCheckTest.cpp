/*
 * Runs the built guide program once for each CheckRun and judges it from outside, by its exit
 * code, its printed output and the number of requests that reached the loopback server. Each case
 * writes a settings file naming the URL to ask, starts the program through the shell and reads
 * back what it printed. The server has to be started before the settings are written, since its
 * port is known only then.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "NetFixture.h"
#include "platform/core/Files.h"

using namespace net_testing;

namespace {

struct CheckRun {
    const char* name;
    std::string answer;  // the check's body; "" = nothing listens
    int exitCode;
    std::string printed;
};
void PrintTo(const CheckRun& c, std::ostream* os) { *os << c.name; }

class ServerCheckTest : public ::testing::TestWithParam<CheckRun> {};

// The guide program itself, with a content folder that holds only its settings.
TEST_P(ServerCheckTest, TheGuideAsksTheServerInItsSettings) {
    const CheckRun& c = GetParam();
    LoopbackServer server;
    server.routes().Get("/api/network-check", [&](const auto&, auto& res) {
        res.set_content(c.answer, "application/json");
    });
    server.Start();
    // The loopback server runs in the empty case too, but the program is sent to a closed port, so
    // its request count must stay 0.
    std::string url = c.answer.empty() ? ClosedUrl("/api/network-check") : server.Url("/api/network-check");

    testing_support::TempDir dir;
    ASSERT_TRUE(platform::Files::WriteAllText(
        dir.File("settings.json"),
        R"({"networkCheckURL": ")" + url + R"(", "networkCheckAttempts": 2, "networkTimeout": 2})"));
    const std::string exe = std::string(QM_BINARY_DIR) + "/bin/quillmoor-guide";
    std::string cmd = "'" + exe + "' --headless --network-check --content '" + dir.path + "' --data-dir '" +
                      dir.File("data") + "' > '" + dir.File("out.txt") + "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    // system() returns a wait status, so the exit code can be read only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    std::string out = platform::Files::ReadAllText(dir.File("out.txt")).value_or("");
    EXPECT_NE(out.find("Network check: asking " + url), std::string::npos) << out;
    EXPECT_NE(out.find(c.printed + " from " + url), std::string::npos) << out;
    // The settings allow two attempts. A good answer ends the check at the first request, while a
    // bad one such as AnswersBusy is asked for again, giving 2.
    EXPECT_EQ(server.requests, c.answer.empty() ? 0 : c.exitCode == 0 ? 1 : 2);
    // Whatever the server sent, what is printed is a short line of plain text.
    EXPECT_LT(out.size(), 2000u) << "the answer is cut";
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would fail
    // the comparison.
    for (char ch : out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
    if (c.answer.size() > 1000) {
        EXPECT_NE(out.find("(" + std::to_string(c.answer.size()) + " bytes in all)"), std::string::npos) << out;
    }
}

// Binary passes its length of 12 because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerCheckTest,
    ::testing::Values(CheckRun{"Answers", R"({"status":200,"message":"ready"})", 0, "TEST_SUCCESS"},
                      CheckRun{"AnswersBusy", R"({"status":503,"message":"busy"})", 1, "TEST_FAIL"},
                      CheckRun{"NothingListens", "", 1, "TEST_FAIL"},
                      // A raw answer: binary bytes, and a long one.
                      CheckRun{"Binary", std::string("\x01\x02\x1b[2J\xff\xfe\0zip", 12) + std::string(100, '\x07'), 1, "TEST_FAIL"},
                      CheckRun{"Long", std::string(200 * 1000, 'a'), 1, "TEST_FAIL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
