#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TargetFrames.h"
#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/scene/vision/ImageTargetController.h"
#include "platform/scene/vision/ImageTracker.h"
#include "platform/scene/vision/VisionServer.h"

namespace {

using platform::CameraStatus;
using platform::GameObject;
using platform::ImageTargetController;
using platform::ImageTracker;
using platform::VisionServer;

std::string Content() { return std::string(QM_SOURCE_DIR) + "/content"; }

// A folder of frames, one per frame of the 60 Hz clock: which frames show the sticker.
std::string WriteSequence(const testing_support::TempDir& dir, const std::string& pattern) {
    std::string folder = dir.File("frames");
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < pattern.size(); ++i) {
        targetframes::Shot s;
        s.width = 320;
        s.height = 240;
        s.background = Content() + "/TapestryImages/Panel_03.png";
        // One character stands for one picture: S draws the sticker on the wall, and anything else
        // leaves the wall bare.
        if (pattern[i] == 'S') {
            targetframes::Placement p;
            p.picture = Content() + "/Targets/Sticker_4.png";
            p.size = 0.7f;
            s.targets = {p};
        }
        char name[32];
        // Padding to three digits keeps name order equal to frame order: f002 sorts before f010,
        // whereas f2 would sort after f10.
        std::snprintf(name, sizeof name, "/f%03zu.png", i);
        EXPECT_TRUE(targetframes::WriteImage(targetframes::Render(s).frame, folder + name));
    }
    return folder + "@60";
}

// Shared setup: the content path is set before any target is made, and the listeners of each
// target write into one event list, so the order of events across targets is kept.
class ImageTargetTest : public testing_support::RuntimeTest {
protected:
    ImageTargetTest() { platform::Application::SetContentPath(Content()); }
    // The override is static and outlives the test, so it is put back here to keep one test's
    // folder from reaching the next.
    ~ImageTargetTest() override { VisionServer::SetSourceOverride(""); }

    ImageTargetController* MakeTarget(const std::string& name) {
        auto* g = GameObject::Create(name);
        auto* t = g->AddComponent<ImageTargetController>();
        // The source is filled in after the component is added but before the test steps a frame;
        // the tests read readiness and load errors only after a step.
        t->imageFileSource = {name + ".png", name};
        t->targetFound.AddListener([this, t] { Record(t, "found"); });
        t->targetLost.AddListener([this, t] { Record(t, "lost"); });
        return t;
    }
    void Record(ImageTargetController* t, const std::string& what) {
        // The check sits in the listener itself, so an event raised directly from the worker
        // thread fails at the moment it is delivered.
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        // Produces entries such as "Sticker_4 found @6", with the frame in which the listener ran,
        // so one string comparison covers target, kind and timing.
        events.push_back(t->gameObject()->name() + " " + what + " @" + std::to_string(rt.frameCount()));
    }
    ImageTracker* MakeTracker() { return GameObject::Create("Tracker")->AddComponent<ImageTracker>(); }

    // Taken while the fixture is built, on the same thread that later calls StepFrames.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> events;
};

TEST_F(ImageTargetTest, FoundAndLostFollowTheCameraOnTheMainThread) {
    testing_support::TempDir dir;
    // 3 empty, 6 with the sticker, 6 empty; one frame each.
    VisionServer::SetSourceOverride(WriteSequence(dir, "...SSSSSS......"));
    auto* sticker = MakeTarget("Sticker_4");
    MakeTracker();
    // Fifteen pictures need sixteen frames, since each shows one frame late. Frames 4 and 5 hold
    // the two sightings, and frames 10 to 12 the three misses.
    rt.StepFrames(16);
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Running);
    // Picture k shows in frame k + 1, so the sticker from frame 4 to 9; tracked on
    // its second sighting and lost on the third miss, each told a frame later.
    EXPECT_EQ(events, (std::vector<std::string>{"Sticker_4 found @6", "Sticker_4 lost @13"}));
    EXPECT_FALSE(sticker->isTracked());
    // Ready means that the target has loaded, which losing sight of it does not undo.
    EXPECT_TRUE(sticker->targetReady());
}

