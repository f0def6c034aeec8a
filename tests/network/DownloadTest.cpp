/*
 * Drives KNetwork::GetDataFile against an HTTP server run by the test and checks both what the
 * callbacks report and what is left on disk. The fixture's constructor registers the routes and
 * starts the server; a test then begins a download on the fixture's host, steps the runtime until
 * a report lands in a vector, and compares reports, log lines and the listing of the data folder.
 * Handlers run on the server's threads, so the flag and the counter they share with a test are
 * atomic. In the failure tests an old file is put in place first, so that its unchanged bytes show
 * that nothing was overwritten.
 */
#include <filesystem>
#include <vector>

#include "NetFixture.h"
#include "platform/core/Files.h"
#include "toolkit/network/KNetwork.h"

using namespace net_testing;
using Kest::DownloadStatus;
using Kest::KNetwork;
namespace fs = std::filesystem;

namespace {

// One call of the response callback. On success the text is the full path of the saved file, on
// failure the error message, so read the status first.
struct Report {
    std::string text;
    DownloadStatus status;
};

// Differs in length and letter from the "old" that PutOldFile writes, so reading a file back tells
// which of the two versions is there.
const std::string kNew(3000, 'n');

class DownloadTest : public NetTest {
protected:
    // The routes are set before Start, so a request cannot meet a server that lacks its handler.
    DownloadTest() {
        auto& r = server.routes();
        r.Get("/file", [](const auto&, auto& res) { res.set_content(kNew, "image/png"); });
        // A test that starts here reaches the bytes of /file only if the download follows the
        // redirect.
        r.Get("/hop", [](const auto&, auto& res) { res.set_redirect("/file"); });
        r.Get("/missing", [](const auto&, auto& res) {
            res.status = 404;
            res.set_content("<html>error page</html>", "text/html");
        });
        // Promises 1000 bytes, sends half and hangs up.
        r.Get("/half", [](const auto&, auto& res) {
            // The provider is called again with the offset reached so far. The first call, at 0,
            // sends 500 bytes; the second, at 500, returns false, which closes the connection with
            // 500 of the declared 1000 bytes delivered.
            res.set_content_provider(1000, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                std::string half(500, 'h');
                sink.write(half.data(), half.size());
                return true;
            });
        });
        // A few hundred bytes over about a third of a second; while `held`, the
        // last piece waits, so a test can act on a download surely under way.
        r.Get("/slow", [this](const auto&, auto& res) {
            // A chunked answer declares no length. The offset grows by 30 a call with a pause of
            // 30 ms before each piece, so ten pieces make 300 bytes.
            res.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
                if (server.stopping) return false;
                // At offset 300 done() writes the end of the chunked body; without it the client
                // would go on waiting for more.
                if (offset >= 300) {
                    sink.done();
                    return true;
                }
                // Offset 270 is the first to pass the test, as 270 + 30 = 300, so nine pieces go
                // out and the tenth waits. The stopping flag is read here too, or a server being
                // shut down would wait on a handler that is still held.
                while (held && offset + 30 >= 300 && !server.stopping)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                std::string piece(30, 's');
                if (!sink.write(piece.data(), piece.size())) return false;
                // Counted after the write has succeeded, so a count of nine means that nine pieces
                // were handed over. It is not set back between requests.
                ++slowPieces;
                return true;
            });
        });
        server.Start();
    }

    // Appends instead of overwriting, so that a callback called twice shows up as a second entry.
    KNetwork::Response Collect() {
        return [this](const std::string& t, DownloadStatus s) { reports.push_back({t, s}); };
    }
    KNetwork::Progress Percent() {
        return [this](float p) { progress.push_back(p); };
    }
    // The path is joined without a separator, so the save location has to end with one.
    std::string Saved(const std::string& rel) const { return KNetwork::SaveLocation() + rel; }
    // Every file below the data folder, by relative path.
    std::vector<std::string> FilesInData() const {
        std::vector<std::string> out;
        // Folders are passed over, so an empty folder does not show in the result. A test that
        // cares about one must look for it itself.
        for (auto& e : fs::recursive_directory_iterator(data.path))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), data.path).string());
        // The iterator gives entries in no set order; sorting lets tests compare with a fixed
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }
    void PutOldFile(const std::string& rel) {
        // ASSERT_TRUE needs a function returning void, and a failure leaves just this helper: the
        // calling test is marked as failed but runs on.
        ASSERT_TRUE(platform::Files::CreateDirectories(platform::Path::GetDirectoryName(Saved(rel))));
        ASSERT_TRUE(platform::Files::WriteAllText(Saved(rel), "old"));
    }

    // Steps until the held /slow answer has sent all but its last piece.
    bool StepUntilHeld() {
        // Nine pieces of 30 bytes are 270 of the 300. Set held before starting the request, or the
        // answer may run to its end before the test can act on it.
        return StepUntil([&] { return slowPieces >= 9; });
    }

    LoopbackServer server;
    // Set by the test and read by the /slow handler on a server thread.
    std::atomic<bool> held{false};
    std::atomic<int> slowPieces{0};
    std::vector<Report> reports;
    std::vector<float> progress;
};

