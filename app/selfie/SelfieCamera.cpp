/*
 * Switches the camera picture on and off and keeps the button's text and the notices in step with
 * it. Button, failure and leaving the page all go through SetCamera, the one place that changes
 * the state. While the camera is on, Update checks the vision server's status and turns a problem
 * into a switch-off with an explanation.
 */
#include "app/selfie/SelfieCamera.h"
#include "app/state/UIStrings.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/VisionServer.h"
#include "toolkit/animation/KToggle.h"

namespace app {

using platform::CameraStatus;

// An empty text means there is nothing to report, and Update relies on that to leave the camera
// on.
std::string SelfieCamera::Problem(CameraStatus status) {
    switch (status) {
        case CameraStatus::NoDevice:
            return Tr("selfie.noCamera");
        case CameraStatus::DeviceBusy:
            return Tr("selfie.busy");
        case CameraStatus::PermissionDenied:
            return Tr("selfie.denied");
        case CameraStatus::CannotOpen:
        case CameraStatus::Vanished:
            return Tr("selfie.failed");
        default:
            return "";
    }
}

void SelfieCamera::SwitchCamera() { SetCamera(!on_); }

void SelfieCamera::SetCamera(bool on) {
    on_ = on;
    if (feed) feed->SetActive(on);
    if (auto* label = buttonLabel.get()) label->SetText(on ? CameraOnLabel() : CameraOffLabel());
    if (KToggle* note = privacyNote.get()) {
        if (on) {
            note->gameObject()->SetActive(true);
            note->Show();
        } else if (note->isOpen) {
            note->Hide();
        }
    }
    // Closed only when switching on, so a new attempt clears the old explanation while switching
    // off leaves it readable.
    if (KToggle* notice = problemNotice.get(); on && notice && notice->isOpen) notice->Hide();
}

void SelfieCamera::Update() {
    if (!on_) return;
    const CameraStatus status = platform::VisionServer::Get().cameraStatus();
    const std::string problem = Problem(status);
    if (problem.empty()) return;
    platform::Debug::LogWarning(std::string("Selfie camera: ") + platform::ToString(status) + ": " +
                                    platform::VisionServer::Get().cameraReason(),
                                this);
    // Clears the state first, so the next Update returns early and a failure is logged and shown
    // once per attempt.
    SetCamera(false);
    if (auto* label = problemText.get()) label->SetText(problem);
    if (KToggle* notice = problemNotice.get()) {
        notice->gameObject()->SetActive(true);
        notice->Show();
    }
}

// Leaving the page lets the camera go.
void SelfieCamera::OnDisable() {
    if (on_) SetCamera(false);
}

}  // namespace app