TEST_F(ImageTargetTest, NothingIsFoundWhileTheTrackerIsOff) {
    testing_support::TempDir dir;
    VisionServer::SetSourceOverride(WriteSequence(dir, "SSSSSSSSSSSSSSSSSSSS"));
    auto* sticker = MakeTarget("Sticker_4");
    auto* tracker = MakeTracker();
    tracker->SetEnabled(false);
    // With the tracker on, six frames of a visible sticker would be more than enough for a found
    // event, so silence here is down to the switch.
    rt.StepFrames(6);
    EXPECT_TRUE(events.empty());
    tracker->SetEnabled(true);
    rt.StepFrames(4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(sticker->isTracked());
    // Switching off while tracked: the loss comes inside the call, then silence.
    tracker->SetEnabled(false);
    EXPECT_EQ(events.size(), 2u);
    // rfind from position 0 tests for a prefix, which leaves the frame number in the entry
    // unchecked.
    EXPECT_EQ(events.back().rfind("Sticker_4 lost", 0), 0u);
    rt.StepFrames(4);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ImageTargetTest, AResultFromBeforeASwitchIsThrownAway) {
    testing_support::TempDir dir;
    VisionServer::SetSourceOverride(WriteSequence(dir, "SSSSSSSSSSSS"));
    MakeTarget("Sticker_4");
    auto* tracker = MakeTracker();
    rt.StepFrames(2);  // seen once; the second sighting is with the worker
    // Off and on again within the frame: recognition starts over, so the found
    // needs two fresh sightings instead of coming on the next frame.
    tracker->SetEnabled(false);
    tracker->SetEnabled(true);
    // Without the switch, the second sighting would be told in this very frame. Silence shows that
    // the pending result was dropped and that the first sighting no longer counts.
    rt.StepFrames(1);
    EXPECT_TRUE(events.empty());
    rt.StepFrames(3);
    ASSERT_EQ(events.size(), 1u);
}

TEST_F(ImageTargetTest, TestHooksDriveAFakeTargetWithoutACamera) {
    VisionServer::SetSourceOverride("");
    auto* fake = MakeTarget("Sticker_7");
    auto* tracker = MakeTracker();
    auto& vs = VisionServer::Get();
    rt.StepFrames(1);
    EXPECT_EQ(vs.cameraStatus(), CameraStatus::NoDevice);
    vs.SetInView(fake, true);
    EXPECT_FALSE(fake->isTracked());  // delivered at the start of a frame
    rt.StepFrames(1);
    EXPECT_TRUE(fake->isTracked());
    // Repeating the same state must not raise a second found event, so frames 3 and 4 add nothing
    // to the list.
    vs.SetInView(fake, true);
    rt.StepFrames(2);
    vs.SetInView(fake, false);
    rt.StepFrames(1);
    tracker->SetEnabled(false);
    // A state set while the tracker is off is held back, not dropped: frames 6 and 7 stay silent
    // and the found event comes in frame 8, the first one after switching on.
    vs.SetInView(fake, true);
    rt.StepFrames(2);
    tracker->SetEnabled(true);
    rt.StepFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Sticker_7 found @2", "Sticker_7 lost @5", "Sticker_7 found @8"}));
}

// Frames that do not wait (as in a window): a target arrives from the worker
// pool frames after its scene starts, and a second visit finds it built.
TEST_F(ImageTargetTest, TargetsLoadBesideTheFramesAndAreKeptForTheNextVisit) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.File("content/Targets"));
    // A file of its own, so no earlier test has it built already.
    std::filesystem::copy_file(Content() + "/Targets/Sticker_4.png", dir.File("content/Targets/Sticker_4.png"));
    platform::Application::SetContentPath(dir.File("content"));
    VisionServer::SetSourceOverride("");
    VisionServer::SetResultsWait(false);
    auto* first = MakeTarget("Sticker_4");
    MakeTracker();
    rt.StepFrames(1);
    // Reading and building a 1000-pixel picture takes far longer than a frame's start.
    EXPECT_FALSE(first->targetReady());
    for (int i = 0; i < 2000 && !first->targetReady(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rt.StepFrames(1);
    }
    EXPECT_TRUE(first->targetReady());
    GameObject::Destroy(first->gameObject());
    rt.StepFrames(1);
    auto* again = MakeTarget("Sticker_4");
    rt.StepFrames(1);
    EXPECT_TRUE(again->targetReady());
    EXPECT_TRUE(again->loadError().empty());
    VisionServer::SetResultsWait(true);
    platform::Application::SetContentPath(Content());
}

// The kind a scene gives reaches the loader: a sticker set as a code is refused
// with the loader's reason, and the same file without a kind loads.
TEST_F(ImageTargetTest, TheKindASceneGivesReachesTheLoader) {
    auto* asCode = MakeTarget("Sticker_4");
    asCode->kind = platform::TargetKind::Code;
    MakeTracker();
    rt.StepFrames(1);
    EXPECT_FALSE(asCode->targetReady());
    EXPECT_EQ(asCode->loadError(), "target 'Sticker_4.png': no readable code in the picture");
    auto* plain = MakeTarget("Sticker_4");
    rt.StepFrames(1);
    EXPECT_TRUE(plain->targetReady()) << plain->loadError();
}