TEST_F(DownloadTest, SavesTheFileInItsFolderWithProgress) {
    // With an old file in place, the check of the bytes below shows that a download replaces what
    // was there.
    PutOldFile("panels/p1.png");
    KNetwork network(host);
    network.GetDataFile(server.Url("/hop"), "panels/p1.png", Collect(), Percent());
    // No frame has been stepped yet, so GetDataFile itself must have reported the first progress
    // before it returned.
    ASSERT_FALSE(progress.empty()) << "the first progress comes in the frame that sends";
    EXPECT_EQ(progress[0], 0.0f);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    // Steps a little past the first report, so that a second one would be caught by the size
    // check.
    StepFor(0.05);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
    EXPECT_EQ(reports[0].text, Saved("panels/p1.png"));
    EXPECT_EQ(platform::Files::ReadAllText(Saved("panels/p1.png")), kNew);
    // The full listing also shows that no .part file stays behind after success.
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"cloud_assets/panels/p1.png"});
    // Progress is in percent, from 0 to 100, not a fraction from 0 to 1.
    for (float p : progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 100.0f);
    }
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "Folder: panels"));
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "Download Success"));
}

TEST_F(DownloadTest, PiecesAfterTheFileNameAreDropped) {
    KNetwork network(host);
    // The first piece names the folder and the second the file, so "large" takes no part in the
    // local path and p1.png is saved as a file, not made into a folder.
    network.GetDataFile(server.Url("/file"), "panels/p1.png/large", Collect(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"cloud_assets/panels/p1.png"});
}

// ---------------------------------------------------------------- failures keep the old file

struct FailCase {
    // Used as the ending of the test's name, where GoogleTest takes letters, digits and
    // underscores but no spaces.
    const char* name;
    std::string path;  // on the test server; "silent": a port that never answers
    std::string why;   // a part of the error text
};
// GoogleTest finds this function by argument lookup and prints the case's name with it, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedDownloadTest : public DownloadTest, public ::testing::WithParamInterface<FailCase> {};

// Runs once for each FailCase. The old file must keep its bytes, the .part file must be gone and
// exactly one failure must be reported, however far the transfer got.
TEST_P(FailedDownloadTest, LeavesTheOldFileAndNoPartialFile) {
    PutOldFile("panels/p1.png");
    SilentPort silent;
    // The silent port is opened in each run, but its address is used for that one case; the other
    // cases go to a route of the server.
    std::string url = GetParam().path == "silent" ? silent.Url("/file") : server.Url(GetParam().path);
    KNetwork network(host);
    network.GetDataFile(url, "panels/p1.png", Collect(), Percent());
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    StepFor(0.05);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_FAIL);
    EXPECT_NE(reports[0].text.find(GetParam().why), std::string::npos) << reports[0].text;
    EXPECT_EQ(platform::Files::ReadAllText(Saved("panels/p1.png")), "old");
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"cloud_assets/panels/p1.png"});
    // The log must hold the reported text, a space and the address, so a change to either wording
    // has to keep them in step.
    EXPECT_TRUE(log.Contains(platform::LogType::Error, reports[0].text + " " + url));
}

