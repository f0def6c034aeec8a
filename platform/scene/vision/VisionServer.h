#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/services/media/CameraFrame.h"
#include "platform/services/media/CameraSource.h"

namespace platform {

class ImageTargetController;
class ImageTracker;
class RecognitionWorker;
class CameraFeed;

// The runtime's camera and image recognition. The camera opens while an image
// tracker or a camera feed is live and closes when none is. Frames go to a
// worker thread that recognises the targets on the newest one (older ones are
// dropped); its results are turned into found and lost at the start of the next
// frame. On the fixed clock the frame waits for the worker, so runs repeat.
class VisionServer : public Subsystem {
public:
    // Of the current runtime, made on first use.
    static VisionServer& Get();
    ~VisionServer() override;

    // The camera source: the --camera flag, else the "camera" setting, else the
    // first device ("auto") for a window and none headless.
    static void SetSourceOverride(std::string spec);
    static std::string SourceSpec();
    // Off: the fixed clock does not wait for the worker either (frames timed
    // as a window would draw them).
    static void SetResultsWait(bool wait);

    CameraStatus cameraStatus() const { return status_; }
    const std::string& cameraReason() const { return reason_; }
    // The camera gave pictures: the visitor's permission was granted.
    bool cameraGranted() const { return status_ == CameraStatus::Running || status_ == CameraStatus::Ended; }
    Event<CameraStatus> cameraStatusChanged;

    // A camera that could not be had is asked for again on the next frame (the
    // visitor allowed it, or closed what held it); a running one stays.
    void AskAgain();
    // Something wants the camera (it may still be opening or refused).
    bool cameraInUse() const { return liveTrackers_ > 0 || liveFeeds_ > 0; }

    FramePtr latestFrame() const { return latest_; }
    uint64_t frameVersion() const { return frameVersion_; }
    bool recognitionEnabled() const { return liveTrackers_ > 0; }
    // The camera the live scene wants: the front one only for feeds of it
    // without recognition.
    CameraFacing facing() const {
        return liveTrackers_ == 0 && liveFrontFeeds_ > 0 ? CameraFacing::Front : CameraFacing::Back;
    }

    void EarlyUpdate() override;

    // ---- test hooks: a target put in or out of view without a camera. It is
    // found or lost through the same path as a recognised one.
    void SetInView(ImageTargetController* target, bool inView);

private:
    friend class ImageTracker;
    friend class ImageTargetController;
    friend class CameraFeed;
    struct Entry;

    VisionServer();
    void TrackerLive(bool live);
    void TargetLive(ImageTargetController* c, bool live);
    void FeedLive(bool live, CameraFacing facing);
    void LoadPending();
    void DeliverResults();
    void DeliverSimulated();
    void PollCamera();
    void LoseAll();
    void SetStatus(CameraStatus s, std::string reason);
    void Deliver(Entry& e, bool found, bool simulated);

    int liveTrackers_ = 0;
    int liveFeeds_ = 0;
    int liveFrontFeeds_ = 0;
    uint64_t generation_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    std::unique_ptr<CameraSource> source_;
    double openedAt_ = 0;
    CameraStatus status_ = CameraStatus::Off;
    std::string reason_;
    FramePtr latest_;
    uint64_t frameVersion_ = 0;
    std::unique_ptr<RecognitionWorker> worker_;
    bool targetsChanged_ = true;
    std::set<std::string> reported_;
};

}  // namespace platform
