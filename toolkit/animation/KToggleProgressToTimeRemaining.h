#pragma once

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/ReferenceReport.h"

class KToggle;

// A countdown label driven by a toggle: whole seconds left of its run.
class KToggleProgressToTimeRemaining : public platform::Component {
public:
    platform::Ref<platform::RichTextLabel> counttext;
    platform::Ref<KToggle> toggle;

    // Bound to the toggle's onPreShow: follows the run that is about to start.
    void onPreSho();
    void onProgress(float progress);

private:
    platform::FrameTask Countdown();
    bool Ready();

    // One countdown at a time: a show refused before its run would otherwise
    // leave a task waiting for ever beside the next one.
    platform::TaskHandle countdown_;
    ReferenceReport report_;
};
