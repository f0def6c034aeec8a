// Exhibition updates: the guide, in this process on the headless runtime, asks
// the exhibition server (or a hostile one) at start, takes a newer bundle in the
// background, and uses it from its next start on; anything wrong with the
// bundle leaves the built-in exhibition in use.
#include <atomic>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "ExhibitionServer.h"
#include "NetFixture.h"
#include "ZipWriter.h"
#include "app/downloads/ContentUpdate.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/scenes/TrailListItems.h"
#include "app/screens/AV10Canvas.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/screens/TapastryListCard.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Hash.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Physics.h"

namespace net_testing {
namespace {

namespace fs = std::filesystem;
using app::ContentUpdate;
using app::ContentUpdater;
using Outcome = app::ContentUpdater::Outcome;
using nlohmann::json;
using testing_support::Entry;

// The sample in the source tree. The tests read it or link to it and must not write to it.
const std::string kSample = QM_SOURCE_DIR "/content";
// Serves as the key by which the new panel is found again on its card, on its page and in the
// saved progress.
const std::string kNewTitle = "The Herons' Second Spring";

// Reads a whole file as bytes. A file that cannot be opened gives an empty string, on which
// json::parse then throws.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample exhibition as staff would pack it: every file under its path.
std::map<std::string, std::string> SampleFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(kSample))
        if (e.is_regular_file()) files[fs::relative(e.path(), kSample).string()] = Read(e.path());
    return files;
}

// Packs the files in the map's sorted order, so the same files go in in the same order each time.
std::string Zip(const std::map<std::string, std::string>& files) {
    std::vector<Entry> entries;
    for (const auto& [name, bytes] : files) entries.push_back({name, {bytes.begin(), bytes.end()}});
    auto zip = testing_support::Zip(entries);
    return {zip.begin(), zip.end()};
}

// Version 2: one more panel on the panel trail, the last audio-trail panel gone.
std::map<std::string, std::string> VersionTwo() {
    // Works on a copy in memory; the sample on disk stays at version 1's contents.
    auto files = SampleFiles();
    json av10 = json::parse(files.at("Trails/AV10.json"));
    // Starts from a copy of the last panel, so the fields not set below keep values the sample
    // already uses. The sample has 24 panels, which puts the new one at index 24, the same number
    // as its id.
    json panel = av10["tapestryData"]["data"].back();
    panel["id"] = 24;
    panel["trailNumber"] = 25;
    panel["title"] = kNewTitle;
    panel["summary"] = "The herons come back to the new reed beds, and stay.";
    av10["tapestryData"]["data"].push_back(panel);
    files["Trails/AV10.json"] = av10.dump(1);
    json av9 = json::parse(files.at("Trails/AV9.json"));
    av9["tapestryData"]["data"].erase(av9["tapestryData"]["data"].end() - 1);
    files["Trails/AV9.json"] = av9.dump(1);
    return files;
}

// Reads the sample rather than VersionTwo(), where this panel has been removed.
int LastAV9Id() {
    json av9 = json::parse(Read(kSample + "/Trails/AV9.json"));
    return av9["tapestryData"]["data"].back()["id"];
}

// Hashes of every file under `dir`, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // Folders are recorded as well, so a new empty folder counts as a change. A linked file is
    // hashed through its link, so altered contents in the sample would show too. A folder that
    // does not exist gives an empty map.
    std::map<std::string, std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] =
            e.is_regular_file() ? platform::Sha256Hex(Read(e.path())) : std::string(e.is_directory() ? "dir" : "other");
    return out;
}

