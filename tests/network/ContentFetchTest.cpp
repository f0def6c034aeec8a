/*
 * Runs the content downloads against an HTTP server inside the test process: the network check and
 * data fetch, stamped file names, the file updater and the bundle reader. A test starts a
 * transfer, steps the runtime until a callback has stored its status in an int, where -1 means
 * still pending, and then compares counters, files and results. The server's handlers count
 * requests while the test reads the counts, so those counters are atomic. The download switches,
 * the save hook and the data path are static state shared by the whole process, so the tests set
 * them up before relying on them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "NetFixture.h"
#include "ZipWriter.h"
#include "platform/core/Files.h"
#include "toolkit/core/KProgressSave.h"
#include "toolkit/network/AssetBundleReader.h"
#include "toolkit/network/CMSDownloader.h"
#include "toolkit/network/KFileUpdater.h"
#include "toolkit/network/KNetwork.h"

using namespace platform;
using KToolkit::Networking::CMSDownloader;
using Kest::DownloadStatus;

namespace {

// The smallest payload a typed fetch can be made for. Its one field is called "data", the same key
// under which the fetched array is wrapped.
struct Rows {
    std::vector<int> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

// A content server: the network check answers `check`, the data file `data`.
class ContentFetchTest : public net_testing::NetTest {
protected:
    ContentFetchTest() {
        // Replaces the progress save with a counter. Returning true reports a successful save, so
        // a fetch cannot fail on this step.
        KProgressSave::Set([this] {
            ++saves;
            return true;
        });
        server.routes().Get("/api/network-check", [this](const httplib::Request&, httplib::Response& res) {
            ++checks;
            res.status = checkStatus;
            res.set_content(check, "application/json");
        });
        server.routes().Get("/api/rows", [this](const httplib::Request&, httplib::Response& res) {
            ++fetches;
            res.status = dataStatus;
            res.set_content(rowsBody, "application/json");
        });
        server.Start();
        CMSDownloader::SetConnectionTestFile(server.Url("/api/network-check"));
        // Set explicitly because the tests count on it: a fetch that keeps failing must show
        // exactly five requests.
        CMSDownloader::globalDownloadAttempts = 5;
        CMSDownloader::shouldRun = true;
    }
    ~ContentFetchTest() override {
        // The hook captures this fixture, so it has to be cleared before the fixture is gone. The
        // two switches are put back because a test may have left them at 0 or false.
        KProgressSave::Set(nullptr);
        CMSDownloader::globalDownloadAttempts = 5;
        CMSDownloader::shouldRun = true;
    }
    // Starts one fetch and returns at once. Without a handler the text is kept in `taken` and
    // accepted; a handler passed in replaces that, and `taken` then stays as it was. `result` is
    // not reset here, so a test that fetches twice sets it to -1 first, or Ended() would return on
    // the old value.
    void Fetch(CMSDownloader::Handler handler = nullptr) {
        if (!handler) handler = [this](const std::string& t) {
            taken = t;
            return true;
        };
        CMSDownloader::ReadCloudFile<Rows>(server.Url("/api/rows"), handler, host,
                                           [this](DownloadStatus s) { result = static_cast<int>(s); });
    }
    bool Ended() {
        return StepUntil([this] { return result != -1; });
    }

    net_testing::LoopbackServer server;
    std::string check = "{\"status\": 200, \"message\": \"ready\"}";
    int checkStatus = 200;
    std::string rowsBody = "[1, 2, 3]";
    int dataStatus = 200;
    std::atomic<int> checks{0}, fetches{0};
    int saves = 0;
    // Pending marker. It works as long as no DownloadStatus has the value -1.
    int result = -1;
    std::string taken;
};

TEST_F(ContentFetchTest, ADataTextIsWrappedHandedOverAndSaved) {
    Fetch();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(result, static_cast<int>(DownloadStatus::REMOTE_SUCCESS));
    // The server sends a bare array, and the handler receives it as text, already wrapped into an
    // object that matches Rows.
    EXPECT_EQ(taken, "{ \"data\": [1, 2, 3]}");
    EXPECT_EQ(saves, 1);
}

// The HTTP status and the "status" field play no part: a 500 with a message passes, a 200 with an
// empty message does not. A failed check uses up an attempt, so the failing cases show five checks
// and no data request, the passing one a single check followed by the fetch.
TEST_F(ContentFetchTest, TheCheckLooksAtTheMessageOnly) {
    const struct {
        const char* name;
        std::string body;
        int status;
        bool passes;
    } cases[] = {
        {"a message with a 500", "{\"status\": 500, \"message\": \"up\"}", 500, true},
        {"status 200, empty message", "{\"status\": 200, \"message\": \"\"}", 200, false},
        {"not JSON", "<html>", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check = c.body;
        checkStatus = c.status;
        // The counters run on over the whole test, so each case starts them again.
        checks = 0;
        fetches = 0;
        result = -1;
        Fetch();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(fetches.load() > 0, c.passes);
        EXPECT_EQ(checks.load(), c.passes ? 1 : 5);
        EXPECT_EQ(result, static_cast<int>(c.passes ? DownloadStatus::REMOTE_SUCCESS : DownloadStatus::REMOTE_FAIL));
    }
}

TEST_F(ContentFetchTest, FailedDownloadsAreRetriedAndNothingIsSaved) {
    const struct {
        const char* name;
        // Each case breaks one thing: the first has valid JSON under a 404, the second a 200 whose
        // array is cut off.
        int status;
        std::string body;
    } cases[] = {{"404", 404, "[1]"}, {"not JSON", 200, "[1, 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dataStatus = c.status;
        rowsBody = c.body;
        fetches = 0;
        result = -1;
        Fetch();
        ASSERT_TRUE(Ended());
        // Both kinds of failure use all the attempts set in the fixture.
        EXPECT_EQ(fetches.load(), 5);
        EXPECT_EQ(result, static_cast<int>(DownloadStatus::REMOTE_FAIL));
        EXPECT_EQ(saves, 0);
    }
}

// An exception from the handler must not escape into the frame loop. It counts the same as a
// handler that returns false: the fetch fails, although the download itself worked, and no save
// follows.
TEST_F(ContentFetchTest, AHandlerThatFailsIsAFailedFetchAndSavesNothing) {
    const struct {
        const char* name;
        CMSDownloader::Handler handler;
    } cases[] = {
        {"throws", [](const std::string&) -> bool { throw std::runtime_error("bad rows"); }},
        {"refuses", [](const std::string&) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result = -1;
        Fetch(c.handler);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(result, static_cast<int>(DownloadStatus::REMOTE_FAIL));
        EXPECT_EQ(saves, 0);
    }
}

TEST_F(ContentFetchTest, AHeldCheckSendsNothingUntilReleasedAndNoAttemptsMeansNoRequest) {
    CMSDownloader::shouldRun = false;
    Fetch();
    // Gives a check that was not held back the time to reach the server, so that the zero below
    // means something.
    StepFor(0.3);
    EXPECT_EQ(checks.load(), 0);
    CMSDownloader::shouldRun = true;
    ASSERT_TRUE(Ended());
    EXPECT_EQ(checks.load(), 1);
    EXPECT_EQ(result, static_cast<int>(DownloadStatus::REMOTE_SUCCESS));

    // With no attempts allowed the callback still has to come, as a failure, or the caller would
    // wait for ever.
    CMSDownloader::globalDownloadAttempts = 0;
    checks = 0;
    result = -1;
    Fetch();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(checks.load(), 0);
    EXPECT_EQ(result, static_cast<int>(DownloadStatus::REMOTE_FAIL));
}

// ---------------------------------------------------------------- file updater

const char* kStamp = "25_12_21-14_30_00";

TEST(FileNameParserTest, AStampedNameIsTakenApart) {
    testing_support::TempDir data;
    Application::SetPersistentDataPath(data.path);
    const std::string domain = "https://museum.example/";
    // The stamp reads day, month, year, then hour, minute, second: 25_12_21-14_30_00 is 14:30:00
    // on 25 December 2021. The marker and the stamp are cut from the name, which leaves "Intro".
    auto f = KFileNameParser::ParseFile(domain + "media/Intro_KDIV_" + kStamp + ".mp4", domain, "_KDIV_");
    EXPECT_EQ(f.folders, std::vector<std::string>{"media"});
    EXPECT_EQ(f.fileName, "Intro");
    EXPECT_EQ(f.extension, ".mp4");
    EXPECT_EQ(f.timeStamp, (KDateTime{2021, 12, 25, 14, 30, 0}));
    // The folders between domain and file name are repeated below the persistent data path.
    EXPECT_EQ(f.downloadToLocation, data.path + "/media");

    auto two = KFileNameParser::ParseFile(domain + "a/b/Map_KDIV_" + kStamp + ".png", domain, "_KDIV_");
    EXPECT_EQ(two.folders, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(two.folderPathFull, "a/b");

    // Without the marker the whole stem is the name and the time stays at its default.
    auto plain = KFileNameParser::ParseFile(domain + "media/Plain.ogg", domain, "_KDIV_");
    EXPECT_EQ(plain.fileName, "Plain");
    EXPECT_EQ(plain.timeStamp, KDateTime{});

    // In order: day 32, month 13, hour 24, dashes where underscores belong, and a text too short
    // for a stamp.
    for (const char* bad : {"32_12_21-14_30_00", "25_13_21-14_30_00", "25_12_21-24_00_00", "25-12-21-14_30_00", "short"})
        EXPECT_FALSE(KFileNameParser::ParseStamp(bad)) << bad;
}

TEST(FileNameParserTest, TwoDigitYearsUpTo49AreThisCentury) {
    const std::pair<const char*, int> years[] = {
        {"01_01_00-00_00_00", 2000}, {"01_01_49-00_00_00", 2049}, {"01_01_50-00_00_00", 1950}, {"01_01_99-00_00_00", 1999}};
    for (const auto& [stamp, year] : years) {
        auto t = KFileNameParser::ParseStamp(stamp);
        ASSERT_TRUE(t) << stamp;
        EXPECT_EQ(t->year, year) << stamp;
    }
    // A leap day is checked in the year the cut-off gives.
    EXPECT_TRUE(KFileNameParser::ParseStamp("29_02_48-00_00_00"));
    // 48 becomes 2048, a leap year; 49 becomes 2049, which has no 29 February.
    EXPECT_FALSE(KFileNameParser::ParseStamp("29_02_49-00_00_00"));
}

// ParseFile returns a result for a bad address too; the verdict comes from IsSafe, so a caller has
// to ask it before using the location.
TEST(FileNameParserTest, AddressesThatLeaveTheDataFolderOrTheDomainAreRefused) {
    testing_support::TempDir data;
    Application::SetPersistentDataPath(data.path);
    const std::string domain = "https://museum.example/";
    const struct {
        std::string url;
        bool safe;
    } cases[] = {
        {domain + "media/Intro.mp4", true},
        {domain + "../Intro.mp4", false},
        {domain + "media/../../UserProgress.json", false},
        {"https://elsewhere.example/media/Intro.mp4", false},
        {domain + "media/..", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(KFileNameParser::IsSafe(KFileNameParser::ParseFile(c.url, domain, "_KDIV_"), &why), c.safe)
            << c.url << " " << why;
    }
}

// The server puts the requested name into the body, so a test can tell from a file's contents
// which request produced it.
class FileUpdaterTest : public net_testing::NetTest {
protected:
    FileUpdaterTest() {
        server.routes().Get(R"(/media/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            if (fail) {
                res.status = 404;
                res.set_content("gone", "text/plain");
                return;
            }
            res.set_content("new bytes of " + req.matches[1].str(), "application/octet-stream");
        });
        server.Start();
        domain = server.Url("/");
        folder = data.File("media");
    }
    // Returns null when there is nothing to download. The status is reset first, so a wait cannot
    // end on the previous update's result.
    std::shared_ptr<KDownloadTask> Update(const std::string& name) {
        status = -1;
        return KFileDownloaderManager::UpdateFile(host, domain + "media/" + name, "_KDIV_", domain,
                                                  [this](DownloadStatus s) { status = static_cast<int>(s); });
    }
    net_testing::LoopbackServer server;
    std::string domain, folder;
    std::atomic<int> requests{0};
    std::atomic<bool> fail{false};
    int status = -1;
};

TEST_F(FileUpdaterTest, AMissingFileIsDownloadedAndACurrentOneLeftAlone) {
    const std::string name = std::string("Intro_KDIV_") + kStamp + ".mp4";
    ASSERT_NE(Update(name), nullptr);
    EXPECT_GT(KFileDownloaderManager::activeDownloads().size(), 0u);
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, static_cast<int>(DownloadStatus::REMOTE_SUCCESS));
    EXPECT_EQ(Files::ReadAllText(folder + "/" + name).value_or(""), "new bytes of " + name);
    EXPECT_TRUE(KFileDownloaderManager::activeDownloads().empty());
    // An empty list reports progress 0, not 1.
    EXPECT_EQ(KFileDownloaderManager::downloadsProgress(), 0.0f);

    // The file with this stamp is already on disk, so no task is made and the request count stays
    // at 1.
    EXPECT_EQ(Update(name), nullptr);
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(FileUpdaterTest, ANewerStampReplacesTheOldCopyAndAFailedOneKeepsIt) {
    // The same base name with an earlier stamp, 1 January against 25 December 2021, which makes
    // this the copy to replace.
    const std::string old = "Intro_KDIV_01_01_21-09_00_00.mp4";
    const std::string fresh = std::string("Intro_KDIV_") + kStamp + ".mp4";
    ASSERT_TRUE(Files::CreateDirectories(folder));
    ASSERT_TRUE(Files::WriteAllText(folder + "/" + old, "old bytes"));

    fail = true;
    ASSERT_NE(Update(fresh), nullptr);
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, static_cast<int>(DownloadStatus::REMOTE_FAIL));
    // The old copy goes only after the new one has arrived. A failure leaves it in place, with
    // neither the new name nor a partial file beside it.
    EXPECT_EQ(Files::ReadAllText(folder + "/" + old).value_or(""), "old bytes");
    EXPECT_FALSE(Files::Exists(folder + "/" + fresh));
    EXPECT_FALSE(Files::Exists(folder + "/" + fresh + ".part"));

    fail = false;
    ASSERT_NE(Update(fresh), nullptr);
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, static_cast<int>(DownloadStatus::REMOTE_SUCCESS));
    EXPECT_FALSE(Files::Exists(folder + "/" + old));
    EXPECT_EQ(Files::ReadAllText(folder + "/" + fresh).value_or(""), "new bytes of " + fresh);
}

TEST_F(FileUpdaterTest, ADownloadWhoseHostIsSwitchedOffLeavesTheList) {
    server.routes().Get("/slow/file.bin", [](const httplib::Request&, httplib::Response& res) {
        // Keeps the answer back long enough for the download to be still running when its host is
        // switched off.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "application/octet-stream");
    });
    status = -1;
    auto task = KFileDownloaderManager::UpdateFile(host, domain + "slow/file.bin", "_KDIV_", domain, nullptr);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(KFileDownloaderManager::activeDownloads().size(), 1u);
    host->gameObject()->SetActive(false);
    // One frame has to be enough to take the download off the list.
    rt.Step();
    EXPECT_TRUE(KFileDownloaderManager::activeDownloads().empty());
}

// ---------------------------------------------------------------- bundles

TEST_F(ContentFetchTest, ABundleLoadsFromTheDownloadFolderOnly) {
    const std::string inside = Kest::KNetwork::SaveLocation() + "extra/Exhibit.zip";
    ASSERT_TRUE(Files::CreateDirectories(Kest::KNetwork::SaveLocation() + "extra"));
    auto zip = testing_support::Zip({{"Trails/Note.txt", {'h', 'i'}}});
    ASSERT_TRUE(Files::WriteAllBytes(inside, zip.data(), zip.size()));
    const std::string outside = data.File("Exhibit.zip");
    // The same bytes as the inside file, so the location alone decides between the two cases.
    ASSERT_TRUE(Files::WriteAllBytes(outside, zip.data(), zip.size()));

    const struct {
        const char* name;
        std::string path;
        bool loads;
    } cases[] = {
        {"inside", inside, true},
        {"outside", outside, false},
        {"climbing out", Kest::KNetwork::SaveLocation() + "extra/../../Exhibit.zip", false},
        {"missing", Kest::KNetwork::SaveLocation() + "extra/None.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ended = false;
        float last = -1;
        AssetBundleReader reader(c.path, [&] { ended = true; }, host, [&](float p) { last = p; });
        ASSERT_TRUE(StepUntil([&] { return ended; }));
        EXPECT_EQ(reader.loaded(), c.loads);
        // Progress reaches 1 and the end callback comes for refused and missing files too, so
        // loaded() is what tells success from failure.
        EXPECT_EQ(last, 1.0f);
        if (c.loads) {
            // The asset is looked up by its path in the zip without the extension.
            EXPECT_TRUE(reader._Bundle->Contains("Trails/Note"));
        }
    }
}

}  // namespace
