/*
 * Drives an audio source from toggle progress, either its volume or its playback position. Linking
 * stores the host as well as the source, because TM_Au_Time starts its delayed pause on that host.
 */
#include "toolkit/animation/TM_Audio.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "toolkit/animation/KCouroutine.h"

using platform::AudioSource;
using platform::Component;
using platform::Mathf;

bool TMB_AudioSource::Link(Component* host) {
    // Set even when the source is already assigned, so the most recently linked host is the one
    // used.
    mono.Reset(host);
    if (!auSrc) auSrc.Reset(module_targets::First<AudioSource>(host));
    return static_cast<bool>(auSrc);
}

void TMB_AudioSource::HardLink(Component* host) {
    mono.Reset(host);
    auSrc.Reset(module_targets::First<AudioSource>(host));
}

void TM_Au_Volume::Execute(float progress) {
    if (!enabled) return;
    float c = Factor(progress);
    AudioSource* source = auSrc.get();
    if (!source) return ReportMissingTarget();
    source->SetVolume(Mathf::LerpUnclamped(volumeOff, volumeOn, c));
}

void TM_Au_Time::Execute(float progress) {
    if (!enabled) return;
    // A negative lastPos means there was no earlier step, so the change counts as 0. Moving from
    // 0.50 to 0.51 later gives 0.01, which exceeds deltaTrigger and starts a stopped source.
    float delta = lastPos < 0 ? 0 : std::fabs(lastPos - progress);
    lastPos = progress;
    float c = Factor(progress);
    AudioSource* source = auSrc.get();
    if (!source) return ReportMissingTarget();
    if (delta > deltaTrigger && !source->isPlaying()) source->Play();

    // The host is the toggle that Link remembered; a module added without
    // linking pauses through its owning toggle instead.
    Component* host = mono ? mono.get() : owner();
    if (host) {
        // The task runs later, so it captures a Ref and checks it again before pausing.
        platform::Ref<AudioSource> paused(source);
        autoPause = KCouroutine::Start_WaitDo(
            autoPause, autoPauseTime,
            [paused] {
                if (AudioSource* s = paused.get()) s->Pause();
            },
            host);
    } else {
        ReportMissingTarget();
    }
    source->SetTime(Mathf::LerpUnclamped(timeOff, timeOn, c));
}