// One run of the guide as the program starts it, from the data folder of the test.
class GuideRun {
public:
    // Brings up one start of the guide. Static state left by an earlier run is reset first, then
    // come the subsystems, templates and build list, and last the content choice and the main
    // scene. The order matters: the scene reads its exhibition from the content path, so that path
    // must be settled before the scene loads.
    GuideRun(const std::string& builtIn, const std::string& data) {
        rt.UseFixedClock(1.0 / 60.0);
        app::SceneChanger::applicationIsQuitting = false;
        app::TapastryListCanvas::currentlySelectedTrail = 0;
        // Each start begins with the built-in path, even if the run before it ended on an
        // installed exhibition. UseActiveContent() below may then replace it.
        platform::Application::SetContentPath(builtIn);
        platform::Application::SetPersistentDataPath(data);
        app::Data_Controller::ResetForTests();
        platform::Resources::ClearCache();
        platform::Screen::SetResolution(1080, 1920);
        rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::PhysicsSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        app::RegisterTemplates();
        rt.SetBuildList({{"Splash", app::BuildSplashScene}, {"Main", app::BuildMainScene}});
        // What the guide's start does before its first scene.
        versionInUse = ContentUpdate::UseActiveContent();
        updater = ContentUpdater::AddIfEnabled();
        // Index 1 of the build list is Main, so the splash scene is skipped.
        EXPECT_TRUE(rt.LoadSceneNow(1));
        rt.StepFrames(1);
        list = rt.FindObjectOfType<app::TapastryListCanvas>();
    }
    // Ends the run so that the next one in this process behaves like a fresh start. The runtime
    // shuts down first, while the templates and static data its objects may use are still there.
    // Files in the data folder stay; they are what one run hands on to the next.
    ~GuideRun() {
        rt.Shutdown();
        for (const std::string* name : {&app::SceneChanger::TemplateName, &app::kListCardTemplate, &app::kPlectrumTemplate})
            platform::ObjectTemplates::Unregister(*name);
        app::Data_Controller::ResetForTests();
        ContentUpdate::ResetForTests();
        platform::Resources::ClearCache();
    }

    // Frames until the updater has finished (real time passes for the sockets).
    bool UpdateEnds() {
        // The runtime's clock is fixed at 1/60 second a frame and says nothing about real time, so
        // the limit is taken from the steady clock. A timeout gives false, and so does a run that
        // has no updater.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (updater && updater->outcome() == Outcome::Running) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt.Step();
            ++frames;
            // A short pause per frame lets the network threads work while the loop goes on
            // stepping.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return updater != nullptr;
    }

    // Collects the active cards alone, since an inactive child is not shown and must not be
    // counted.
    std::vector<app::TapastryListCard*> Cards() const {
        std::vector<app::TapastryListCard*> out;
        for (auto& child : list->contentPos->gameObject()->children())
            if (child->activeSelf())
                if (auto* c = child->GetComponent<app::TapastryListCard>()) out.push_back(c);
        return out;
    }

    platform::Runtime rt;
    // -1 until the content has been chosen.
    int64_t versionInUse = -1;
    // Both pointers are borrowed and this class never deletes them. They can be null, so the tests
    // assert on them before use.
    ContentUpdater* updater = nullptr;
    app::TapastryListCanvas* list = nullptr;
    int frames = 0;
};

// Gives each test a temporary folder with three parts: the built-in exhibition, the guide's data
// and the server's data. A typical test prepares the server and the built-in content, lets one
// GuideRun finish its update, and starts a second on the same data folder to see what was kept.
class ContentUpdateTest : public ::testing::Test {
protected:
    ContentUpdateTest() {
        // The request engine's own defaults: a whole exhibition takes a while on a busy machine.
        platform::Http::SetSettings(platform::HttpSettings{});
        // Content path and resolution belong to the whole process and GuideRun changes both, so
        // they are remembered here and put back by the destructor.
        previousContent = platform::Application::contentPath();
        previousW = platform::Screen::width();
        previousH = platform::Screen::height();
    }
    ~ContentUpdateTest() override {
        platform::Http::ReloadSettings();
        platform::Application::SetContentPath(previousContent);
        platform::Screen::SetResolution(previousW, previousH);
    }