TEST_F(ImageTargetTest, TargetNamesFromContentArePlainFileNames) {
    // Each of these has a separator or is a step to the parent folder. Even Sub/Sticker_4.png,
    // which would stay inside the content folder, is refused.
    const char* refused[] = {"../settings.json", "Sub/Sticker_4.png", "..", "/etc/passwd", "a\\b.png"};
    for (const char* path : refused) {
        auto* g = GameObject::Create("T");
        auto* t = g->AddComponent<ImageTargetController>();
        t->imageFileSource = {path, "T"};
        MakeTracker();
        rt.StepFrames(1);
        EXPECT_FALSE(t->targetReady()) << path;
        EXPECT_TRUE(log.Contains(platform::LogType::Error, std::string("refused target '") + path + "'")) << path;
    }
}

struct SourceCase {
    const char* what;
    std::string spec;
    CameraStatus status;
    const char* reason;
};

TEST_F(ImageTargetTest, ASourceThatCannotOpenSaysWhyOnce) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.File("empty"));
    const SourceCase cases[] = {
        {"no such device", "/dev/video97", CameraStatus::NoDevice, "No such file or directory"},
        {"a node that is no camera", "/dev/null", CameraStatus::CannotOpen, "not a video capture device"},
        {"no such file", dir.File("none.mp4"), CameraStatus::CannotOpen, "no such file or folder"},
        {"a folder without pictures", dir.File("empty"), CameraStatus::CannotOpen, "no pictures in the folder"},
        {"no source at all", "", CameraStatus::NoDevice, "no camera source set"},
    };
    for (const auto& c : cases) {
        VisionServer::SetSourceOverride(c.spec);
        // Each visit makes a tracker and then destroys it, so the source is tried twice. Status
        // and reason must be the same both times, while the log line may appear only once.
        for (int visit = 0; visit < 2; ++visit) {
            auto* tracker = MakeTracker();
            rt.StepFrames(1);
            EXPECT_EQ(VisionServer::Get().cameraStatus(), c.status) << c.what;
            EXPECT_NE(VisionServer::Get().cameraReason().find(c.reason), std::string::npos)
                << c.what << ": " << VisionServer::Get().cameraReason();
            GameObject::Destroy(tracker->gameObject());  // at the end of this frame
            rt.StepFrames(2);
            EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Off) << c.what;
        }
        int said = 0;
        // The log gathers messages over all cases. Matching the spec together with its closing
        // quote picks out this case's own line, even where one path begins with another.
        for (auto& m : log.messages) said += m.message.find("Camera: cannot open '" + c.spec + "'") != std::string::npos;
        EXPECT_EQ(said, 1) << c.what;
    }
}

TEST_F(ImageTargetTest, AFolderThatVanishesMidRunIsReported) {
    testing_support::TempDir dir;
    std::string spec = WriteSequence(dir, "......");
    VisionServer::SetSourceOverride(spec);
    MakeTracker();
    // Only two of the six pictures are used up before the folder goes, so the stop comes from the
    // removal and not from the end of the sequence.
    rt.StepFrames(2);
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Running);
    std::filesystem::remove_all(dir.File("frames"));
    rt.StepFrames(2);
    EXPECT_EQ(VisionServer::Get().cameraStatus(), CameraStatus::Vanished);
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "went away"));
}

// The camera could not be had, then can (the visitor allowed it, or closed
// what held it): only asking again opens it; a running camera is kept.
TEST_F(ImageTargetTest, AskingAgainOpensACameraThatCouldNotBeHad) {
    testing_support::TempDir dir;
    VisionServer::SetSourceOverride(dir.File("frames") + "@60");
    MakeTracker();
    VisionServer& vs = VisionServer::Get();
    rt.StepFrames(2);
    EXPECT_EQ(vs.cameraStatus(), CameraStatus::CannotOpen);
    WriteSequence(dir, "......");
    rt.StepFrames(3);
    EXPECT_EQ(vs.cameraStatus(), CameraStatus::CannotOpen) << "a refused camera stays refused until asked again";
    vs.AskAgain();
    rt.StepFrames(2);
    EXPECT_EQ(vs.cameraStatus(), CameraStatus::Running);
    uint64_t shown = vs.frameVersion();
    vs.AskAgain();  // running: nothing to ask
    rt.StepFrames(1);
    EXPECT_EQ(vs.cameraStatus(), CameraStatus::Running);
    EXPECT_GT(vs.frameVersion(), shown);
}

}  // namespace