// ErrorPage has a body of its own, which must not be saved as the picture. AbortedHalfWay gets 500
// of 1000 bytes. NeverAnswers ends by a timeout, which has to come before StepUntil gives up.
INSTANTIATE_TEST_SUITE_P(Answers, FailedDownloadTest,
                         ::testing::Values(FailCase{"ErrorPage", "/missing", "404"},
                                           FailCase{"AbortedHalfWay", "/half", "transfer closed"},
                                           FailCase{"NeverAnswers", "silent", "timed out"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, ADeactivatedHostEndsTheDownloadWithoutAPartialFile) {
    PutOldFile("panels/p1.png");
    KNetwork network(host);
    // Set before the request, so that the download cannot finish before the host is switched off.
    held = true;
    network.GetDataFile(server.Url("/slow"), "panels/p1.png", Collect(), Percent());
    ASSERT_TRUE(StepUntilHeld());
    // Shows that a partial file did exist, so its absence at the end means that it was removed,
    // not that it was never made.
    EXPECT_TRUE(platform::Files::Exists(Saved("panels/p1.png.part")));
    host->gameObject()->SetActive(false);
    // One frame with the host inactive, so that the download is ended before the server lets the
    // last piece go.
    rt.Step();
    held = false;  // a download still running would end now and report
    // The last piece needs about 30 ms once released; 0.4 s is ample for a surviving download to
    // finish and be noticed.
    StepFor(0.4);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(platform::Files::ReadAllText(Saved("panels/p1.png")), "old");
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"cloud_assets/panels/p1.png"});
}

// The sweep must reach folders other than the target's, here maps, and must tell a .part file from
// a finished one: p1.png stays.
TEST_F(DownloadTest, TheFirstDownloadClearsWhatAKilledRunLeft) {
    PutOldFile("panels/p1.png");
    PutOldFile("panels/p2.png.part");
    PutOldFile("maps/m.png.part");
    KNetwork network(host);
    network.GetDataFile(server.Url("/file"), "panels/p3.png", Collect(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(FilesInData(), (std::vector<std::string>{"cloud_assets/panels/p1.png", "cloud_assets/panels/p3.png"}));
}

TEST_F(DownloadTest, ThePartialFileOfARunningDownloadIsNotSwept) {
    KNetwork network(host);
    held = true;
    network.GetDataFile(server.Url("/slow"), "panels/p1.png", Collect(), nullptr);
    ASSERT_TRUE(StepUntilHeld());
    // The return value counts removed files. The .part file here belongs to a transfer still under
    // way, and deleting it would spoil the download that the end of the test expects to succeed.
    EXPECT_EQ(platform::Http::RemovePartialDownloads(KNetwork::SaveLocation()), 0);
    EXPECT_TRUE(platform::Files::Exists(Saved("panels/p1.png.part")));
    held = false;
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
}

// ---------------------------------------------------------------- server paths

class HostilePathTest : public DownloadTest, public ::testing::WithParamInterface<std::string> {};

// A refusal has to look like an ordinary failed answer to the caller, yet leave no trace: no
// request, no progress and no folder.
TEST_P(HostilePathTest, IsRefusedUnsent) {
    KNetwork network(host);
    network.GetDataFile(server.Url("/file"), GetParam(), Collect(), Percent());
    EXPECT_TRUE(reports.empty()) << "reported on a later frame, like an answer";
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    StepFor(0.05);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_FAIL);
    EXPECT_NE(reports[0].text.find("refused the server path"), std::string::npos) << reports[0].text;
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "DN: refused the server path"));
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(FilesInData().empty());
    // FilesInData does not list folders, so the download folder is checked for separately.
    EXPECT_FALSE(fs::exists(data.path + "/cloud_assets"));
}