    // The built-in exhibition: the sample's files by link, with settings that
    // turn updates on and point at `serverBase`.
    void BuiltIn(const std::string& serverBase) {
        // The iterator visits a folder before its contents, so a subfolder exists by the time
        // links are made in it.
        for (const auto& e : fs::recursive_directory_iterator(kSample)) {
            fs::path to = fs::path(builtIn) / fs::relative(e.path(), kSample);
            if (e.is_directory()) fs::create_directories(to);
            else fs::create_symlink(e.path(), to);
        }
        json settings = json::parse(Read(kSample + "/settings.json"));
        settings["contentUpdates"] = true;
        // Paths from the manifest are added to this base: "exhibition/7/exhibition-3.zip" is
        // requested as /api/exhibition/7/exhibition-3.zip.
        settings["contentServerURL"] = serverBase + "/api/";
        settings["networkCheckURL"] = serverBase + "/api/network-check";
        // The link has to go first. Opening it for writing would follow it and overwrite the
        // sample's own settings.
        fs::remove(fs::path(builtIn) / "settings.json");
        std::ofstream(fs::path(builtIn) / "settings.json") << settings.dump(1);
    }
    // Publishes a bundle on the exhibition server, as staff would.
    void Publish(const std::string& bytes, int version) {
        // The 7 is the project id that also appears in the request paths. Version 2 is stored as
        // content/7/exhibition-2.zip.
        fs::create_directories(serverData + "/content/7");
        std::ofstream(serverData + "/content/7/exhibition-" + std::to_string(version) + ".zip", std::ios::binary) << bytes;
    }
    // Nothing half unpacked or refused is left that a start could take.
    static void ExpectNoExhibitionFolders() {
        // With the error_code form a missing root gives an empty loop instead of an exception, so
        // a guide that never made the folder passes. Plain files may remain; each leftover folder
        // is reported as its own failure.
        std::error_code ec;
        for (fs::directory_iterator it(ContentUpdate::Root(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory()) ADD_FAILURE() << "left behind: " << it->path();
    }
    // Reads what is on disk, so progress that has not been saved does not show here.
    json Progress() const { return json::parse(Read(data + "/UserProgress.json")); }

    // A server that says what the test wants: a manifest, and the bundle's bytes.
    void Hostile(LoopbackServer& server, const std::string& bytes, const std::string& sha256) {
        // The handlers copy the bytes and the hash because they run after this function has
        // returned. The size given is the true one, so a case can be wrong in its hash or in the
        // bundle's contents, but not in its length.
        server.routes().Get("/api/exhibition/7/manifest", [bytes, sha256](const httplib::Request&, httplib::Response& res) {
            json m = {{"project_id", 7},     {"version", 3},        {"filepath", "exhibition/7/exhibition-3.zip"},
                      {"size", bytes.size()}, {"sha256", sha256}, {"updated_at", "2026-12-24T12:00:00Z"}};
            res.set_content(m.dump(), "application/json");
        });
        server.routes().Get("/api/exhibition/7/exhibition-3.zip", [bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "application/zip");
        });
        server.Start();
        // Comes after Start() because the settings need the address of the running server.
        BuiltIn(server.Url(""));
    }

    testing_support::LogCapture log;
    // Declared before the three paths, which are built from it when the fixture is constructed.
    testing_support::TempDir dir;
    const std::string builtIn = dir.path + "/builtin";
    const std::string data = dir.path + "/data";
    const std::string serverData = dir.path + "/server";
    std::string previousContent;
    int previousW = 0, previousH = 0;
};

// Two starts share one data folder. The first installs version 2 without using it, the second runs
// on it and carries the visitor's progress over.
TEST_F(ContentUpdateTest, ANewerExhibitionIsTakenInTheBackgroundAndUsedFromTheNextStart) {
    fs::create_directories(serverData);
    Publish(Zip(VersionTwo()), 2);
    testing_support::ExhibitionServer server(serverData);
    ASSERT_TRUE(server.built());
    ASSERT_FALSE(server.base().empty()) << server.Log();
    BuiltIn(server.base());

    {
        // The inner scope ends this run before the second is built, since both use the same static
        // state.
        GuideRun first(builtIn, data);
        ASSERT_NE(first.list, nullptr);
        EXPECT_EQ(first.versionInUse, 0);
        ASSERT_NE(first.updater, nullptr);
        // The visitor's progress so far: a panel opened, a sticker found.
        app::AppData& progress = app::AppData::Data();
        // Changed and saved before the update ends, so there is real progress that the new
        // exhibition could damage.
        progress.av10Unlockables.GetUnlockable(3)->isUnlocked = true;
        progress.av11Unlockables.data.at(1).isUnlocked = true;
        ASSERT_TRUE(app::AppData::SaveData());
        ASSERT_TRUE(first.UpdateEnds());
        EXPECT_EQ(first.updater->outcome(), Outcome::Installed) << first.updater->reason();
        // Over many frames, none of them waiting on the work.
        EXPECT_GT(first.frames, 2);
        // This run keeps what it started with.
        EXPECT_EQ(platform::Application::contentPath(), builtIn);
        // Still the built-in 24 panels, although the version with 25 is already installed.
        EXPECT_EQ(first.list->_AV10Data.tapestryData.data.size(), 24u);
    }
    auto active = ContentUpdate::ReadActive();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->version, 2);
    // The bundle itself is not kept once unpacked.
    EXPECT_FALSE(fs::exists(data + "/cloud_assets/.exhibition/exhibition-2.zip"));
    // Taken between the runs, before the second start has had a chance to add entries for the new
    // exhibition.
    const json before = Progress();

