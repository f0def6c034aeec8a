// The station left running for a day of visitors: the soak.
//
// In CI it runs one simulated hour; the full day by hand:
//     QM_SOAK_HOURS=24 build/bin/soak_tests
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "app/feedback/FeedbackController.h"
#include "app/feedback/FeedbackOutbox.h"
#include "app/feedback/UploadFeedback.h"
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/Templates.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "feedback/LoopbackServer.h"
#include "feedback/SurveyScript.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/net/Http.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/UISystem.h"

namespace {

using platform::GameObject;
using platform::InputEvent;
using platform::Vector2;

// The clock moves on by this much per step, so a simulated hour takes about 108,000 frames. Drag
// divides by it to turn seconds into a number of move events.
constexpr double kFrame = 1.0 / 30.0;

// Bytes the program holds on the heap: unlike resident memory, not raised by
// freed blocks the allocator keeps.
long HeapInUseKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// The second field of statm is the resident size in pages; multiplying by the page size in KiB
// gives the result. With 4096-byte pages, 25,000 pages come to 100,000 KiB. If the file cannot be
// read, the result is 0.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// atof gives 0 for text that is not a number, so an unset variable, "abc", "0" and "-2" all fall
// back to one hour. Fractions work: "0.5" runs half an hour.
double SoakHours() {
    const char* v = std::getenv("QM_SOAK_HOURS");
    double h = v ? std::atof(v) : 1.0;
    return h > 0 ? h : 1.0;
}

// The station's two scenes on the fixed clock, without drawing, with a visitor
// who taps, scrolls, answers and walks away, against the server on loopback.
class StationSoak {
public:
    StationSoak(const std::string& contentDir, const std::string& dataDir) {
        rt.UseFixedClock(kFrame);
        platform::Application::SetContentPath(contentDir);
        platform::Application::SetPersistentDataPath(dataDir);
        app::Data_Controller::ResetForTests();
        platform::Screen::SetResolution(1080, 1920);
        input = rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        app::RegisterTemplates();
        // The order here fixes the scene indices the test waits for: 0 is the splash page, 1 the
        // survey. The paths, subsystems and templates are set up before scene 0 is loaded below.
        rt.SetBuildList({{"StationSplash", app::BuildStationSplashScene}, {"Survey", app::BuildStationSurveyScene}});
        rt.LoadSceneNow(0);
    }
    // The quitting flag, the data controller and the resource cache outlive this object, so they
    // are reset once the runtime is down; otherwise a later test in the same process would inherit
    // them.
    ~StationSoak() {
        rt.Shutdown();
        app::SceneChanger::applicationIsQuitting = false;
        app::Data_Controller::ResetForTests();
        platform::Resources::ClearCache();
    }

