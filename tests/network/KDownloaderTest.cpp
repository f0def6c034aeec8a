/*
 * Tests the downloader of extra files and its screen against a server whose manifest and answers
 * each test sets. A test usually sets the manifest, fetches it, starts a run and then compares
 * three things: the callbacks, the files on disk and the list as the progress file stores it.
 * Closing the gate holds the file answers back, which lets a test look at a run while its requests
 * are waiting. The handlers share the manifest and the counters with the test under one mutex,
 * while the switches are atomic. The later tests put a download screen, built from bare prompts,
 * on top of the same downloader.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "NetFixture.h"
#include "app/downloads/KDownloadUI.h"
#include "app/downloads/KDownloader.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Runtime.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/TextLayout.h"
#include "platform/services/render/Texture.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"

using namespace net_testing;
using app::AppData;
using app::KDownload;
using app::KDownloader;
using app::KDownloads;
using Kest::DownloadStatus;
namespace fs = std::filesystem;

namespace {

// Builds the JSON by joining text, without escaping, so a name or path with a quote or backslash
// would break it. The extra part goes in before updated_at and must end with its own comma, as in
// "size":1000, for example.
std::string Record(const std::string& name, const std::string& path, const std::string& updated = "t1",
                   const std::string& extra = "") {
    return R"({"filename":")" + name + R"(","filepath":")" + path + R"(","filetype":"image/png","project_id":2,)" +
           extra + R"("updated_at":")" + updated + R"("})";
}

// A content server whose manifest and files the test sets; files listed in
// `missing` answer 404, and while `gate` is closed file answers wait.
class KDownloaderTest : public NetTest {
protected:
    KDownloaderTest() {
        // The app's data is shared by the whole process; without this, a list left by an earlier
        // test would still be there.
        app::Data_Controller::ResetForTests();
        auto& r = server.routes();
        r.Get("/api/network-check", [](const auto&, auto& res) {
            res.set_content(R"({"status":200,"message":"ok"})", "application/json");
        });
        r.Get("/api/upload/get-project/2", [this](const auto&, auto& res) {
            // The test's thread replaces the manifest while the server's threads read it.
            std::lock_guard<std::mutex> lock(m);
            res.set_content(manifest, "application/json");
        });
        // httplib tries the routes in the order they were added. This pattern also matches the two
        // addresses above, so it must come after them.
        r.Get(R"(/api/(.+))", [this](const httplib::Request& req, auto& res) {
            // The path arrives percent-decoded, so tests compare with the names as the manifest
            // has them.
            std::string path = req.matches[1];
            {
                // Counted before the gate, so a test can see requests that are waiting. The block
                // gives the lock back before the wait; if it were held there, the other handlers
                // could not count and a test reading the counter would hang.
                std::lock_guard<std::mutex> lock(m);
                ++requested[path];
                running++;
                maxRunning = std::max(maxRunning, running);
            }
            while (!open && !server.stopping) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> lock(m);
            // A request counts as running up to this point, so with the gate closed the number is
            // that of the handlers waiting at it.
            running--;
            if (server.stopping) {
                // Dies mid-answer.
                res.set_content_provider(1000, "image/png", [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            }
            // The sets are asked in a fixed order, so a path listed as missing answers 404 even if
            // it also has a body.
            if (missing.count(path)) {
                res.status = 404;
                return;
            }
            if (halfway.count(path)) {
                // Half now, the rest once `holdHalf` is let go.
                res.set_content_provider(20000, "image/png", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    // The first call sends 10000 of the declared 20000 bytes. The second, at
                    // offset 10000, waits until holdHalf is cleared or the server stops.
                    if (offset >= 10000)
                        while (holdHalf && !server.stopping) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    const std::string piece(10000, 'h');
                    return sink.write(piece.data(), piece.size());
                });
                return;
            }
            if (auto body = bodies.find(path); body != bodies.end()) {
                res.set_content(body->second, "application/octet-stream");
                return;
            }
            if (endless.count(path)) {
                // No length declared, and no end: only counting what arrives can stop it.
                res.set_chunked_content_provider("image/png", [this](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'z');
                    // A ceiling of 200 MiB, so that a client that fails to stop still lets the
                    // test come to an end.
                    if (endlessSent >= (int64_t(200) << 20)) {
                        sink.done();
                        return true;
                    }
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    // Added after a successful write, so the total is what the server handed over,
                    // not what it tried to send.
                    endlessSent += int64_t(chunk.size());
                    return true;
                });
                return;
            }
            // The body names its own path, so a file saved under the wrong name shows up when it
            // is read back.
            res.set_content("bytes of " + path, "image/png");
        });
        server.Start();
        auto* go = platform::GameObject::Create("Downloader");
        dl = go->AddComponent<KDownloader>();
        // The file's path is appended to this address, hence the slash at its end.
        dl->productionEndpoint = server.Url("/api/");
        dl->testEndpoint = server.Url("/api/network-check");
        dl->projectId = 2;
        dl->networkAttempts = 2;
    }
    ~KDownloaderTest() override {
        // Lets waiting handlers go on before the members they use are destroyed.
        open = true;
        holdHalf = false;
        app::Data_Controller::ResetForTests();
    }

    // Two records a and b become [a,b], and none becomes []. The records go in as they are, so a
    // test can also send malformed ones. The lock is taken just for the assignment.
    void SetManifest(const std::vector<std::string>& records) {
        std::string body = "[";
        for (size_t i = 0; i < records.size(); ++i) body += (i ? "," : "") + records[i];
        std::lock_guard<std::mutex> lock(m);
        manifest = body + "]";
    }
    // Turns the callback into a return value by stepping the runtime until it is called. If it is
    // not called in time, the test fails and LOCAL_FAIL is returned in its place.
    DownloadStatus FetchManifest() {
        std::optional<DownloadStatus> got;
        dl->DownloadManifest([&](const std::string&, DownloadStatus s) { got = s; });
        EXPECT_TRUE(StepUntil([&] { return got.has_value(); }));
        return got.value_or(DownloadStatus::LOCAL_FAIL);
    }
    KDownloader::RunResult DownloadAll() {
        std::optional<KDownloader::RunResult> result;
        // The percentages of a second run are appended to those of the first, so look at their
        // order before starting another run.
        dl->DownloadAllAssets([this](const std::string&, float p) { percents.push_back(p); },
                              [&](const KDownloader::RunResult& r) { result = r; });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        return result.value_or(KDownloader::RunResult{});
    }
    // The stored list as the progress file on disk holds it.
    KDownloads Stored() const {
        // Read from the file and not from memory, so it shows what a restart would find, and a
        // change that was not saved counts as lost.
        auto text = platform::Files::ReadAllText(app::Data_Controller::FilePath());
        EXPECT_TRUE(text.has_value());
        auto record = platform::Json::FromJson<AppData>(text.value_or(""));
        EXPECT_TRUE(record.has_value()) << "the progress file does not read back";
        return record ? record->downloads : KDownloads{};
    }
    // Returns a pointer into the list passed in, or null if the name is absent. When the list is a
    // temporary, use the pointer within the same statement; otherwise keep the list in a variable.
    const KDownload* Find(const KDownloads& list, const std::string& name) const {
        for (const auto& d : list.data)
            if (d.filename == name) return &d;
        return nullptr;
    }
    // Every file of the data folder outside the download folder, with its bytes.
    std::map<std::string, std::string> OutsideDownloads() const {
        std::map<std::string, std::string> out;
        for (auto& e : fs::recursive_directory_iterator(data.path)) {
            // rfind with position 0 matches at the start of the path alone, so a file that has
            // cloud_assets further along in its path is still listed.
            auto rel = fs::relative(e.path(), data.path).string();
            if (!e.is_regular_file() || rel.rfind("cloud_assets", 0) == 0) continue;
            out[rel] = platform::Files::ReadAllText(e.path().string()).value_or("");
        }
        return out;
    }

    LoopbackServer server;
    std::mutex m;
    std::string manifest = "[]";
    // Number of requests for each path, without the /api/ in front.
    std::map<std::string, int> requested;
    std::set<std::string> halfway;
    std::atomic<bool> holdHalf{true};
    std::map<std::string, std::string> bodies;
    std::set<std::string> missing, endless;
    std::atomic<int64_t> endlessSent{0};
    // Changed under the mutex; maxRunning keeps the highest number of file requests seen at once.
    int running = 0, maxRunning = 0;
    std::atomic<bool> open{true};
    KDownloader* dl = nullptr;
    std::vector<float> percents;
};

TEST_F(KDownloaderTest, AFailedFileAmongThreeLeavesTheOthersMarkedAndSaved) {
    SetManifest({Record("One", "extra/one.png"), Record("Two", "extra/two.png"), Record("Three", "extra/three.png")});
    missing.insert("extra/two.png");
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    auto result = DownloadAll();
    EXPECT_EQ(result.files, 3);
    // A file counts as ended whether it arrived or failed, which is why the run reaches 100
    // percent with one failure among the three.
    EXPECT_EQ(result.ended, 3);
    EXPECT_EQ(result.failed, std::vector<std::string>{"Two"});
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_FLOAT_EQ(percents.back(), 100.0f);

    KDownloads stored = Stored();
    ASSERT_EQ(stored.data.size(), 3u);
    for (const char* name : {"One", "Three"}) {
        const KDownload* d = Find(stored, name);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->downloaded) << name;
        EXPECT_TRUE(KDownloader::IsInsideDownloadFolder(d->local_filepath)) << d->local_filepath;
        EXPECT_EQ(platform::Files::ReadAllText(d->local_filepath), "bytes of " + d->filepath);
    }
    EXPECT_FALSE(Find(stored, "Two")->downloaded);

    // A second run fetches only what is still missing.
    missing.clear();
    // Emptied so that the counts below belong to the second run alone.
    requested.clear();
    result = DownloadAll();
    // The total covers what the run set out to fetch: the two files already marked are not counted
    // again.
    EXPECT_EQ(result.files, 1);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(requested, (std::map<std::string, int>{{"extra/two.png", 1}}));
}

// An extra file may be no larger than an exhibition may be: one that passes it is
// stopped then, not read to its end, and the others still arrive.
TEST_F(KDownloaderTest, AFileThatPassesTheSizeLimitIsStoppedAndTheOthersStillCome) {
    testing_support::TempDir content;
    // Sets the limit to 1,000,000 bytes. The endless answer comes in chunks of 65,536 bytes, so
    // the sixteenth, at 1,048,576, is the first to pass it.
    ASSERT_TRUE(platform::Files::WriteAllText(content.File("settings.json"), R"({"contentUpdateMaxBytes": 1000000})"));
    const std::string previous = platform::Application::settingsPath();
    platform::Application::SetContentPath(content.path);
    // One without end, and one that sends more than the list says it holds.
    SetManifest({Record("One", "extra/one.png"), Record("Huge", "extra/huge.png"),
                 Record("Liar", "extra/liar.png", "t1", R"("size":1000,)")});
    endless.insert("extra/huge.png");
    // 20000 bytes are far below the general limit but above the 1000 listed for this file, so the
    // listed size must act as a limit of its own.
    bodies["extra/liar.png"] = std::string(20000, 'l');
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    auto result = DownloadAll();
    platform::Application::SetContentPath(previous);
    // Sorted because the order of the failures depends on which download ends first.
    std::sort(result.failed.begin(), result.failed.end());
    EXPECT_EQ(result.failed, (std::vector<std::string>{"Huge", "Liar"}));
    // 32 MiB leaves wide room above the limit, since the server also counts bytes that wait in
    // buffers and were not yet read by the client.
    EXPECT_LT(endlessSent.load(), int64_t(32) << 20) << "stopped near the limit";
    KDownloads stored = Stored();
    EXPECT_TRUE(Find(stored, "One")->downloaded);
    EXPECT_FALSE(Find(stored, "Huge")->downloaded);
    EXPECT_FALSE(fs::exists(KDownloader::SaveLocation() + "extra/huge.png"));
    // A stopped download must take its partial file with it.
    EXPECT_FALSE(fs::exists(KDownloader::SaveLocation() + "extra/huge.png.part"));
}

TEST_F(KDownloaderTest, ItemReportsExistingAndUnknownInsteadOfSilence) {
    SetManifest({Record("One", "extra/one.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    std::vector<DownloadStatus> got;
    auto collect = [&](DownloadStatus s) { got.push_back(s); };
    dl->DownloadItem("One", nullptr, collect);
    ASSERT_TRUE(StepUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], DownloadStatus::REMOTE_SUCCESS);
    // No frame is stepped after these calls, so all three must report before they return, unlike a
    // real download.
    dl->DownloadItem("One", nullptr, collect);
    dl->DownloadItem("Nobody", nullptr, collect);
    // A record made by hand whose path is not in the fetched list; it has to fail and not be
    // fetched.
    KDownload stranger;
    stranger.filepath = "extra/never.png";
    dl->DownloadItem(stranger, nullptr, collect);
    EXPECT_EQ(got, (std::vector<DownloadStatus>{DownloadStatus::REMOTE_SUCCESS, DownloadStatus::LOCAL_EXISTS,
                                                DownloadStatus::LOCAL_FAIL, DownloadStatus::LOCAL_FAIL}));
}

// Seven files against a limit of three. The gate holds the first three, so the numbers of active
// and queued downloads stand still while the test looks at them.
TEST_F(KDownloaderTest, AtMostThreeAtATimeAndASecondPressJoinsTheRun) {
    std::vector<std::string> records;
    for (int i = 0; i < 7; ++i) records.push_back(Record("F" + std::to_string(i), "extra/f" + std::to_string(i) + ".png"));
    SetManifest(records);
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    // Closed before the run starts, or the first files could finish before they are counted.
    open = false;
    std::vector<KDownloader::RunResult> first, second;
    dl->DownloadAllAssets(nullptr, [&](const auto& r) { first.push_back(r); });
    // Three reach the held server; a little longer shows that no fourth follows.
    ASSERT_TRUE(StepUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return running >= 3;
    }));
    StepFor(0.1);
    EXPECT_EQ(dl->activeDownloads(), 3);
    // Seven files less the three under way.
    EXPECT_EQ(dl->queuedDownloads(), 4);
    // Joining must add no work to the queue, yet the second caller still gets a result of its own
    // when the shared run ends.
    dl->DownloadAllAssets(nullptr, [&](const auto& r) { second.push_back(r); });
    dl->DownloadItem("F6", nullptr, nullptr);  // already queued: joins it
    EXPECT_EQ(dl->queuedDownloads(), 4);
    open = true;
    ASSERT_TRUE(StepUntil([&] { return !first.empty() && !second.empty(); }));
    StepFor(0.1);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].files, 7);
    EXPECT_EQ(first[0].ended, 7);
    EXPECT_LE(maxRunning, 3);
    EXPECT_EQ(requested.size(), 7u);
    // One request for each path, though F6 was asked for three times: by the two runs and by
    // itself.
    for (auto& [path, n] : requested) EXPECT_EQ(n, 1) << path;
    EXPECT_EQ(dl->GetDownloadedAssets().size(), 7u);
}

TEST_F(KDownloaderTest, ManifestIsMergedByPathAndNeverSetsTheLocalMark) {
    SetManifest({Record("Keep", "extra/keep.png", "t1"), Record("Change", "extra/change.png", "t1"),
                 Record("Drop", "extra/drop.png", "t1")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    ASSERT_TRUE(DownloadAll().failed.empty());
    const std::string base = KDownloader::SaveLocation() + "extra/";

    // Four situations in one list: Keep has the same date, Change a newer one, Drop is gone, and
    // New claims to be downloaded already and points at the file of Keep.
    SetManifest({Record("Keep", "extra/keep.png", "t1"), Record("Change", "extra/change.png", "t2"),
                 Record("New", "extra/new.png", "t1", R"("downloaded":true,"local_filepath":")" + base + R"(keep.png",)")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    KDownloads stored = Stored();
    ASSERT_EQ(stored.data.size(), 3u);
    EXPECT_TRUE(Find(stored, "Keep")->downloaded);
    EXPECT_EQ(Find(stored, "Keep")->local_filepath, base + "keep.png");
    EXPECT_TRUE(platform::Files::Exists(base + "keep.png"));
    EXPECT_FALSE(Find(stored, "Change")->downloaded);
    // The old copy no longer matches the list, so both its mark and its file go, and the next run
    // would fetch it again.
    EXPECT_FALSE(platform::Files::Exists(base + "change.png"));
    EXPECT_FALSE(Find(stored, "New")->downloaded);
    // The mark and the local path describe this device, so values sent by the server must not be
    // taken over. Otherwise deleting New would remove the file that belongs to Keep.
    EXPECT_EQ(Find(stored, "New")->local_filepath, "");
    // A record that left the list takes its file along, as nothing would point to that file any
    // more.
    EXPECT_FALSE(platform::Files::Exists(base + "drop.png"));
}

TEST_F(KDownloaderTest, DeletingMarksRecordsAsNullAndKeepsVanishedOnes) {
    SetManifest({Record("A", "extra/a.png"), Record("B", "extra/b.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    ASSERT_TRUE(DownloadAll().failed.empty());
    // Copied as a string, because the record it comes from is changed further down.
    std::string bPath = Find(AppData::Data().downloads, "B")->local_filepath;
    ASSERT_TRUE(platform::Files::Delete(bPath));  // by hand
    // One of two: a record counts as held if its mark is set and its file is there.
    EXPECT_EQ(dl->GetDownloadedAssets().size(), 1u);

    dl->DestroyDownloadedAssets();
    KDownloads stored = Stored();
    EXPECT_FALSE(Find(stored, "A")->downloaded);
    // After its file is deleted the path holds the four letters "null", not an empty string. Code
    // that tests for a local copy has to know both, since a new record starts out empty.
    EXPECT_EQ(Find(stored, "A")->local_filepath, "null");
    EXPECT_TRUE(Find(stored, "B")->downloaded);  // its file was gone already
    // B keeps its mark but is left out all the same, because its file is missing.
    EXPECT_TRUE(dl->GetDownloadedAssets().empty());

    dl->ClearAssets();
    EXPECT_TRUE(Stored().data.empty());
}

// Manifests a hostile or broken server might send: nothing outside the download
// folder may change and the progress file must stay readable.
TEST_F(KDownloaderTest, HostileManifestsTouchNothingOutsideTheDownloadFolder) {
    ASSERT_TRUE(platform::Files::WriteAllText(data.path + "/keep.txt", "visitor's own"));
    AppData::Data().downloads.data.push_back({});  // writes the progress file
    AppData::Data().downloads.data.clear();
    // Puts a progress file on disk before the first case starts.
    ASSERT_TRUE(AppData::SaveData());
    const std::string outside = data.path + "/keep.txt";
    struct Case {
        const char* what;
        std::vector<std::string> records;
        DownloadStatus manifest;
    };
    std::string many;
    // The first two cases lead out of the folder by path, the third by a local path sent along
    // with the record. Those three lists are accepted as a fetch, so it is the later steps that
    // have to hold. The last one has a number where the file name should be a string and is
    // refused outright.
    const std::vector<Case> cases = {
        {"parent path", {Record("P", "../UserProgress.json"), Record("Q", "extra/../../keep.txt")}, DownloadStatus::REMOTE_SUCCESS},
        {"absolute paths", {Record("A", "/etc/passwd"), Record("B", outside)}, DownloadStatus::REMOTE_SUCCESS},
        {"a mark pointing outside",
         {Record("M", "extra/m.png", "t1", R"("downloaded":true,"local_filepath":")" + outside + R"(",)")},
         DownloadStatus::REMOTE_SUCCESS},
        {"not a list", {R"({"filename": 3})"}, DownloadStatus::REMOTE_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = OutsideDownloads();
        SetManifest(c.records);
        EXPECT_EQ(FetchManifest(), c.manifest);
        // The result is left unread on purpose: whether these records fail is not the point, only
        // what happens to the files outside.
        DownloadAll();
        dl->DestroyDownloadedAssets();
        // A record planted with an outside path by hand is refused as well.
        KDownload planted;
        planted.filename = "Planted";
        planted.filepath = "extra/planted.png";
        planted.downloaded = true;
        planted.local_filepath = outside;
        // Goes straight into the list in memory, past the checks made when a manifest is read, so
        // the deleting code must check the path itself.
        AppData::Data().downloads.data.push_back(planted);
        dl->DestroyDownloadedAssets();
        EXPECT_FALSE(dl->DestroyDownloadedAsset("Planted"));
        dl->ClearAssets();
        auto after = OutsideDownloads();
        // The progress file is expected to change with the list, so it is taken out of both
        // snapshots. Stored() checks instead that it can still be read.
        after.erase("UserProgress.json");
        before.erase("UserProgress.json");
        EXPECT_EQ(after, before);
        Stored();
    }
    // No path with two dots in a row may have reached the server either, so such records are
    // stopped before anything is sent.
    for (auto& [path, n] : requested) EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

TEST_F(KDownloaderTest, LargeManifestsAreTakenOrRefusedWhole) {
    auto settings = FastSettings();
    // Allows answers of up to 4 MiB. The first list has 10000 records of roughly 110 bytes, about
    // 1.1 MB, and fits.
    settings.networkMaxBodyBytes = 4 << 20;
    platform::Http::SetSettings(settings);
    std::vector<std::string> records;
    for (int i = 0; i < 10000; ++i) records.push_back(Record("File " + std::to_string(i), "extra/f" + std::to_string(i) + ".png"));
    SetManifest(records);
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    EXPECT_EQ(Stored().data.size(), 10000u);

    // Past the answer cap: refused, the list as it was.
    records.clear();
    // Three names of 2 MiB make more than 6 MiB, which is over the cap although each record alone
    // would fit.
    for (int i = 0; i < 3; ++i) records.push_back(Record(std::string(2 << 20, 'x'), "extra/big.png"));
    SetManifest(records);
    EXPECT_EQ(FetchManifest(), DownloadStatus::REMOTE_FAIL);
    EXPECT_EQ(Stored().data.size(), 10000u);
}

TEST_F(KDownloaderTest, NamesArePercentEncodedInTheirUrls) {
    SetManifest({Record("Hash and space", "extra/a b#c?.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    // A space becomes %20, # becomes %23 and ? becomes %3F, while the slashes stay as separators.
    // Sent as they are, # would cut the rest off as a fragment and ? would begin a query.
    EXPECT_EQ(dl->FileUrl("extra/a b#c?.png"), server.Url("/api/extra/a%20b%23c%3F.png"));
    ASSERT_TRUE(DownloadAll().failed.empty());
    // The server decodes the address back to the listed name, so one exact entry shows that
    // nothing was encoded twice or lost.
    EXPECT_EQ(requested, (std::map<std::string, int>{{"extra/a b#c?.png", 1}}));
    KDownloads stored = Stored();
    const KDownload* d = Find(stored, "Hash and space");
    ASSERT_TRUE(d);
    EXPECT_EQ(platform::Files::ReadAllText(d->local_filepath), "bytes of extra/a b#c?.png");
}

TEST_F(KDownloaderTest, AServerThatDiesHalfWayEndsTheRunWithItsFailures) {
    std::vector<std::string> records;
    for (int i = 0; i < 6; ++i) records.push_back(Record("F" + std::to_string(i), "extra/f" + std::to_string(i) + ".png"));
    SetManifest(records);
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    // Holds the first three requests at the gate, so that the server can be stopped while they are
    // surely under way.
    open = false;
    std::optional<KDownloader::RunResult> result;
    dl->DownloadAllAssets(nullptr, [&](const auto& r) { result = r; });
    ASSERT_TRUE(StepUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return running >= 3;
    }));
    server.Stop();  // the three under way are cut, the rest find nobody
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    // Files still queued when the server goes must also be counted as ended; if they were not, the
    // run would not come to its callback.
    EXPECT_EQ(result->ended, 6);
    EXPECT_EQ(result->failed.size(), 6u);
    EXPECT_FLOAT_EQ(result->percent(), 100.0f);
    for (const auto& d : Stored().data) EXPECT_FALSE(d.downloaded);
    EXPECT_EQ(dl->activeDownloads(), 0);
}

// Progress must come from the bytes received, not just from the number of finished files.
TEST_F(KDownloaderTest, ARunsProgressMovesWhileAFileArrives) {
    SetManifest({Record("One", "extra/one.png"), Record("Big", "extra/big.png")});
    halfway.insert("extra/big.png");
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    std::optional<KDownloader::RunResult> result;
    dl->DownloadAllAssets([this](const std::string&, float p) { percents.push_back(p); },
                          [&](const KDownloader::RunResult& r) { result = r; });
    // One file ended and half of the other: between a half and the whole.
    ASSERT_TRUE(StepUntil([&] {
        // If both files weigh the same, one whole and one half make (100 + 50) / 2 = 75. The
        // bounds leave out 50 and 100, the values that a count of whole files would give.
        return std::any_of(percents.begin(), percents.end(), [](float p) { return p > 50.5f && p < 99.5f; });
    })) << "the run only moved when a file ended";
    // The second half is still held back, so the run cannot have ended yet.
    EXPECT_FALSE(result.has_value());
    holdHalf = false;
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << "progress never goes back";
    EXPECT_FLOAT_EQ(percents.back(), 100.0f);
    EXPECT_TRUE(result->failed.empty());
}

TEST_F(KDownloaderTest, NoNetworkLeavesTheListAsItWas) {
    SetManifest({Record("One", "extra/one.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    // The check of the network comes first: when it fails the status is TEST_FAIL, which tells it
    // apart from a manifest that could not be had.
    dl->testEndpoint = ClosedUrl("/api/network-check");
    EXPECT_EQ(FetchManifest(), DownloadStatus::TEST_FAIL);
    dl->testEndpoint = server.Url("/api/network-check");
    dl->projectId = 99;  // 404
    // For this project the general /api/ route answers with plain text that is no JSON, and the
    // stored list has to outlast that as well.
    EXPECT_EQ(FetchManifest(), DownloadStatus::REMOTE_FAIL);
    // The one record is still stored after both kinds of failure.
    EXPECT_EQ(Stored().data.size(), 1u);
}

}  // namespace

namespace {

// The download screen's prompts, wired as a scene would, without looks.
struct Screen {
    app::KDownloadUI* ui = nullptr;
    Kest::KUI_PromptBase* confirm = nullptr;
    Kest::KUI_ProgressPrompBase* progress = nullptr;
    platform::RichTextLabel* status = nullptr;
};

// Works for both prompt types, as it sets just the members they have in common: toggle, title,
// main button and its label. What belongs to one type alone is left to the caller.
template <class P> P* MakePrompt(const char* name) {
    auto* g = platform::GameObject::Create(name);
    auto* p = g->AddComponent<P>();
    p->tMainShow = g->AddComponent<KToggle>();
    p->title = platform::GameObject::Create("Title", g)->AddComponent<platform::RichTextLabel>();
    auto* button = platform::GameObject::Create("Main", g);
    p->mainButton = button->AddComponent<Kest::KUI_TButton>();
    p->mainButtonText = platform::GameObject::Create("Label", button)->AddComponent<platform::RichTextLabel>();
    return p;
}

Screen MakeScreen(KDownloader* dl) {
    Screen s;
    // Stays open until the function returns, so the components below are created and wired within
    // the same scope.
    platform::Runtime::ConstructionScope scope;
    s.confirm = MakePrompt<Kest::KUI_PromptBase>("Confirm");
    s.progress = MakePrompt<Kest::KUI_ProgressPrompBase>("Progress");
    s.progress->tProgressBar = platform::GameObject::Create("Bar")->AddComponent<KToggle>();
    s.status = platform::GameObject::Create("Status")->AddComponent<platform::RichTextLabel>();
    auto* g = platform::GameObject::Create("DownloadUI");
    s.ui = g->AddComponent<app::KDownloadUI>();
    // The tests call Open or ConfirmDownload themselves, at the moment they choose.
    s.ui->beginOnStart = false;
    s.ui->downloadController = dl;
    s.ui->confirmPrompt = s.confirm;
    s.ui->progressPrompt = s.progress;
    s.ui->statusText = s.status;
    s.ui->viewerPrompt = MakePrompt<Kest::KUI_PromptBase>("Viewer");
    s.ui->viewerPicture = platform::GameObject::Create("Picture")->AddComponent<platform::Image>();
    s.ui->viewerSound = g->AddComponent<platform::AudioSource>();
    auto* control = platform::GameObject::Create("Sound")->AddComponent<platform::RectTransform>();
    // The two children are looked up by these names, so the names must stay as they are.
    platform::GameObject::Create("Pause", control->gameObject());
    platform::GameObject::Create("Play", control->gameObject());
    s.ui->viewerSoundControl = control;
    return s;
}

// Gives an empty string if the file cannot be read, so a caller should check for that before using
// the bytes as content.
std::string FileBytes(const std::string& path) {
    return platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/" + path).value_or("");
}

}  // namespace

TEST_F(KDownloaderTest, TheScreenAsksOnceRunsOnceAndShowsFailuresAsPlainText) {
    // The name carries markup on purpose, to show that it is handled as text from the list to the
    // prompt.
    SetManifest({Record("<b>One</b>", "extra/one.png"), Record("Two", "extra/two.png")});
    missing.insert("extra/two.png");
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    Screen s = MakeScreen(dl);
    rt.Step();

    // Asked twice before pressing: one press, one run.
    s.ui->ConfirmDownload({"<b>One</b>", "Two"});
    s.ui->ConfirmDownload({"<b>One</b>", "Two"});
    // The second question must replace the first one's listener. With two of them, one press would
    // start two runs.
    EXPECT_EQ(s.confirm->mainButton->onClick.GetRuntimeListenerCount(), 1);
    EXPECT_TRUE(s.confirm->isOpen());
    EXPECT_EQ(s.confirm->title->text(), "Download 2 files?");
    s.confirm->mainButton->onClick.Invoke();
    EXPECT_FALSE(s.confirm->isOpen());
    // The listener goes with the press, which is what makes the extra press below harmless.
    EXPECT_EQ(s.confirm->mainButton->onClick.GetRuntimeListenerCount(), 0);
    s.confirm->mainButton->onClick.Invoke();  // a second press of the closed prompt does nothing
    EXPECT_TRUE(s.ui->busy());
    EXPECT_FALSE(s.progress->mainButton->gameObject()->activeSelf()) << "no Done while the run goes on";
    ASSERT_TRUE(StepUntil([&] { return !s.ui->busy(); }));
    // One request for each file, which shows that two questions and two presses led to a single
    // run.
    EXPECT_EQ(requested, (std::map<std::string, int>{{"extra/one.png", 1}, {"extra/two.png", 1}}));

    const std::string title = s.progress->title->text();
    EXPECT_NE(title.find("Downloaded 1 of 2 files"), std::string::npos) << title;
    // Names are compared in their escaped form, since the label would otherwise read markup in
    // them.
    EXPECT_NE(title.find("Could not download: " + platform::TextLayout::EscapeRichText("Two")), std::string::npos) << title;
    EXPECT_TRUE(s.progress->mainButton->gameObject()->activeSelf());
    EXPECT_FALSE(s.status->text().empty());

    // A failed name that looks like markup is shown as it stands.
    missing.insert("extra/one.png");
    // The first file arrived in the earlier run; its copy has to go, or there would be nothing to
    // fetch and so nothing to fail.
    dl->DestroyDownloadedAssets();
    s.ui->ConfirmDownload({"<b>One</b>"});
    s.confirm->mainButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] { return !s.ui->busy(); }));
    EXPECT_NE(s.progress->title->text().find(platform::TextLayout::EscapeRichText("<b>One</b>")), std::string::npos)
        << s.progress->title->text();
}

namespace {

TEST(KDownloadUINames, TitlesAndDetailsReadAsVisitorsWouldReadThem) {
    struct Case {
        std::string filename, filetype;
        int64_t size;
        bool downloaded;
        std::string title, detail;
    };
    // Titles lose the last extension and turn underscores into spaces: a.b.tar becomes a.b, while
    // .hidden stays whole, as nothing would be left of it. Sizes count in thousands: 221400 is 221
    // kB, 2500000 is 2.5 MB, and below 1000 the bytes are written out. A size of 0 stands for one
    // not listed and is left off.
    const Case cases[] = {
        {"AV10_00_Narration.ogg", "audio/ogg", 221400, false, "AV10 00 Narration", "Sound \u00b7 221 kB"},
        {"Heron detail.png", "image/png", 2500000, true, "Heron detail", "Picture \u00b7 2.5 MB \u00b7 downloaded"},
        {"intro.mp4", "video/mp4", 999, false, "intro", "Video \u00b7 999 bytes"},
        {".hidden", "application/pdf", 0, false, ".hidden", "File"},  // no size listed: none shown
        {"a.b.tar", "application/octet-stream", 1, false, "a.b", "File \u00b7 1 byte"},
    };
    for (const Case& c : cases) {
        KDownload d;
        d.filename = c.filename;
        d.filetype = c.filetype;
        d.size = c.size;
        d.downloaded = c.downloaded;
        EXPECT_EQ(app::KDownloadUI::TitleOf(c.filename), c.title) << c.filename;
        EXPECT_EQ(app::KDownloadUI::DetailOf(d), c.detail) << c.filename;
    }
}

TEST_F(KDownloaderTest, ACopyMarkedDownloadedButGoneIsLeftOutAndWarnedOf) {
    SetManifest({Record("One", "extra/one.png"), Record("Two", "extra/two.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    ASSERT_TRUE(DownloadAll().failed.empty());
    // Points into the live list, so it is good only as long as the list is not rebuilt.
    const KDownload* two = Find(AppData::Data().downloads, "Two");
    ASSERT_TRUE(two && two->downloaded);
    ASSERT_TRUE(platform::Files::Delete(two->local_filepath));
    const auto held = dl->GetDownloadedAssets();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].filename, "One");
    // Compared letter for letter with the log, so the text here must be spelt as the downloader
    // writes it.
    EXPECT_TRUE(log.Contains(platform::LogType::Warning,
                             "DN: Found a file that is flaged as downloaded but dosn't exist on disk."));
}

TEST_F(KDownloaderTest, TheListedSizeIsKeptWithTheRecord) {
    SetManifest({Record("One", "extra/one.png", "t1", R"("size":123456,)"), Record("Two", "extra/two.png")});
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    ASSERT_NE(Find(Stored(), "One"), nullptr);
    // The temporary list lives to the end of this statement, which is long enough for the pointer
    // into it.
    EXPECT_EQ(Find(Stored(), "One")->size, 123456);
    EXPECT_EQ(Find(Stored(), "Two")->size, 0) << "no size listed";
}

// Like Record, but with a free choice of type, which decides how the viewer treats a file. The
// path follows from the name: Heron.png is listed as extra/Heron.png.
std::string Listed(const std::string& name, const std::string& type) {
    return R"({"filename":")" + name + R"(","filepath":"extra/)" + name + R"(","filetype":")" + type +
           R"(","project_id":2,"updated_at":"t"})";
}

TEST_F(KDownloaderTest, ADownloadedPictureOrSoundOpensAndOtherFilesSayWhyNot) {
    SetManifest({Listed("Heron.png", "image/png"), Listed("Welcome.ogg", "audio/ogg"),
                 Listed("Broken.png", "image/png"), Listed("Notes.pdf", "application/pdf")});
    // Real files from the content folder, because the viewer decodes them; made-up bytes would
    // fail to open.
    bodies["extra/Heron.png"] = FileBytes("TapestryImages/Panel_05.png");
    bodies["extra/Welcome.ogg"] = FileBytes("Audio/AV10_00_Narration.ogg");
    // Listed as a picture, so it passes the check of the type and fails when it is decoded.
    bodies["extra/Broken.png"] = "not a picture";
    bodies["extra/Notes.pdf"] = "%PDF-1.4";
    // Catches a content file that could not be read, which would otherwise look like a fault in
    // the viewer.
    ASSERT_FALSE(bodies["extra/Heron.png"].empty());
    ASSERT_FALSE(bodies["extra/Welcome.ogg"].empty());
    ASSERT_EQ(FetchManifest(), DownloadStatus::REMOTE_SUCCESS);
    Screen s = MakeScreen(dl);
    rt.Step();

    EXPECT_FALSE(s.ui->OpenFile("Heron.png")) << "not downloaded yet";
    EXPECT_EQ(s.ui->status(), "That file is not downloaded yet.");
    // The broken picture downloads without failure too: its bytes are first judged when it is
    // opened.
    EXPECT_EQ(DownloadAll().failed.size(), 0u);

    ASSERT_TRUE(s.ui->OpenFile("Heron.png"));
    EXPECT_TRUE(s.ui->viewerPrompt->isOpen());
    EXPECT_EQ(s.ui->viewerPrompt->title->text(), platform::TextLayout::EscapeRichText("Heron"));
    ASSERT_NE(s.ui->viewerPicture->sprite(), nullptr);
    // The same picture loaded directly gives the expected size, so the test need not know the
    // numbers.
    auto shown = platform::Texture2D::LoadFromFile(std::string(QM_SOURCE_DIR) + "/content/TapestryImages/Panel_05.png");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(s.ui->viewerPicture->sprite()->texture()->width(), shown->width());
    EXPECT_EQ(s.ui->viewerPicture->sprite()->texture()->height(), shown->height());
    EXPECT_TRUE(s.ui->viewerPicture->gameObject()->activeSelf());
    // The picture and the sound control share one prompt, so opening one kind must hide what
    // belongs to the other.
    EXPECT_FALSE(s.ui->viewerSoundControl->gameObject()->activeSelf());
    s.ui->viewerPrompt->mainButton->onClick.Invoke();
    EXPECT_FALSE(s.ui->viewerPrompt->isOpen());

    ASSERT_TRUE(s.ui->OpenFile("Welcome.ogg"));
    EXPECT_TRUE(s.ui->viewerSound->isPlaying());
    EXPECT_FALSE(s.ui->viewerPicture->gameObject()->activeSelf());
    platform::Transform* pause = s.ui->viewerSoundControl->Find("Pause");
    platform::Transform* play = s.ui->viewerSoundControl->Find("Play");
    ASSERT_TRUE(pause && play);
    // The button shown is the one for the next action: Pause while the sound plays, Play while it
    // is stopped.
    EXPECT_TRUE(pause->gameObject()->activeSelf());
    EXPECT_FALSE(play->gameObject()->activeSelf());
    s.ui->ToggleSound();
    EXPECT_FALSE(s.ui->viewerSound->isPlaying());
    EXPECT_TRUE(play->gameObject()->activeSelf());
    s.ui->ToggleSound();
    EXPECT_TRUE(s.ui->viewerSound->isPlaying());
    // Closing stops the sound.
    s.ui->viewerPrompt->mainButton->onClick.Invoke();
    EXPECT_FALSE(s.ui->viewerSound->isPlaying());

    EXPECT_FALSE(s.ui->OpenFile("Broken.png"));
    EXPECT_EQ(s.ui->status(), "This picture could not be opened. Try downloading it again.");
    // This file did download, so the refusal here comes from its type and not from a missing copy.
    EXPECT_FALSE(s.ui->OpenFile("Notes.pdf"));
    EXPECT_EQ(s.ui->status(), "This guide cannot open that kind of file.");
    // A file that cannot be shown must leave the prompt closed; the reason goes to the status
    // line.
    EXPECT_FALSE(s.ui->viewerPrompt->isOpen());
}

TEST_F(KDownloaderTest, WithNoServerPressingDownloadKeepsTheReason) {
    dl->testEndpoint = ClosedUrl("/api/network-check");
    Screen s = MakeScreen(dl);
    rt.Step();
    s.ui->Open();
    ASSERT_TRUE(StepUntil([&] { return s.ui->status().find("No connection") != std::string::npos; })) << s.ui->status();
    // An empty choice is passed on purpose. With no list there was nothing to tick, so the message
    // about the connection must stay and not give way to the hint about ticking.
    s.ui->ConfirmDownload({});
    EXPECT_EQ(s.ui->status(), "No connection to the exhibition's server. Check the Wi-Fi and try again.");
    EXPECT_FALSE(s.confirm->isOpen());

    // Once the list came, an empty press asks for a tick.
    dl->testEndpoint = server.Url("/api/network-check");
    SetManifest({Record("One", "extra/one.png")});
    // Opening again fetches the list anew, so a visitor can recover from a lost connection without
    // a restart.
    s.ui->Open();
    ASSERT_TRUE(StepUntil([&] { return s.ui->status().find("Tick what") != std::string::npos; })) << s.ui->status();
    s.ui->ConfirmDownload({});
    EXPECT_EQ(s.ui->status(), "Tick the files you would like first.");
}

}  // namespace