    GuideRun second(builtIn, data);
    ASSERT_NE(second.list, nullptr);
    EXPECT_EQ(second.versionInUse, 2);
    // The folder name comes from the active record, so the test does not depend on how such
    // folders are named.
    EXPECT_EQ(platform::Application::contentPath(), ContentUpdate::Root() + "/" + active->folder);
    // The settings stay the installation's own.
    EXPECT_EQ(platform::Application::settingsPath(), builtIn);
    ASSERT_TRUE(second.UpdateEnds());
    // The server still offers version 2, which is now the one in use.
    EXPECT_EQ(second.updater->outcome(), Outcome::UpToDate) << second.updater->reason();

    // The new panel's card on the panel trail, and its page.
    second.list->FillData(1);
    second.rt.StepFrames(2);
    auto cards = second.Cards();
    // The 24 panels of the sample plus the added one.
    EXPECT_EQ(cards.size(), 25u);
    auto card = std::find_if(cards.begin(), cards.end(),
                             [](app::TapastryListCard* c) { return c->cardTitle->text() == kNewTitle; });
    ASSERT_NE(card, cards.end());
    (*card)->OnPrimaryClick();
    // Thirty frames of 1/60 second are half a second of runtime, in which the page can open.
    second.rt.StepFrames(30);
    // The cast gives null if the page is missing or of another type, which the assertion below
    // catches.
    auto* page = dynamic_cast<app::AV10Canvas*>(second.list->_AV10Canvas.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title->text(), kNewTitle);

    // Old progress intact, the new panel has its entry, the removed panel keeps its own.
    const json after = Progress();
    const json& av10 = after["av10Unlockables"]["data"];
    ASSERT_EQ(av10.size(), 25u);
    // Compares the first 24 entries whole, among them the panel unlocked in the first run.
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(av10[i], before["av10Unlockables"]["data"][i]) << i;
    EXPECT_EQ(av10[24]["id"], 24);
    EXPECT_EQ(av10[24]["unlockableName"], kNewTitle);
    EXPECT_EQ(av10[24]["isUnlocked"], false);
    // Holds the sticker found in the first run.
    EXPECT_EQ(after["av11Unlockables"], before["av11Unlockables"]);
    EXPECT_EQ(after["av9Unlockables"], before["av9Unlockables"]);
    // Version 2 no longer has this panel, yet its entry is still the last one in the saved
    // progress.
    EXPECT_EQ(after["av9Unlockables"]["data"].back()["id"], LastAV9Id());
}

