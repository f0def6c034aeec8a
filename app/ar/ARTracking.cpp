/*
 * Turns the finds and losses of image targets into what the visitor sees. A found tracker moves
 * its content into place, becomes the controller's current tracker and tells its modules; a loss
 * is passed on at once, but the content is moved away only when a delay has run out. A find within
 * that delay cancels it, so a short dropout does not make the content vanish. The controller
 * brings the scanning overlay back only for the loss of its current tracker. The camera notice and
 * the smooth placement work on their own.
 */
#include "app/ar/ARTracking.h"

#include "app/ar/TrackerModules.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/services/device/DeviceInfo.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/VisionServer.h"
#include "platform/scene/world/Renderer.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/core/Extentions.h"

namespace app {

using platform::Debug;

// ---------------------------------------------------------------- ARCanvas

void ARCanvas::OnTracking(bool state) {
    if (KToggle* t = tScanningUI.get()) state ? t->Hide() : t->Show();
}

std::string ARCanvas::CameraProblem(platform::CameraStatus status) {
    using S = platform::CameraStatus;
    switch (status) {
        case S::NoDevice:
            return Tr("camera.none");
        case S::DeviceBusy:
            return Tr("camera.busy");
        case S::PermissionDenied:
            return Tr("camera.denied");
        case S::CannotOpen:
        case S::Vanished:
            return Tr("camera.failed");
        default:
            return "";
    }
}

void ARCanvas::Update() {
    const platform::CameraStatus status = platform::VisionServer::Get().cameraStatus();
    // Acts on changes only, so a lasting problem is logged once and not every frame. An Off at the
    // start is no change, as shownStatus_ begins with it.
    if (status == shownStatus_) return;
    shownStatus_ = status;
    const std::string problem = CameraProblem(status);
    // The old words are kept when the problem ends, so the notice is not blank while it hides. If
    // one problem follows another, the open notice just gets new words.
    if (auto* label = cameraNoticeText.get(); label && !problem.empty()) label->SetText(problem);
    if (KToggle* notice = tCameraNotice.get()) {
        if (!problem.empty() && !notice->isOpen) {
            notice->gameObject()->SetActive(true);
            notice->Show();
        } else if (problem.empty() && notice->isOpen) {
            notice->Hide();
        }
    }
    if (!problem.empty()) Debug::LogWarning("Camera: " + std::string(platform::ToString(status)) + ": " +
                                            platform::VisionServer::Get().cameraReason());
}

// ---------------------------------------------------------------- controller

void AR_BaseController::Start() {
    const auto camera = platform::Permission::Camera;
    if (platform::Permission::HasUserAuthorizedPermission(camera)) return;
    Debug::Log("Requesting");
    platform::Permission::RequestUserPermission(camera);
}

void AR_BaseController::On_Track(AR_BaseTracker* tracker) {
    if (_CurrentTrackable && _CurrentTrackable.get() == tracker) return;
    _CurrentTrackable = tracker;
    onTracking.Invoke();
    if (ARCanvas* canvas = ui.get())
        if (KToggle* scan = canvas->tScanningUI.get()) scan->Hide();
}

bool AR_BaseController::ClearCurrent(AR_BaseTracker* tracker) {
    // Only the current tracker's loss ends the tracking: a tracker replaced by a
    // newer find must not clear that one when it reports its own loss. Every loss
    // is still told to the listeners.
    const bool current = _CurrentTrackable && _CurrentTrackable.get() == tracker;
    if (current) {
        // Both are set before onTrackingLost, so a listener that looks finds no current tracker
        // and the lost one as previous.
        _PreviousTracker = _CurrentTrackable;
        _CurrentTrackable.Reset();
    }
    onTrackingLost.Invoke();
    return current;
}

void AR_BaseController::On_Lost(AR_BaseTracker* tracker) {
    // If A is found, then B, then A reports its loss, B is still current and the overlay stays
    // hidden. QRFound also keeps it hidden.
    if (!ClearCurrent(tracker)) return;
    if (!QRFound)
        if (ARCanvas* canvas = ui.get())
            if (KToggle* scan = canvas->tScanningUI.get()) scan->Show();
}

void AR_BaseController::OnReplayScece() {
    Debug::Log("OnReplayScece");
    if (AR_BaseTracker* t = _CurrentTrackable.get()) t->onReplay.Invoke();
}

// ---------------------------------------------------------------- tracker

void AR_BaseTracker::Awake() {
    // Our renderer casts no shadows: `shadowDistance` has nothing to set.
    if (platform::Transform* content = mainObject.get()) {
        // The original position has to be read before parking; the other way round OnTargetFound
        // would put the content back at kPark.
        orgPos = content->localPosition();
        content->SetLocalPosition(kPark);
    }
    targetFound.AddListener([this] { OnTargetFound(); }, this);
    targetLost.AddListener([this] { OnTargetLost(); }, this);
}

void AR_BaseTracker::CancelDelayedLoss() {
    KCouroutine::StopIfNotNull(&delayLost, this);
}

void AR_BaseTracker::TellModulesFound() {
    for (auto& m : modules)
        if (TrackerModule* module = m.get()) module->OnTargetFound();
}

void AR_BaseTracker::OnTargetFound() {
    onTracking.Invoke();
    if (platform::Transform* content = mainObject.get()) content->SetLocalPosition(orgPos);
    CancelDelayedLoss();
    if (AR_BaseController* c = _Controller.get()) c->On_Track(this);
    TellModulesFound();
}

void AR_BaseTracker::BaseLost() {
    for (auto& m : modules)
        if (TrackerModule* module = m.get()) module->OnTargetLost();
    if (AR_BaseController* c = _Controller.get()) c->On_Lost(this);
    // A second loss restarts the delay instead of leaving two timers running.
    CancelDelayedLoss();
    platform::GameObject* parent = gameObject()->parent();
    // Under an inactive parent no timer starts, and OnDelayedLost does not follow that loss.
    if (!parent || parent->activeInHierarchy()) delayLost = StartCoroutine(DelayedLoss());
    onTrackingLost.Invoke();
}

void AR_BaseTracker::OnTargetLost() { BaseLost(); }

platform::FrameTask AR_BaseTracker::DelayedLoss() {
    co_await platform::WaitForSeconds{delayedTrackerLost};
    OnDelayedLost();
}

void AR_BaseTracker::OnDelayedLost() {
    onTrackingDelaydLost.Invoke();
    // Modules are told while the content is still in place; it is parked afterwards.
    for (auto& m : modules)
        if (TrackerModule* module = m.get()) module->OnDelayedLost();
    if (platform::Transform* content = mainObject.get()) content->SetLocalPosition(kPark);
    if (AllModulesFinished())
        if (AR_BaseController* c = _Controller.get())
            if (ARCanvas* canvas = c->ui.get()) canvas->ShowReplay();
}

void AR_BaseTracker::OnReplay() { onReplay.Invoke(); }

void AR_BaseTracker::OnShowReplay() {
    if (!AllModulesFinished()) return;
    if (AR_BaseController* c = _Controller.get())
        if (ARCanvas* canvas = c->ui.get()) canvas->ShowReplay();
}

// Null entries do not count, so a tracker without modules is finished from the start.
bool AR_BaseTracker::AllModulesFinished() const {
    for (auto& m : modules)
        if (TrackerModule* module = m.get(); module && !module->isFinished) return false;
    return true;
}

// ---------------------------------------------------------------- smooth placement

void AR_SmoothPlacement::SetRendererTo(bool flag) {
    for (platform::Renderer* r : GetComponentsInChildren<platform::Renderer>(true)) r->SetEnabled(flag);
}

void AR_SmoothPlacement::OnTracked() {
    if (platform::Transform* target = Tracker.get()) {
        // Takes the target's pose in one step before the renderers come on, so the model does not
        // glide in from where it was last seen.
        transform()->SetRotation(target->rotation());
        transform()->SetPosition(target->position());
    }
    SetRendererTo(true);
    Tracked = true;
}

void AR_SmoothPlacement::OnLost() {
    SetRendererTo(false);
    Tracked = false;
}

void AR_SmoothPlacement::LateUpdate() {
    platform::Transform* target = Tracker.get();
    if (!Tracked || !target) return;
    const float dt = platform::Time::deltaTime();
    // RotationVelocity and PositionVelocity carry the speed from one frame to the next, so nothing
    // else should write to them while tracking.
    transform()->SetRotation(Kest::Extentions::SmoothDamp(transform()->rotation(), target->rotation(), RotationVelocity,
                                                          RotationSmoothingV3.x, platform::Mathf::Infinity, dt));
    platform::Vector3 p = platform::Vector3::SmoothDamp(transform()->position(), target->position(), PositionVelocity,
                                                        PositionSmoothining, platform::Mathf::Infinity, dt);
    // With lockAxis the height follows the target without easing: an eased y of 1.2 becomes 1.5 if
    // the target is at 1.5, while x and z still lag.
    if (lockAxis) p.y = target->position().y;
    transform()->SetPosition(p);
}

}  // namespace app
