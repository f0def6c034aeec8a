#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/media/CameraSource.h"
#include "app/state/UIStrings.h"

namespace platform {
class GameObject;
class RichTextLabel;
}  // namespace platform

class KToggle;

namespace app {

// The front camera behind the stickers, when the visitor asks for it: the
// camera button switches it on and off, off by default (the page's own
// background then). A camera that cannot be had switches it off again and says
// why; the button asks again.
class SelfieCamera : public platform::Component {
public:
    static std::string PrivacyText() { return Tr("selfie.privacy"); }

    // What the camera button says it will do.
    static std::string CameraOffLabel() { return Tr("selfie.camera"); }
    static std::string CameraOnLabel() { return Tr("selfie.weave"); }

    platform::Ref<platform::RichTextLabel> buttonLabel;
    // The camera picture (a CameraFeed), inactive while off.
    platform::Ref<platform::GameObject> feed;
    // Shown while the camera is on.
    platform::Ref<KToggle> privacyNote;
    // Why the camera could not be had.
    platform::Ref<KToggle> problemNotice;
    platform::Ref<platform::RichTextLabel> problemText;

    bool isOn() const { return on_; }
    void SwitchCamera();
    void SetCamera(bool on);
    // In the visitor's words; empty when the camera works or is off.
    static std::string Problem(platform::CameraStatus status);

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool on_ = false;
};

}  // namespace app