TEST_F(ContentUpdateTest, ABrokenTrailTextIsRefusedAndTheBuiltInContentStays) {
    auto files = VersionTwo();
    // The first 200 characters end in the middle of the JSON. Zip and hash are still right, so the
    // refusal has to come from reading the trail itself.
    files["Trails/AV10.json"] = files["Trails/AV10.json"].substr(0, 200);
    fs::create_directories(serverData);
    Publish(Zip(files), 2);
    testing_support::ExhibitionServer server(serverData);
    ASSERT_FALSE(server.base().empty()) << server.Log();
    BuiltIn(server.base());
    {
        GuideRun first(builtIn, data);
        ASSERT_TRUE(first.UpdateEnds());
        EXPECT_EQ(first.updater->outcome(), Outcome::Refused);
        // The reason has to name the file at fault, not just say that the bundle was refused.
        EXPECT_NE(first.updater->reason().find("Trails/AV10.json: does not parse"), std::string::npos)
            << first.updater->reason();
    }
    EXPECT_FALSE(ContentUpdate::ReadActive());
    ExpectNoExhibitionFolders();

    // The second start finds no active exhibition and uses the built-in one, as if no update had
    // been offered.
    GuideRun second(builtIn, data);
    EXPECT_EQ(second.versionInUse, 0);
    EXPECT_EQ(platform::Application::contentPath(), builtIn);
    ASSERT_NE(second.list, nullptr);
    EXPECT_EQ(second.list->_AV10Data.tapestryData.data.size(), 24u);
    // The same bundle is not fetched again only to be refused again.
    ASSERT_TRUE(second.UpdateEnds());
    EXPECT_EQ(second.updater->outcome(), Outcome::Refused);
    // The refusal outlasts the first run, whose static state was reset when it ended.
    EXPECT_NE(second.updater->reason().find("refused before"), std::string::npos) << second.updater->reason();
    const std::string served = server.Log();
    size_t downloads = 0;
    // Counts the requests for the bundle in the server's log, searching on from one character past
    // each hit. One request over both starts shows that the second asked for the manifest alone.
    for (size_t at = served.find("GET /api/exhibition/7/exhibition-2.zip"); at != std::string::npos;
         at = served.find("GET /api/exhibition/7/exhibition-2.zip", at + 1))
        ++downloads;
    EXPECT_EQ(downloads, 1u) << served;
}

TEST_F(ContentUpdateTest, AnActiveExhibitionThatNoLongerPassesItsChecksFallsBackToTheBuiltInContent) {
    fs::create_directories(serverData);
    Publish(Zip(VersionTwo()), 2);
    testing_support::ExhibitionServer server(serverData);
    ASSERT_FALSE(server.base().empty()) << server.Log();
    BuiltIn(server.base());
    {
        GuideRun first(builtIn, data);
        ASSERT_TRUE(first.UpdateEnds());
        ASSERT_EQ(first.updater->outcome(), Outcome::Installed) << first.updater->reason();
    }
    auto active = ContentUpdate::ReadActive();
    ASSERT_TRUE(active);
    // A picture a trail names is lost from the data folder.
    ASSERT_TRUE(fs::remove(ContentUpdate::Root() + "/" + active->folder + "/TapestryImages/Panel_05.png"));

    GuideRun second(builtIn, data);
    // One missing picture is enough to drop the whole exhibition; it is not used in part.
    EXPECT_EQ(second.versionInUse, 0);
    EXPECT_EQ(platform::Application::contentPath(), builtIn);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "fails its checks")) << "no log line on the fallback";
    // The log also names the picture, so staff can see what is missing.
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Panel_05"));
}