    double Now() const { return rt.time(); }
    int Scene() { return platform::SceneManager::GetActiveScene().buildIndex(); }
    void Wait(double seconds) {
        // The small tolerance keeps rounding in the summed clock from costing an extra frame: 0.2
        // s should be 6 frames, not 7.
        const double until = rt.time() + seconds;
        while (rt.time() + 1e-9 < until) Frame();
    }
    // All the stepping of the soak goes through here, so the frame total is complete and a
    // transfer under way gets its real time whichever helper is waiting.
    void Frame() {
        rt.Step();
        ++frames;
        // The fixed clock runs far ahead of real time; a request under way gets a
        // real moment each frame, so the server answers within frames, as on a
        // real clock it would within a fraction of a second.
        if (platform::Http::activeTransfers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool WaitForScene(int index, double seconds = 5) {
        // A scene that is already active returns at once without a step. The limit is simulated
        // time, and the check after the loop lets an arrival on the last frame count.
        const double until = rt.time() + seconds;
        while (Scene() != index && rt.time() < until) Frame();
        return Scene() == index;
    }
    // Splits at the first slash: "StationSplashCanvas/Start" looks for a root named
    // StationSplashCanvas, then for Start below it. The first root with that name decides the
    // result, even when the rest of the path is not found under it.
    static GameObject* Find(const std::string& path) {
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (platform::Scene* s : platform::Runtime::Get().loadedScenes())
            for (GameObject* g : s->GetRootGameObjects())
                if (g->name() == root) return slash == std::string::npos ? g : g->Find(path.substr(slash + 1));
        return nullptr;
    }
    // Only queues the event; the caller has to step frames afterwards for it to take effect.
    void Finger(InputEvent::Kind kind, Vector2 at) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        input->Push(e);
    }
    bool Tap(const std::string& path) {
        GameObject* g = Find(path);
        std::string why;
        // A missing object and one without a usable screen centre both end up empty here; the
        // failure message tells them apart. The failure is not fatal, so the caller decides from
        // the returned false whether to go on.
        auto at = g ? platform::ScriptPlayer::ScreenCentreOf(g, &why) : std::nullopt;
        if (!at) {
            ADD_FAILURE() << path << ": " << (g ? why : "no such object") << " at " << Now() << " s";
            return false;
        }
        // Both events are queued before the next step, with no frame between them. The wait then
        // gives the page six frames to react.
        Finger(InputEvent::Kind::FingerDown, *at);
        Finger(InputEvent::Kind::FingerUp, *at);
        Wait(0.2);
        return true;
    }
    // Reference pixels from the bottom-left corner, as the scripted visits give them.
    void Drag(Vector2 from, Vector2 to, double seconds) {
        // The press gets a frame of its own before the first move, so the drag starts from a
        // finger already down.
        Finger(InputEvent::Kind::FingerDown, from);
        Frame();
        // 0.6 s gives 18 moves and 0.4 s gives 12. Going from y 400 to 1300 in 18 moves is 50
        // pixels a frame, and the last move lands exactly on the end point.
        const int steps = static_cast<int>(seconds / kFrame);
        for (int i = 1; i <= steps; ++i) {
            Finger(InputEvent::Kind::FingerMove, from + (to - from) * (float(i) / float(steps)));
            Frame();
        }
        Finger(InputEvent::Kind::FingerUp, to);
        // Tap works out an object's screen position when it is called, so time passes here first
        // for scrolling to settle.
        Wait(1.5);
    }
    // The sample tour's visitor: every question answered, scrolling between them.
    bool AnswerEverything() {
        // A failed tap skips the remaining answers through the && chain, but the drags still run.
        // The result is true only if all nine taps found their button.
        const std::string q = "FeedbackCanvas/Scroll/Viewport/Questions/Question ";
        bool ok = Tap(q + "0/Answers/Excellent") && Tap(q + "1/Answers/Good") && Tap(q + "2/Answers/Very good");
        Drag({540, 400}, {540, 1300}, 0.6);
        ok = ok && Tap(q + "3/Answers/Fair") && Tap(q + "4/Answers/Above my expectations") &&
             Tap(q + "5/Answers/Met my expectations");
        Drag({540, 400}, {540, 1700}, 0.6);
        Drag({540, 400}, {540, 1700}, 0.6);
        return ok && Tap(q + "6/Answers/Yes") && Tap(q + "7/Answers/No") && Tap(q + "8/Answers/Yes");
    }
    int LiveComponents() { return static_cast<int>(platform::FindObjectsOfType<platform::Component>(true).size()); }
    // The test's own log listener is part of this sum. It stays registered for the whole run, so
    // it adds the same amount each time and does not show up as drift.
    int SceneListeners() {
        return platform::SceneManager::sceneLoaded().GetRuntimeListenerCount() +
               platform::SceneManager::sceneLoaded().GetPersistentEventCount() +
               platform::SceneManager::sceneUnloaded().GetRuntimeListenerCount() +
               platform::SceneManager::sceneUnloaded().GetPersistentEventCount() +
               platform::Debug::logMessageReceived().GetRuntimeListenerCount();
    }

    platform::Runtime rt;
    // Owned by the runtime once added, so it must not be used after Shutdown.
    platform::InputSystem* input = nullptr;
    long frames = 0;
};

// Each pass of the loop is one visitor: wait for the splash page, measure there, open the survey,
// play one kind of visit, and return. Measuring at the same point of each pass is what makes the
// numbers comparable.
TEST(StationSoakTest, ADayOfVisitorsLeavesMemoryObjectsAndListenersFlatAndEverySubmissionStoredOnce) {
    const double hours = SoakHours();
    platform::Debug::SetPrintEnabled(false);
    int errors = 0;
    std::string firstError;
    // The old value of the counter is compared, so only the first error's text is kept to explain
    // a failure at the end.
    const auto listener = platform::Debug::logMessageReceived().AddListener([&](const platform::LogMessage& m) {
        if (m.type != platform::LogType::Error) return;
        if (errors++ == 0) firstError = m.message;
    });

    // Declared outside the station's block: the server's folder is still needed for the final row
    // count, after the station is gone.
    testing_support::TempDir content, data, serverData;
    namespace fs = std::filesystem;
    // Everything but the settings is linked from the source tree. The settings are left out
    // because the test writes its own, and writing through a link could change the source file.
    for (const auto& entry : fs::directory_iterator(fs::path(QM_SOURCE_DIR) / "content"))
        if (entry.path().filename() != "settings.json")
            fs::create_symlink(entry.path(), fs::path(content.path) / entry.path().filename());
    feedback_test::LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    // The server must be running by now, since its address goes into the settings. The idle time
    // of 60 belongs with the 61 second wait of the visitor who walks away; change them together.
    ASSERT_TRUE(platform::Files::WriteAllText(content.File("settings.json"),
                                              R"({"feedbackURL": ")" + server.FeedbackURL() +
                                                  R"(", "stationIdleTime": 60, "feedbackResendInterval": 60})"));