// "p1.png" has no folder, and "panels//p1.png" has an empty piece. The length of 14 keeps the zero
// byte inside the string; as a plain literal it would end at "panels/p1", which is a valid path. A
// name ending in .part would look like a partial file to the sweep.
INSTANTIATE_TEST_SUITE_P(Paths, HostilePathTest,
                         ::testing::Values("", "p1.png", "/etc/passwd", "../UserProgress.json",
                                           "panels/../../UserProgress.json", "./p1.png", "panels/.",
                                           "panels\\..\\p1.png/x", "C:/p1.png", "panels/C:p1.png", "panels//p1.png",
                                           "panels/", std::string("panels/p1\0.png", 14), "panels/p1.png.part"),
                         [](const auto& info) { return "Path" + std::to_string(info.index); });

TEST(ServerPathTest, PlainPiecesNameAFolderAndAFile) {
    std::string why;
    auto local = KNetwork::SplitServerPath("panels/p1.png", &why);
    ASSERT_TRUE(local) << why;
    EXPECT_EQ(local->folder, "panels");
    EXPECT_EQ(local->file, "p1.png");
    // Dots are refused as a whole piece, not as characters: "p 1..png" holds two in a row and is
    // still an ordinary name, as is a folder with a space.
    local = KNetwork::SplitServerPath("my panels/p 1..png", &why);
    ASSERT_TRUE(local) << why;
    EXPECT_EQ(local->file, "p 1..png");
}

// ---------------------------------------------------------------- one download per target

TEST_F(DownloadTest, ASecondDownloadOfTheSameFileIsRefusedWhileTheFirstRuns) {
    KNetwork network(host);
    std::vector<Report> second;
    network.GetDataFile(server.Url("/slow"), "panels/p1.png", Collect(), nullptr);
    // Started in the same frame as the first, whose answer takes about 300 ms, so both want the
    // same target at once. Its reports go to a vector of their own to keep the two apart.
    network.GetDataFile(server.Url("/file"), "panels/p1.png",
                        [&](const std::string& t, DownloadStatus s) { second.push_back({t, s}); }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty() && !second.empty(); }));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].status, DownloadStatus::REMOTE_FAIL);
    EXPECT_NE(second[0].text.find("already"), std::string::npos) << second[0].text;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
    // Ten pieces of 30 bytes, with no 'n' from /file among them: the refused download did not
    // touch the first one's bytes.
    EXPECT_EQ(platform::Files::ReadAllText(Saved("panels/p1.png")), std::string(300, 's'));
    EXPECT_EQ(server.requests, 1) << "the refused one is not sent";

    // Once the first has ended, the file can be fetched again.
    reports.clear();
    // Fails if the first download does not give up its claim on the target when it ends.
    network.GetDataFile(server.Url("/file"), "panels/p1.png", Collect(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].status, DownloadStatus::REMOTE_SUCCESS);
    EXPECT_EQ(platform::Files::ReadAllText(Saved("panels/p1.png")), kNew);
}

TEST_F(DownloadTest, DifferentFilesDownloadAtTheSameTime) {
    KNetwork network(host);
    // The limit is on the target, not on the folder or the address: three downloads share both and
    // differ in the file name alone.
    for (auto name : {"a", "b", "c"}) network.GetDataFile(server.Url("/slow"), std::string("panels/") + name, Collect(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return reports.size() == 3; }));
    for (auto& r : reports) EXPECT_EQ(r.status, DownloadStatus::REMOTE_SUCCESS) << r.text;
    EXPECT_EQ(FilesInData(), (std::vector<std::string>{"cloud_assets/panels/a", "cloud_assets/panels/b",
                                                       "cloud_assets/panels/c"}));
}

}  // namespace