TEST_F(ContentUpdateTest, ABundleThatIsNotWhatTheManifestSaysIsRefused) {
    // A readable zip with an ordinary entry. In the first case the hash is taken over one byte
    // more, so nothing but the hash is wrong.
    const std::string good = Zip({{"Trails/AV9.json", "{}"}});
    struct Case {
        const char* name;
        std::string bytes;
        std::string sha256;
        const char* reason;
    };
    // The hash given for this bundle is correct, as in the two cases after it, so the refusal must
    // come from the zip or its entry names. Unpacked as written, the first entry would land one
    // level above the target folder.
    const std::string escape = Zip({{"../escaped.txt", "out"}, {"Trails/AV9.json", "{}"}});
    const std::string absolute = Zip({{"/tmp/qm-absolute-entry.txt", "out"}});
    const std::vector<Case> cases = {
        {"wrong hash", good, platform::Sha256Hex(good + "x"), "SHA-256"},
        {"parent folder entry", escape, platform::Sha256Hex(escape), "'../escaped.txt' is not a plain file"},
        {"absolute entry", absolute, platform::Sha256Hex(absolute), "is not a plain file"},
        {"not a zip", "not a zip at all", platform::Sha256Hex("not a zip at all"), "not a readable zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases offer version 3. Without a clean folder, a refusal remembered from one case
        // could decide the next.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        LoopbackServer server;
        Hostile(server, c.bytes, c.sha256);
        // Everything outside the data folder's own update folders.
        const auto outside = Snapshot(dir.path);
        {
            // The scope closes the run before the folders are compared, so whatever it writes
            // while shutting down is included.
            GuideRun first(builtIn, data);
            ASSERT_TRUE(first.UpdateEnds());
            EXPECT_EQ(first.updater->outcome(), Outcome::Refused);
            EXPECT_NE(first.updater->reason().find(c.reason), std::string::npos) << first.updater->reason();
        }
        EXPECT_FALSE(ContentUpdate::ReadActive());
        // These are the places where an entry that climbed out or named an absolute path could
        // have landed.
        EXPECT_FALSE(fs::exists(dir.path + "/escaped.txt"));
        EXPECT_FALSE(fs::exists(data + "/escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/qm-absolute-entry.txt"));
        // Entries whose path begins with "data" are dropped, since the guide may write there. What
        // is left must equal the snapshot taken before the run, hashes included, so the built-in
        // exhibition is neither changed nor added to.
        auto now = Snapshot(dir.path);
        for (auto it = now.begin(); it != now.end();) {
            // The guide's own files: its progress, its log of usage, the empty update folders.
            const std::string& p = it->first;
            if (p.rfind("data", 0) == 0) it = now.erase(it);
            else ++it;
        }
        EXPECT_EQ(now, outside);
        ExpectNoExhibitionFolders();

        // After a refused bundle the next start still has to come up on the built-in exhibition.
        GuideRun second(builtIn, data);
        EXPECT_EQ(second.versionInUse, 0);
        EXPECT_EQ(platform::Application::contentPath(), builtIn);
    }
}

// A server that declares a small bundle and sends without end: the download stops
// once it passes the declared size, and the bundle is not asked for again.
TEST_F(ContentUpdateTest, ADownloadThatPassesTheManifestsSizeIsStoppedAndRemembered) {
    const std::string good = Zip({{"Trails/AV9.json", "{}"}});
    LoopbackServer server;
    // Both counters are written by the server's handlers and read by the test, so they are atomic.
    std::atomic<int64_t> sent{0};
    std::atomic<int> asked{0};
    server.routes().Get("/api/exhibition/7/manifest", [&](const httplib::Request&, httplib::Response& res) {
        json m = {{"project_id", 7},  {"version", 3},  {"filepath", "exhibition/7/exhibition-3.zip"},
                  {"size", 1000},     {"sha256", platform::Sha256Hex(good)}, {"updated_at", "2026-12-24T12:00:00Z"}};
        res.set_content(m.dump(), "application/json");
    });
    server.routes().Get("/api/exhibition/7/exhibition-3.zip", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        // No length declared: only counting what arrives can stop it.
        res.set_chunked_content_provider("application/zip", [&](size_t, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'z');
            // A ceiling of 200 MiB, so the test comes to an end even if the client does not stop
            // reading.
            if (sent >= (int64_t(200) << 20)) {
                sink.done();
                return true;
            }
            // The write fails once the client has closed the connection; returning false then ends
            // the transfer.
            if (!sink.write(chunk.data(), chunk.size())) return false;
            sent += int64_t(chunk.size());
            return true;
        });
    });
    server.Start();
    BuiltIn(server.Url(""));
    {
        GuideRun first(builtIn, data);
        ASSERT_TRUE(first.UpdateEnds());
        EXPECT_EQ(first.updater->outcome(), Outcome::Refused);
        // The manifest gave 1000 bytes, less than a single chunk of 65,536, so the limit is
        // already passed within the first chunk.
        EXPECT_NE(first.updater->reason().find("passed the manifest's 1000 bytes"), std::string::npos)
            << first.updater->reason();
    }
    // `sent` counts what the server has written, including bytes in socket buffers that the client
    // did not read. The limit is therefore a loose 32 MiB, 512 chunks, and not the 1000 bytes
    // themselves.
    EXPECT_LT(sent.load(), int64_t(32) << 20) << "stopped near the declared size, not read to the end";
    ExpectNoExhibitionFolders();
    {
        GuideRun second(builtIn, data);
        ASSERT_TRUE(second.UpdateEnds());
        EXPECT_EQ(second.updater->outcome(), Outcome::Refused);
        EXPECT_NE(second.updater->reason().find("was refused before"), std::string::npos) << second.updater->reason();
    }
    // Counted over both starts: the second reads the manifest again but leaves the bundle alone.
    EXPECT_EQ(asked.load(), 1) << "not downloaded again at the next start";
}

