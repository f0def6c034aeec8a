#pragma once

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"

class KToggle;

namespace app {

// The feedback station's splash page: a pulse that fades out and in again
// every `delay` seconds until a visitor taps to start the survey.
class FeedbackSplash : public platform::Component {
public:
    float delay = 1.5f;
    platform::Ref<KToggle> fadeScreenToggle;
    const bool fadeOn = true;

    // Bound to the page's start control.
    void GoToFeedbackPage();
    // One cycle of the pulse.
    void FadeScreen();

protected:
    void Start() override;

private:
    platform::FrameTask After(float seconds);
};

}  // namespace app
