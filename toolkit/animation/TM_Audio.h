#pragma once

#include "platform/core/FrameTask.h"
#include "platform/services/audio/AudioSource.h"
#include "toolkit/animation/T_Module.h"

// Target base of the audio modules: the first audio source on the host or its
// active descendants, and the host that runs their frame tasks.
class TMB_AudioSource : public T_Module {
public:
    platform::Ref<platform::AudioSource> auSrc;
    platform::Ref<platform::Component> mono;

    bool Link(platform::Component* host) override;
    void HardLink(platform::Component* host) override;
};

class TM_Au_Volume : public TMB_AudioSource {
public:
    float volumeOff = 0;
    float volumeOn = 0;

    void Execute(float progress) override;
};

// Scrubs the clip with the toggle: moving plays it from the matching position,
// and it pauses autoPauseTime seconds after the toggle stops moving.
class TM_Au_Time : public TMB_AudioSource {
public:
    float timeOff = 0;
    float timeOn = 0;
    // Below 0 until the first step, which therefore never starts playback.
    float lastPos = -1;
    float autoPauseTime = 0;

    void Execute(float progress) override;

private:
    platform::TaskHandle autoPause;
    float deltaTrigger = 0.00075f;
};
