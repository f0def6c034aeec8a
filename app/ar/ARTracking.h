#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "platform/services/media/CameraSource.h"
#include "platform/scene/vision/ImageTargetController.h"
#include "toolkit/animation/KToggle.h"

namespace platform {
class RichTextLabel;
}

namespace app {

class AR_BaseTracker;
class TrackerModule;

// The scanning overlay of a camera scene, and the notice that says why there is
// no camera picture when the camera cannot be used.
class ARCanvas : public platform::Component {
public:
    platform::Ref<KToggle> tScanningUI;
    platform::Ref<KToggle> tCameraNotice;
    platform::Ref<platform::RichTextLabel> cameraNoticeText;

    // Shown when nothing is tracked.
    void OnTracking(bool state);
    void OnReplay() {}
    void ShowReplay() {}
    void HideReplay() {}

    // The words a visitor reads for a camera that gives no picture; "" when it works.
    static std::string CameraProblem(platform::CameraStatus status);

protected:
    void Update() override;

private:
    platform::CameraStatus shownStatus_ = platform::CameraStatus::Off;
};

// Knows which tracker found its target last, and shows the scanning overlay
// while none is tracked.
class AR_BaseController : public platform::Component {
public:
    platform::Ref<AR_BaseTracker> _CurrentTrackable;
    platform::Ref<AR_BaseTracker> _PreviousTracker;
    platform::KestEvent onTracking;
    platform::KestEvent onTrackingLost;
    platform::Ref<ARCanvas> ui;
    bool QRFound = false;

    virtual void On_Track(AR_BaseTracker* tracker);
    virtual void On_Lost(AR_BaseTracker* tracker);
    void OnReplayScece();
    void SetQRFound(bool flag) { QRFound = flag; }

protected:
    void Start() override;
    // The current tracker becomes the previous one; true when `tracker` was
    // current. Raises onTrackingLost for every loss, current or not.
    bool ClearCurrent(AR_BaseTracker* tracker);
};

// One recognisable image. Found shows its content and starts its modules; a
// loss tells them at once and again, as the delayed loss, after a while.
class AR_BaseTracker : public platform::ImageTargetController {
public:
    static constexpr platform::Vector3 kPark{-666, -666, -666};

    platform::KestEvent onTracking;
    platform::KestEvent onTrackingLost;
    platform::KestEvent onTrackingDelaydLost;
    platform::Event<> onReplay;
    platform::Ref<AR_BaseController> _Controller;
    int ID = 0;
    float delayedTrackerLost = 1.0f;
    platform::TaskHandle delayLost;
    float shadowDistance = 0;
    std::vector<platform::Ref<TrackerModule>> modules;
    platform::Vector3 orgPos;
    platform::Ref<platform::Transform> mainObject;

    virtual void OnTargetLost();
    virtual void OnDelayedLost();
    virtual void OnTargetFound();
    void OnReplay();
    void OnShowReplay();
    bool AllModulesFinished() const;

protected:
    void Awake() override;
    void CancelDelayedLoss();
    void TellModulesFound();
    // The loss steps the trail variants keep.
    void BaseLost();

private:
    platform::FrameTask DelayedLoss();
};

// Eases a model towards the pose of a tracked target.
class AR_SmoothPlacement : public platform::Component {
public:
    float PositionSmoothining = 0.1f;
    platform::Vector3 RotationSmoothingV3{0.1f, 0, 0};
    bool lockAxis = false;
    bool Tracked = false;
    platform::Ref<platform::Transform> Tracker;
    platform::Vector3 PositionVelocity;
    platform::Vector3 RotationVelocity;

    void OnTracked();
    void OnLost();
    void SetRendererTo(bool flag);

protected:
    void LateUpdate() override;
};

}  // namespace app