TEST_F(ContentUpdateTest, NoServerLeavesEverythingAsItWas) {
    BuiltIn(ClosedUrl(""));
    GuideRun run(builtIn, data);
    ASSERT_TRUE(run.UpdateEnds());
    // Failed and not Refused: no bundle arrived that could be judged.
    EXPECT_EQ(run.updater->outcome(), Outcome::Failed);
    // Being offline is no fault of the exhibition's: a warning, not an error.
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "Content update: failed"));
    EXPECT_FALSE(log.Contains(platform::LogType::Error, "Content update"));
    // Without an answer from a server not even the update folder is made.
    EXPECT_FALSE(fs::exists(ContentUpdate::Root()));
    ASSERT_NE(run.list, nullptr);
    EXPECT_EQ(run.list->_AV10Data.tapestryData.data.size(), 24u);
}

// Reads manifests straight from text, without server or runtime, so each case checks the rules of
// the manifest alone.
TEST_F(ContentUpdateTest, ManifestsThatCannotBeUsedAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // "" = reads
    };
    const std::string sha(64, 'a');
    auto manifest = [&](int version, const std::string& path, const std::string& hash) {
        // Leaves out "updated_at", which the servers above do send. The good cases read without
        // it, so the field is not required.
        return json{{"project_id", 7}, {"version", version}, {"filepath", path}, {"size", 10}, {"sha256", hash}}.dump();
    };
    const std::vector<Case> cases = {
        {"good", manifest(2, "exhibition/7/exhibition-2.zip", sha), ""},
        {"upper-case hash", manifest(2, "exhibition/7/exhibition-2.zip", std::string(64, 'A')), ""},
        {"no version", manifest(0, "exhibition/7/exhibition-2.zip", sha), "no version"},
        {"short hash", manifest(2, "exhibition/7/exhibition-2.zip", "abc"), "64 hex digits"},
        {"parent path", manifest(2, "../../etc/passwd", sha), "not a plain relative path"},
        {"absolute path", manifest(2, "/etc/passwd", sha), "not a plain relative path"},
        {"another scheme", manifest(2, "http://elsewhere/x.zip", sha), "not a plain relative path"},
        {"not JSON", "<html>", "does not read"},
        {"an array", "[]", "does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // `why` is filled when reading fails. An empty expected reason marks the cases that must
        // read.
        auto m = app::ExhibitionManifest::Read(c.text, &why);
        if (std::string(c.reason).empty()) {
            ASSERT_TRUE(m) << why;
            // The upper-case case is compared with the lower-case hash as well, so reading has to
            // turn 64 times 'A' into 64 times 'a'.
            EXPECT_EQ(m->sha256, sha);
        } else {
            EXPECT_FALSE(m);
            // Looks for part of the text, so the wording around the reason may change without
            // breaking the test.
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

}  // namespace
}  // namespace net_testing