    const auto wallStart = std::chrono::steady_clock::now();
    int submitted = 0, walkedAway = 0, incomplete = 0, sceneLoads = 0, visitors = 0;
    long firstHourKiB = 0, firstHourHeapKiB = 0;
    size_t maxBacklog = 0;
    // -1 means no baseline has been taken yet.
    int firstComponents = -1, firstListeners = -1, maxComponentDrift = 0, maxListenerDrift = 0;
    {
        StationSoak soak(content.path, data.path);
        const double end = hours * 3600;
        // The time is checked only between visits, so the last visit may run past the end.
        while (soak.Now() < end && !::testing::Test::HasFatalFailure()) {
            // On the splash page: what is alive here should be the same every time.
            ASSERT_TRUE(soak.WaitForScene(0)) << "at " << soak.Now() << " s";
            // Waits 1 to 4 s in turn. Together with the five-way switch below, the mix of pause
            // and visit repeats after 20 visitors.
            soak.Wait(1.0 + visitors % 4);
            // From the second visit on: the first start has no scene changer yet.
            if (visitors > 0) {
                const int components = soak.LiveComponents(), listeners = soak.SceneListeners();
                if (firstComponents < 0) {
                    firstComponents = components;
                    firstListeners = listeners;
                }
                // The largest difference in either direction is kept, so a count that strays once
                // and comes back still fails.
                maxComponentDrift = std::max(maxComponentDrift, std::abs(components - firstComponents));
                maxListenerDrift = std::max(maxListenerDrift, std::abs(listeners - firstListeners));
            }
            // The memory baseline is taken after a warm-up: 900 s into a one-hour run, 3600 s into
            // a run of four hours or more. Zero marks it as not taken yet.
            if (firstHourKiB == 0 && soak.Now() >= std::min(3600.0, end / 4)) {
                firstHourKiB = ResidentKiB();
                firstHourHeapKiB = HeapInUseKiB();
            }
            // Sent as they come: nothing piles up in the outbox.
            maxBacklog = std::max(maxBacklog, app::FeedbackOutbox().PendingCount());

            // Counted before the switch, so the first visitor is number 1 and walks away. Of every
            // five visitors, one walks away and four submit, one of them after sending too early.
            ++visitors;
            // Tap has already recorded the failure; without the start button no later visit could
            // work either.
            if (!soak.Tap("StationSplashCanvas/Start")) break;
            ASSERT_TRUE(soak.WaitForScene(1)) << "at " << soak.Now() << " s";
            ++sceneLoads;
            soak.Wait(0.8);
            switch (visitors % 5) {
                case 1:  // answers two questions and walks away: the watchdog takes the station back
                    soak.Tap("FeedbackCanvas/Scroll/Viewport/Questions/Question 0/Answers/Good");
                    soak.Tap("FeedbackCanvas/Scroll/Viewport/Questions/Question 1/Answers/Poor");
                    soak.Wait(61);
                    ++walkedAway;
                    break;
                case 3:  // sends too early, reads the notice, then answers everything
                    soak.Tap("FeedbackCanvas/Scroll/Viewport/Questions/Question 2/Answers/Fair");
                    soak.Drag({540, 400}, {540, 1700}, 0.6);
                    soak.Drag({540, 400}, {540, 1700}, 0.6);
                    soak.Drag({540, 400}, {540, 1700}, 0.6);
                    soak.Tap("FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit");
                    soak.Wait(1);
                    soak.Tap("FeedbackCanvas/NotAnswered/Card/Close");
                    soak.Wait(1);
                    // AnswerEverything taps questions 0 to 2 without scrolling first, so the page
                    // has to be dragged back towards its top.
                    for (int i = 0; i < 3; ++i) soak.Drag({540, 1500}, {540, 400}, 0.4);
                    ++incomplete;
                    [[fallthrough]];
                default:
                    // Submit is tapped only when all the answers were, and only then does the
                    // visit count towards the rows expected on the server.
                    if (soak.AnswerEverything() &&
                        soak.Tap("FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit"))
                        ++submitted;
                    soak.Wait(5);
                    break;
            }
            ++sceneLoads;
        }
        // The last answers reach the server before the station is switched off.
        ASSERT_TRUE(soak.WaitForScene(0));
        soak.Wait(2);
        app::FeedbackOutbox outbox;
        // Allows up to 300 simulated seconds, five resend intervals of 60.
        for (int i = 0; i < 300 && !outbox.Pending().empty(); ++i) soak.Wait(1);
        EXPECT_TRUE(outbox.Pending().empty()) << outbox.Pending().size() << " left in the outbox";
        // Measured with the station still running on its splash page, the same state as the
        // baseline.
        const long endKiB = ResidentKiB(), endHeapKiB = HeapInUseKiB();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("soak: %.1f simulated hours in %.0f s (%ld frames): %d visitors, %d submissions, %d walked away, "
                    "%d sent too early, %d scene loads, at most %zu waiting in the outbox; resident %ld KiB after the first %s, %ld KiB at the end "
                    "(%+.2f %%), heap in use %ld KiB then %ld KiB; live components %d (drift %d), scene and log listeners %d (drift %d)\n",
                    soak.Now() / 3600, wall, soak.frames, visitors, submitted, walkedAway, incomplete, sceneLoads, maxBacklog,
                    firstHourKiB, end >= 4 * 3600 ? "hour" : "quarter", endKiB,
                    100.0 * double(endKiB - firstHourKiB) / double(firstHourKiB), firstHourHeapKiB, endHeapKiB,
                    firstComponents, maxComponentDrift,
                    firstListeners, maxListenerDrift);
        // With a baseline of 100,000 KiB, up to 105,000 passes. Heap use is only printed, not
        // limited.
        EXPECT_LE(endKiB, firstHourKiB * 1.05) << "resident memory grew more than 5 %";
    }
    EXPECT_LE(maxBacklog, 2u) << "submissions pile up in the outbox";
    EXPECT_EQ(maxComponentDrift, 0) << "live components differ between visits to the splash page";
    EXPECT_EQ(maxListenerDrift, 0) << "listeners differ between visits to the splash page";
    // Checked after the station has been torn down, so errors logged during its shutdown count
    // too.
    EXPECT_EQ(errors, 0) << firstError;
    // Without this, a run that submitted nothing would pass the row check below as 0 equal to 0.
    EXPECT_GT(submitted, 0);
    // Every submission stored exactly once.
    EXPECT_EQ(feedback_test::LoopbackServer::Rows(feedback_test::LoopbackServer::ExportFeedback(serverData.path)),
              submitted);
    // The listener refers to local variables of this test, so it must be removed before they go
    // out of scope.
    platform::Debug::logMessageReceived().RemoveListener(listener);
    platform::Debug::SetPrintEnabled(true);
}

}  // namespace
