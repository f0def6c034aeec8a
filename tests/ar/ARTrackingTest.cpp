/*
 * Drives image trackers through found, lost and delayed loss, and checks what the controller, the
 * tracker modules and the two scene canvases do in answer. A test puts a target in or out of view
 * on the VisionServer, steps simulated time, then reads component state, the journal or the log.
 * The fixtures build on one another: ARTest holds the controller, overlay and recognition, and the
 * audio, video, sticker and code scene fixtures add their own parts. Progress lives in AppData,
 * which is kept in a temporary directory and dropped from memory between tests through
 * Data_Controller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClip.h"
#include "TestSupport.h"
#include "app/ar/ARStickerCanvas.h"
#include "app/ar/ARTracking.h"
#include "app/ar/QRSceneCanvas.h"
#include "app/ar/TrackerModules.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/Animator.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/video/VideoPlayer.h"
#include "toolkit/animation/TM_Transform.h"
#include "platform/scene/vision/VisionServer.h"

using namespace platform;
using namespace app;

namespace {

// Silence of that many seconds at 8 kHz.
std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds) {
    // One channel, so the sample count is the seconds times 8000: 4 seconds make 32000 samples and
    // 0.1 makes 800.
    std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.0f);
    return AudioClip::Create(name, 8000, 1, samples);
}

// A module that notes what its tracker tells it.
class RecordingModule : public TrackerModule {
public:
    void OnTargetFound() override { journal->push_back("found"); }
    void OnTargetLost() override { journal->push_back("lost"); }
    void OnDelayedLost() override { journal->push_back("delayed"); }
    // Not owned. It has to point at a list before the first event arrives, since the callbacks
    // write through it unchecked.
    std::vector<std::string>* journal = nullptr;
};

class ARTest : public testing_support::RuntimeTest {
protected:
    // The data path is set before the reset, so whatever is loaded afterwards comes from this
    // test's own directory. The overlay and its toggle are wired inside the construction scope,
    // before the components wake.
    ARTest() {
        Application::SetPersistentDataPath(data.path);
        Data_Controller::ResetForTests();
        VisionServer::SetSourceOverride("");
        Runtime::ConstructionScope scope;
        controller = GameObject::Create("Controller")->AddComponent<AR_BaseController>();
        GameObject* overlay = GameObject::Create("Overlay");
        ui = overlay->AddComponent<ARCanvas>();
        ui->tScanningUI = overlay->AddComponent<KToggle>();
        controller->ui = ui;
        recognition = GameObject::Create("Recognition")->AddComponent<ImageTracker>();
    }
    // Drops the progress held in memory, so the next test does not start with this one's.
    ~ARTest() override { Data_Controller::ResetForTests(); }

    // Builds a tracker whose object, image file and target share one name: "Sticker_0" gives
    // Sticker_0.png. The scope holds back waking until the fields are set; inside a caller's own
    // scope it stays held back until that one ends, so the caller can still change fields on the
    // returned tracker. The one second of delayedTrackerLost is what the waits in the tests are
    // measured against.
    template <class T = AR_BaseTracker> T* Tracker(const std::string& target, RecordingModule** module = nullptr) {
        Runtime::ConstructionScope scope;
        auto* g = GameObject::Create(target);
        auto* t = g->AddComponent<T>();
        t->imageFileSource = {target + ".png", target};
        t->followPose = false;
        t->_Controller = controller;
        t->delayedTrackerLost = 1.0f;
        if (module) {
            *module = g->AddComponent<RecordingModule>();
            (*module)->journal = &journal;
            (*module)->baseTracker = t;
            // The module is registered by hand and also gets its tracker back, so both directions
            // of the link are in place before either wakes.
            t->modules.emplace_back(*module);
        }
        return t;
    }
    // Changes the view and lets two frames pass, so that callers can check the found or lost
    // result as soon as this returns.
    void See(ImageTargetController* t, bool inView) {
        VisionServer::Get().SetInView(t, inView);
        rt.StepFrames(2);
    }
    testing_support::TempDir data;
    AR_BaseController* controller = nullptr;
    ARCanvas* ui = nullptr;
    ImageTracker* recognition = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ARTest, ALossShorterThanTheDelayNeverReachesTheDelayedLoss) {
    RecordingModule* module = nullptr;
    auto* t = Tracker("Sticker_0", &module);
    int delayed = 0;
    // Counted apart from the journal, so the tracker's own event and the call to its module are
    // both checked.
    t->onTrackingDelaydLost.AddListener([&] { ++delayed; });
    rt.StepFrames(2);
    See(t, true);
    See(t, false);
    // Half of the one second delay. The new found must cancel the pending delayed loss, or it
    // would fire during the two seconds that follow.
    rt.StepSeconds(0.5);
    See(t, true);
    rt.StepSeconds(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"found", "lost", "found"}));
    EXPECT_EQ(delayed, 0);

    See(t, false);
    // 1.2 seconds outlasts the delay, so this time the loss goes through.
    rt.StepSeconds(1.2);
    EXPECT_EQ(journal.back(), "delayed");
    EXPECT_EQ(delayed, 1);
}

// Two trackers share the controller. tracking counts changes of the current tracker and losses
// counts each loss told, including that of a tracker already replaced, so the two numbers move
// independently.
TEST_F(ARTest, TheCurrentTrackerIsReplacedAndOnlyItsOwnLossClearsIt) {
    auto* first = Tracker("Sticker_0");
    auto* second = Tracker("Sticker_4");
    int tracking = 0, losses = 0;
    controller->onTracking.AddListener([&] { ++tracking; });
    controller->onTrackingLost.AddListener([&] { ++losses; });
    rt.StepFrames(2);
    See(first, true);
    EXPECT_EQ(controller->_CurrentTrackable.get(), first);
    // A repeated found of the current tracker changes nothing in the controller.
    controller->On_Track(first);
    EXPECT_EQ(tracking, 1);
    See(second, true);
    EXPECT_EQ(controller->_CurrentTrackable.get(), second);
    EXPECT_EQ(tracking, 2);
    // The replaced tracker's loss leaves the newer find current, and is told.
    See(first, false);
    EXPECT_EQ(controller->_CurrentTrackable.get(), second);
    EXPECT_EQ(losses, 1);
    // Time for an overlay wrongly opened by the first tracker's loss to show itself, while the
    // second is still in view.
    rt.StepSeconds(0.5);
    EXPECT_FALSE(ui->tScanningUI->isOpen);
    See(second, false);
    EXPECT_EQ(losses, 2);
    EXPECT_EQ(controller->_CurrentTrackable.get(), nullptr);
    // The controller lets go of the current tracker but remembers it as the previous one.
    EXPECT_EQ(controller->_PreviousTracker.get(), second);
    EXPECT_TRUE(ui->tScanningUI->isOpen);
}

TEST_F(ARTest, AfterACodeIsFoundALossLeavesTheOverlayHidden) {
    auto* t = Tracker("Sticker_0");
    rt.StepFrames(2);
    See(t, true);
    // Set by hand in place of a real code find. Without the flag this loss would open the scanning
    // overlay, as the test before this one shows.
    controller->QRFound = true;
    See(t, false);
    EXPECT_FALSE(ui->tScanningUI->isOpen);
}

TEST_F(ARTest, UnderAnInactiveParentALossSchedulesNoDelayedLoss) {
    RecordingModule* module = nullptr;
    GameObject* parent = GameObject::Create("Holder");
    auto* t = Tracker("Sticker_0", &module);
    t->gameObject()->SetParent(parent);
    rt.StepFrames(2);
    See(t, true);
    parent->SetActive(false);
    // Called directly, so the loss arrives while the tracker's parent is inactive. The module is
    // still told "lost", but two seconds later, twice the delay, nothing more has come.
    t->OnTargetLost();
    rt.StepSeconds(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"found", "lost"}));
    EXPECT_FALSE(t->delayLost);
    // With the parent active the same loss reaches the delayed loss.
    parent->SetActive(true);
    rt.StepFrames(2);
    See(t, false);
    rt.StepSeconds(1.2);
    EXPECT_EQ(journal.back(), "delayed");
}

// The animator's speed stands for stopped (0) and playing (1), so no animation clip is needed.
TEST_F(ARTest, TheAnimationModuleRunsWhileFoundAndStopsOnlyAtTheDelayedLoss) {
    auto* t = Tracker("Sticker_0");
    Animator* animator = nullptr;
    AnimationTrackerModule* module = nullptr;
    {
        // Player and tracker references are in place before the module wakes, since the speed is
        // expected to be 0 before the first found.
        Runtime::ConstructionScope scope;
        animator = t->gameObject()->AddComponent<Animator>();
        module = t->gameObject()->AddComponent<AnimationTrackerModule>();
        module->baseTracker = t;
        module->player = animator;
        t->modules.emplace_back(module);
    }
    rt.StepFrames(2);
    EXPECT_EQ(animator->speed, 0.0f) << "still until found";
    See(t, true);
    EXPECT_EQ(animator->speed, 1.0f);
    See(t, false);
    rt.StepSeconds(0.5);
    EXPECT_EQ(animator->speed, 1.0f) << "a loss shorter than the delay keeps it playing";
    // Together with the 0.5 above this makes 1.2 seconds, past the one second delay.
    rt.StepSeconds(0.7);
    EXPECT_EQ(animator->speed, 0.0f) << "the delayed loss stops it";
    // Finished: a found does not start it again; a replay while tracked does.
    module->OnAnimationFinished();
    See(t, true);
    EXPECT_EQ(animator->speed, 0.0f);
    t->OnReplay();
    EXPECT_FALSE(module->isFinished);
    EXPECT_EQ(animator->speed, 1.0f);
}

// With no modules nothing is left unfinished, so the answer is true. One unfinished module is
// enough to make it false.
TEST_F(ARTest, ATrackerWithoutModulesCountsAsFinished) {
    auto* t = Tracker("Sticker_0");
    EXPECT_TRUE(t->AllModulesFinished());
    RecordingModule* module = nullptr;
    auto* other = Tracker("Sticker_4", &module);
    EXPECT_FALSE(other->AllModulesFinished());
    module->isFinished = true;
    EXPECT_TRUE(other->AllModulesFinished());
}

TEST_F(ARTest, TheContentIsParkedUntilFoundAndAgainAfterTheDelayedLoss) {
    auto* content = GameObject::Create("Content");
    // An uncommon position, so that putting the content back where it was cannot be mistaken for
    // resetting it to the origin.
    content->transform()->SetLocalPosition({1, 2, 3});
    AR_BaseTracker* t = nullptr;
    {
        // Opened around Tracker, whose own scope would otherwise end first and wake the tracker
        // before mainObject is set.
        Runtime::ConstructionScope scope;
        t = Tracker("Sticker_0");
        t->mainObject = content->transform();
    }
    rt.StepFrames(2);
    EXPECT_EQ(content->transform()->localPosition(), AR_BaseTracker::kPark);
    See(t, true);
    EXPECT_EQ(content->transform()->localPosition(), (Vector3{1, 2, 3}));
    See(t, false);
    // The plain loss leaves the content in place; only the delayed one parks it, so a short loss
    // causes no flicker.
    EXPECT_EQ(content->transform()->localPosition(), (Vector3{1, 2, 3}));
    rt.StepSeconds(1.2);
    EXPECT_EQ(content->transform()->localPosition(), AR_BaseTracker::kPark);
}

// OnTracked is called with the target at the origin, and then the target jumps to (4, 2, 0). On
// each of the five steps y must already be 2, while x lies strictly between 0 and 4: it has
// started but not arrived.
TEST_F(ARTest, SmoothPlacementLocksTheHeightWhileTheRestLags) {
    auto* target = GameObject::Create("Target")->transform();
    auto* model = GameObject::Create("Model")->AddComponent<AR_SmoothPlacement>();
    model->Tracker = target;
    model->lockAxis = true;
    model->PositionSmoothining = 0.5f;
    model->OnTracked();
    target->SetPosition({4, 2, 0});
    for (int i = 0; i < 5; ++i) {
        rt.Step();
        EXPECT_FLOAT_EQ(model->transform()->position().y, 2);
        EXPECT_LT(model->transform()->position().x, 4);
        EXPECT_GT(model->transform()->position().x, 0);
    }
}

// ---------------------------------------------------------------- audio module

class AudioModuleTest : public ARTest {
protected:
    AudioModuleTest() {
        Runtime::ConstructionScope scope;
        tracker = Tracker("Sticker_0");
        audio = tracker->gameObject()->AddComponent<AudioTrackerModule>();
        audio->baseTracker = tracker;
        audio->player = tracker->gameObject()->AddComponent<AudioSource>();
        audio->englishWelshClips = {Silence("Narration", 4), nullptr};
        tracker->modules.emplace_back(audio);
    }
    // Searches the whole log so far. A test that looks for the same line a second time has to
    // clear the messages first, or it finds the old one.
    bool Said(const std::string& s) const { return log.Contains(LogType::Log, s); }
    AR_BaseTracker* tracker = nullptr;
    AudioTrackerModule* audio = nullptr;
};

TEST_F(AudioModuleTest, AShortLossContinuesALongOneStartsAgain) {
    rt.StepFrames(2);
    See(tracker, true);
    EXPECT_TRUE(Said("start from start"));
    rt.StepSeconds(1);
    See(tracker, false);
    // 0.3 seconds is shorter than the delay, so the module must continue and not start over.
    rt.StepSeconds(0.3);
    See(tracker, true);
    EXPECT_TRUE(Said("Continue"));
    EXPECT_EQ(audio->player->state(), PlayState::Playing);
    // The end check runs from the position kept, not from the start: no early end.
    rt.StepSeconds(2.2);
    EXPECT_FALSE(audio->isFinished);
    rt.StepSeconds(0.8);
    EXPECT_TRUE(audio->isFinished);
    // One end, not one per found: the first check was stopped when the second began.
    int ends = 0;
    // Adds one for each message that matches exactly; a leftover check from the first found would
    // make it two.
    for (const auto& m : log.messages) ends += m.message == "Audio EndReached";
    EXPECT_EQ(ends, 1);

    // Finished: a found starts nothing.
    See(tracker, false);
    rt.StepSeconds(1.2);
    See(tracker, true);
    EXPECT_TRUE(audio->isFinished);
}

TEST_F(AudioModuleTest, ALongLossPausesAndTheNextFoundStartsFromTheStart) {
    rt.StepFrames(2);
    See(tracker, true);
    rt.StepSeconds(1);
    See(tracker, false);
    // Past the delay, so the delayed loss pauses the player and also drops the pending end check,
    // which would otherwise mark a paused narration as finished.
    rt.StepSeconds(1.2);
    EXPECT_NE(audio->player->state(), PlayState::Playing);
    EXPECT_FALSE(audio->audioEndCheck);
    log.messages.clear();
    See(tracker, true);
    EXPECT_TRUE(Said("start from start"));
    EXPECT_FALSE(Said("Continue"));
}

// Covers both sides of OnReplay: it clears isFinished in either case, but it starts the player
// only when the target is in view.
TEST_F(AudioModuleTest, AReplayStartsAFinishedNarrationAgainOnlyWhileTracked) {
    rt.StepFrames(2);
    See(tracker, true);
    // Just longer than the 4 second narration, so it ends by itself.
    rt.StepSeconds(4.2);
    ASSERT_TRUE(audio->isFinished);
    See(tracker, false);
    rt.StepSeconds(1.2);
    // Out of view: a replay only clears the finished mark.
    tracker->OnReplay();
    EXPECT_FALSE(audio->isFinished);
    EXPECT_NE(audio->player->state(), PlayState::Playing);
    rt.StepSeconds(0.1);
    // Put back by hand, so that the coming found leaves the player silent and the replay below is
    // the only thing that can start it.
    audio->isFinished = true;
    See(tracker, true);
    EXPECT_NE(audio->player->state(), PlayState::Playing);
    // In view: it plays again from the start.
    log.messages.clear();
    tracker->OnReplay();
    EXPECT_FALSE(audio->isFinished);
    EXPECT_EQ(audio->player->state(), PlayState::Playing);
    EXPECT_TRUE(Said("start from start"));
}

// ---------------------------------------------------------------- video module

class VideoModuleTest : public ARTest {
protected:
    // The clip is written before the player and module are built, because the test expects a
    // prepared player a few frames later, before any found. Both languages use the same file, so
    // the choice of language does not affect the result.
    VideoModuleTest() {
        std::string error;
        testclips::ClipSpec spec;
        spec.seconds = 1;
        spec.sound = false;
        EXPECT_TRUE(testclips::WriteClip(clip, spec, &error)) << error;
        Runtime::ConstructionScope scope;
        tracker = Tracker("Sticker_0");
        video = tracker->gameObject()->AddComponent<VideoTrackerModule>();
        video->baseTracker = tracker;
        video->player = tracker->gameObject()->AddComponent<VideoPlayer>();
        video->englishWelshClips = {clip, clip};
        tracker->modules.emplace_back(video);
    }
    testing_support::TempDir clips;
    // Built from clips, so it must stay declared after it.
    std::string clip = clips.File("clip.mkv");
    AR_BaseTracker* tracker = nullptr;
    VideoTrackerModule* video = nullptr;
};

TEST_F(VideoModuleTest, ItPlaysOnFoundPausesOnTheDelayedLossAndFinishesAtItsEnd) {
    rt.StepFrames(3);
    EXPECT_TRUE(video->player->isPrepared());
    See(tracker, true);
    EXPECT_TRUE(video->player->isPlaying());
    See(tracker, false);
    rt.StepSeconds(0.3);
    EXPECT_TRUE(video->player->isPlaying());  // a short loss: it plays on
    // 1.3 seconds of loss in all, past the one second delay, so the player has stopped.
    rt.StepSeconds(1);
    EXPECT_FALSE(video->player->isPlaying());
    See(tracker, true);
    // Longer than the one second clip, so its end is reached while the target is in view.
    rt.StepSeconds(1.5);
    EXPECT_TRUE(video->isFinished);
    EXPECT_TRUE(log.Contains(LogType::Log, "Player_loopPointReached"));
    // Replay while the target is in view starts it again from the start.
    video->Replay();
    EXPECT_FALSE(video->isFinished);
    EXPECT_TRUE(video->player->isPlaying());
}

// ---------------------------------------------------------------- sticker scene

class StickerSceneTest : public ARTest {
protected:
    // Adds a second controller that shares the overlay of the base fixture; the stickers and the
    // canvas use this one. Both sounds last only 0.1 seconds, and the scan prompt counts as
    // already shown, which gives the shorter wait before the panel.
    StickerSceneTest() {
        Runtime::ConstructionScope scope;
        auto* c = GameObject::Create("StickerController");
        av11 = c->AddComponent<AR_BaseController_AV11>();
        av11->ui = ui;
        auto* g = GameObject::Create("StickerCanvas");
        canvas = g->AddComponent<ARStickerCanvas>();
        canvas->_Controller = av11;
        canvas->trackerFrameFilter = recognition;
        canvas->_AV11Json = Resources::Load<TextAsset>("Trails", "AV11");
        canvas->audioSource = g->AddComponent<AudioSource>();
        canvas->collectedAllAudio = Silence("All", 0.1f);
        canvas->audioClips = {Silence("Yes", 0.1f)};
        AppData::Data().StickerScanPrompted = true;
    }
    AR_BaseTracker_AV11* Sticker(int id) {
        Runtime::ConstructionScope scope;
        auto* t = Tracker<AR_BaseTracker_AV11>("Sticker_" + std::to_string(id));
        t->ID = id;
        // Tracker has just set the base fixture's controller. The outer scope is still open, so
        // the tracker wakes with this one instead.
        t->_Controller = av11;
        t->stickerCanvas = canvas;
        return t;
    }
    // Closing the safety prompt is what starts recognition here; the second that follows gives it
    // time to come on.
    void Scan() {
        canvas->SafetyPromptClose();
        rt.StepSeconds(1);
    }
    AR_BaseController_AV11* av11 = nullptr;
    ARStickerCanvas* canvas = nullptr;
};

TEST_F(StickerSceneTest, AFindUnlocksAtOnceCountsOnceAndShowsThePanelAfterTheWait) {
    auto* sun = Sticker(0);
    rt.StepFrames(2);
    Scan();
    EXPECT_TRUE(recognition->enabled());
    See(sun, true);
    // Saved before the panel: leaving now loses nothing.
    Data_Controller::ResetForTests();
    EXPECT_EQ(AppData::Data().av11VisitedNumber, 1);
    ASSERT_NE(AppData::Data().av11Unlockables.GetUnlockable(0), nullptr);
    EXPECT_TRUE(AppData::Data().av11Unlockables.GetUnlockable(0)->isUnlocked);
    rt.StepSeconds(2);
    // By now the one second wait is over: the panel is up and recognition rests until it is
    // closed.
    EXPECT_FALSE(recognition->enabled());
    EXPECT_TRUE(av11->stitcherFound);
    // In this scene a loss never brings the overlay back; closing the panel does.
    See(sun, false);
    EXPECT_FALSE(ui->tScanningUI->isOpen);
    canvas->CloseSticker();
    rt.StepSeconds(1);
    EXPECT_TRUE(recognition->enabled());
    EXPECT_TRUE(ui->tScanningUI->isOpen);
    // The same sticker a second time runs the sequence again, but the visited number stays at 1.
    See(sun, true);
    rt.StepSeconds(2);
    EXPECT_EQ(AppData::Data().av11VisitedNumber, 1);
}

// Checks 0.1 seconds on either side of the wait: not called at 0.9 and called at 1.1 when
// prompted, 1.9 and 2.1 when not. Closing the panel and waiting a second frees the canvas for the
// next round.
TEST_F(StickerSceneTest, ThePanelWaitsOneSecondOrTwoBeforeTheFirstScanPrompt) {
    for (bool prompted : {true, false}) {
        AppData::Data().StickerScanPrompted = prompted;
        const float wait = prompted ? 1.0f : 2.0f;
        bool called = false;
        canvas->ShowArSticker([&] { called = true; });
        rt.StepSeconds(wait - 0.1f);
        EXPECT_FALSE(called) << "prompted " << prompted;
        rt.StepSeconds(0.2f);
        EXPECT_TRUE(called) << "prompted " << prompted;
        canvas->CloseSticker();
        rt.StepSeconds(1);
    }
}

TEST_F(StickerSceneTest, ASecondStickerDuringTheWaitDoesNotRunTheSequenceTwice) {
    auto* sun = Sticker(0);
    auto* sheep = Sticker(4);
    int panels = 0;
    rt.StepFrames(2);
    Scan();
    canvas->canvasBackgroundToggle = GameObject::Create("Panel")->AddComponent<KToggle>();
    // Counts each showing of the panel, so a sequence started twice would give 2.
    canvas->canvasBackgroundToggle->onShow.AddListener([&] { ++panels; });
    See(sun, true);
    // Arrives a few frames after the first, well inside the one second wait, and must be ignored
    // altogether: no second panel, no count and no unlock.
    See(sheep, true);
    rt.StepSeconds(2.5);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(AppData::Data().av11VisitedNumber, 1);
    // Either outcome is accepted, no entry for 4 at all or one that is still locked.
    EXPECT_FALSE(AppData::Data().av11Unlockables.GetUnlockable(4) &&
                 AppData::Data().av11Unlockables.GetUnlockable(4)->isUnlocked);
}

TEST_F(StickerSceneTest, AStickerWithoutAnUnlockEntryGetsOneAndOneWithoutAPanelIsSkipped) {
    AppData::Data().av11Unlockables.data.clear();
    auto* sun = Sticker(0);
    auto* stray = Sticker(99);
    // A known image under an ID that has no panel. The target can be found as usual, and only the
    // lookup by ID fails.
    stray->imageFileSource = {"Sticker_4.png", "Sticker_4"};
    rt.StepFrames(2);
    Scan();
    See(stray, true);
    EXPECT_TRUE(log.Contains(LogType::Error, "Sticker 99 has no panel"));
    // A skipped sticker must leave recognition on and the canvas free, or the next sticker could
    // not be found straight after it.
    EXPECT_TRUE(recognition->enabled());
    EXPECT_FALSE(canvas->busy());
    See(sun, true);
    ASSERT_NE(AppData::Data().av11Unlockables.GetUnlockable(0), nullptr);
    EXPECT_TRUE(AppData::Data().av11Unlockables.GetUnlockable(0)->isUnlocked);
}

// The visited number is set by hand against the two entries added here. With 1 visited an ordinary
// sound plays, and the list holds just one, so the choice is certain; with 2 the collected-all
// sound plays. An empty list ends in a warning.
TEST_F(StickerSceneTest, TheLastStickerPlaysTheCollectedAllSoundAndNoSoundsIsLogged) {
    AppData& d = AppData::Data();
    d.av11Unlockables.GetOrAddUnlockable(0, "Sun");
    d.av11Unlockables.GetOrAddUnlockable(4, "Sheep");
    d.av11VisitedNumber = 1;
    canvas->PlaySuccessAudio();
    EXPECT_TRUE(log.Contains(LogType::Log, "Playing audio Yes"));
    d.av11VisitedNumber = 2;
    canvas->PlaySuccessAudio();
    EXPECT_TRUE(log.Contains(LogType::Log, "Playing audio All"));
    d.av11VisitedNumber = 0;
    canvas->audioClips.clear();
    canvas->PlaySuccessAudio();
    EXPECT_TRUE(log.Contains(LogType::Warning, "no success sounds"));
}

// An empty text means there is nothing to tell. The two lists split the statuses: five that need
// words and three, among them a camera that is off or has ended, that do not.
TEST(ARCanvasWords, EveryCameraTroubleIsToldAndAWorkingCameraIsNot) {
    using S = CameraStatus;
    for (S s : {S::NoDevice, S::DeviceBusy, S::PermissionDenied, S::CannotOpen, S::Vanished})
        EXPECT_FALSE(ARCanvas::CameraProblem(s).empty()) << ToString(s);
    for (S s : {S::Off, S::Running, S::Ended}) EXPECT_TRUE(ARCanvas::CameraProblem(s).empty()) << ToString(s);
}

}  // namespace

namespace {

// The code scene's canvas on its own: when recognition starts, and what closing the page does.
class CodeSceneTest : public ARTest {
protected:
    // A method and not the constructor, because the prompted flag and the selected panel must be
    // in AppData before the canvas and tracker wake. Each test picks its flag, and a derived
    // fixture can wrap the call in a longer scope.
    void Build(bool prompted) {
        AppData& d = AppData::Data();
        d.QRScanPrompted = prompted;
        auto panel = std::make_shared<AudioDataAV9>();
        panel->id = 3;
        panel->title = "The Moor";
        panel->QRCodeName = "QR_AV9_00";
        d.selectedAV9Audio = panel;
        Runtime::ConstructionScope scope;
        tracker = Tracker<AR_BaseTracker_AV9>("QR_AV9_00");
        auto* g = GameObject::Create("QRCanvas");
        canvas = g->AddComponent<QRSceneCanvas>();
        canvas->baseTracker = tracker;
        canvas->trackerFrameFilter = recognition;
        tracker->QRCanvas = canvas;
        auto toggle = [&](const char* name, float time) {
            auto* t = GameObject::Create(name, g)->AddComponent<KToggle>();
            t->time = time;
            return t;
        };
        // The toggles get real lengths so that the transitions take time; the waits in the tests
        // have to outlast them.
        canvas->arFadeToggle = toggle("Fade", 0.3f);
        canvas->arPromptLoopToggle = toggle("Loop", 0.5f);
        canvas->backgroundToggle = toggle("Page", 0.3f);
        canvas->cornerScaleToggle = toggle("Corner", 0.2f);
        canvas->QRImageToggle = toggle("Flash", 0.2f);
        canvas->panelSizeToggle = toggle("Size", 0.2f);
    }
    AR_BaseTracker_AV9* tracker = nullptr;
    QRSceneCanvas* canvas = nullptr;
};

TEST_F(CodeSceneTest, AFirstVisitScansAfterThePromptALaterOneAtOnce) {
    Build(false);
    rt.StepFrames(2);
    EXPECT_FALSE(recognition->enabled());
    EXPECT_TRUE(canvas->arFadeToggle->isOpen);
    rt.StepSeconds(3.5);  // fade, two loops, fade out
    EXPECT_TRUE(recognition->enabled());
    // Forces a fresh load, so this checks that the prompted flag was saved and not just set in
    // memory.
    Data_Controller::ResetForTests();
    EXPECT_TRUE(AppData::Data().QRScanPrompted);
}

TEST_F(CodeSceneTest, ALaterVisitScansAtOnceAndClosingThePageScansAgain) {
    Build(true);
    rt.StepFrames(2);
    EXPECT_TRUE(recognition->enabled());
    tracker->imageFileSource = {"QR_AV9_00.png", "QR_AV9_00"};
    See(tracker, true);
    // Recognition stops within the frames of the find, well before the page has opened; the two
    // seconds below are for the page's transition.
    EXPECT_FALSE(recognition->enabled());
    EXPECT_TRUE(controller->QRFound);
    rt.StepSeconds(2);
    EXPECT_TRUE(canvas->backgroundToggle->isOpen);
    EXPECT_EQ(controller->_CurrentTrackable.get(), tracker);
    // The visitor has turned away from the code before closing the page.
    VisionServer::Get().SetInView(tracker, false);
    canvas->HidePage();
    rt.StepSeconds(1);
    EXPECT_FALSE(canvas->backgroundToggle->isOpen);
    EXPECT_FALSE(controller->QRFound);
    EXPECT_TRUE(recognition->enabled());
    EXPECT_TRUE(ui->tScanningUI->isOpen);
    // Closing the page also releases the tracker, so the same code can count as a new find below.
    EXPECT_EQ(controller->_CurrentTrackable.get(), nullptr);
    // In view again: found again.
    See(tracker, true);
    EXPECT_TRUE(controller->QRFound);
    EXPECT_FALSE(recognition->enabled());
}

TEST_F(CodeSceneTest, AFoundCodeIsOnlyFoundForItsModulesThoughRecognitionStops) {
    Build(true);
    RecordingModule* module = tracker->gameObject()->AddComponent<RecordingModule>();
    module->journal = &journal;
    module->baseTracker = tracker;
    tracker->modules.emplace_back(module);
    // A delayed loss shorter than the found transition.
    tracker->delayedTrackerLost = 0.2f;
    int delayed = 0;
    tracker->onTrackingDelaydLost.AddListener([&] { ++delayed; });
    rt.StepFrames(2);
    ASSERT_TRUE(recognition->enabled());
    See(tracker, true);
    EXPECT_FALSE(recognition->enabled());
    rt.StepSeconds(2);
    EXPECT_TRUE(canvas->backgroundToggle->isOpen);
    EXPECT_EQ(journal, (std::vector<std::string>{"found"}));
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(controller->_CurrentTrackable.get(), tracker);
}

// The page's player, zoom and pulsing circle, wired as the scene wires them.
class CodePageTest : public CodeSceneTest {
protected:
    // The panel's zoom and narration are filled in after Build but before the outer scope ends, so
    // the canvas reads them when it wakes.
    void BuildPage(bool zoomIn) {
        // One construction, as the scene builder makes it: the canvas wakes with its page.
        Runtime::ConstructionScope scope;
        Build(true);
        AppData::Data().selectedAV9Audio->zoomIn = zoomIn;
        AppData::Data().selectedAV9Audio->zoomImageName = "Zoom_00";
        AppData::Data().selectedAV9Audio->audioFile2 = "AV9_00_CloserLook";
        GameObject* g = canvas->gameObject();
        picture = GameObject::Create("Picture", g)->transform();
        zoom = GameObject::Create("Zoom", g)->AddComponent<KToggle>();
        scale = zoom->AddModule(std::make_unique<TM_TR_Scale>());
        // Points the zoom at the picture and not at the object its toggle sits on.
        scale->tRSrc = picture;
        canvas->imageScaleToggle = zoom;
        player = GameObject::Create("Player", g)->AddComponent<KUI_MediaPlayer_QR>();
        player->audioSource = player->gameObject()->AddComponent<AudioSource>();
        player->playPauseToggle = GameObject::Create("PlayPause", g)->AddComponent<KToggle>();
        circle = GameObject::Create("Circle", g)->AddComponent<KToggle>();
        // With one second per pass, seconds played and progress are about the same number, which
        // the pulse test relies on.
        circle->time = 1.0f;
        player->backgroundCircle = circle;
        player->qrCanvas = canvas;
        canvas->mediaPlayer = player;
    }
    Transform* picture = nullptr;
    KToggle* zoom = nullptr;
    TM_TR_Scale* scale = nullptr;
    KUI_MediaPlayer_QR* player = nullptr;
    KToggle* circle = nullptr;
};

// Zooming in runs from zoomOutValue to zoomInValue, and zooming out the other way round. The
// toggle's time must equal the length of the loaded clip, so that picture and voice end together.
TEST_F(CodePageTest, TheZoomGoesThePanelsWayAndLastsAsLongAsTheNarration) {
    for (bool zoomIn : {true, false}) {
        BuildPage(zoomIn);
        rt.StepFrames(2);
        const Vector3 from = zoomIn ? canvas->zoomOutValue : canvas->zoomInValue;
        const Vector3 to = zoomIn ? canvas->zoomInValue : canvas->zoomOutValue;
        EXPECT_EQ(scale->scaleOff, from) << zoomIn;
        EXPECT_EQ(scale->scaleOn, to) << zoomIn;
        EXPECT_EQ(picture->localScale(), from) << "it waits at its start";
        ASSERT_NE(player->audioClip, nullptr);
        EXPECT_FLOAT_EQ(zoom->time, player->audioClip->length());
        EXPECT_GT(zoom->time, 1.0f);
        // Clears this round before the next one builds objects of the same names. The picture,
        // zoom, player and circle are children of the canvas object and go with it.
        GameObject::Destroy(canvas->gameObject());
        GameObject::Destroy(tracker->gameObject());
        rt.StepFrames(1);
    }
}

TEST_F(CodePageTest, PausingHoldsTheZoomWhereItIsAndPlayGoesOnFromThere) {
    BuildPage(true);
    rt.StepFrames(2);
    player->Play();
    rt.StepSeconds(1);
    // One second into a narration longer than that, so the zoom is strictly between its two ends.
    const Vector3 at = picture->localScale();
    EXPECT_GT(at.x, canvas->zoomOutValue.x);
    EXPECT_LT(at.x, canvas->zoomInValue.x);
    player->Pause();
    EXPECT_FALSE(player->isPlaying);
    rt.StepSeconds(1);
    EXPECT_EQ(picture->localScale(), at) << "paused where it was";
    player->Play();
    rt.StepSeconds(0.5);
    // Only half a second has been played since the pause. A zoom begun again from the start would
    // be smaller than it was after the full second.
    EXPECT_GT(picture->localScale().x, at.x) << "and on from there, not from the start";
}

TEST_F(CodePageTest, APauseFinishesTheCirclesPulseFromWhicheverHalfItIsIn) {
    BuildPage(true);
    rt.StepFrames(2);
    for (bool late : {false, true}) {
        // The second round needs the circle back at progress 0, which the checks at the end of the
        // first one make sure of.
        player->Play();
        // The circle's loop rises over its first second.
        rt.StepSeconds(late ? 0.7f : 0.25f);
        const float before = circle->progress;
        // Guards the test itself: 0.25 seconds must fall in the first half and 0.7 in the second,
        // or the checks below would test the wrong branch.
        ASSERT_EQ(before >= 0.5f, late);
        player->Pause();
        // A few frames are enough to see which way the progress is heading before it gets to an
        // end.
        rt.StepFrames(3);
        if (late) {
            EXPECT_GT(circle->progress, before) << "past half: shown to its end";
        } else {
            EXPECT_LT(circle->progress, before) << "before half: hidden from where it is";
        }
        rt.StepSeconds(1.2);
        EXPECT_FALSE(circle->isOpen);
        EXPECT_EQ(circle->progress, 0.0f) << "either way it ends hidden";
    }
}

// Builds its own tracker and canvas without the fixture's Build, since the selected panel needs a
// name with a path in it when they wake.
TEST_F(CodeSceneTest, ACodeNameThatIsAPathLeavesRecognitionOff) {
    AppData::Data().selectedAV9Audio = std::make_shared<AudioDataAV9>();
    AppData::Data().selectedAV9Audio->QRCodeName = "../UserProgress";
    AR_BaseTracker_AV9* t = nullptr;
    {
        Runtime::ConstructionScope scope;
        t = Tracker<AR_BaseTracker_AV9>("Code");
        auto* c = GameObject::Create("QRCanvas")->AddComponent<QRSceneCanvas>();
        c->baseTracker = t;
        c->trackerFrameFilter = recognition;
        t->QRCanvas = c;
    }
    // The helper had filled in "Code", so an empty name shows that waking replaced it and refused
    // the panel's name. No frame has been stepped; this happens as the scope ends.
    EXPECT_TRUE(t->imageFileSource.name.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "is not a code name"));
}

}  // namespace
