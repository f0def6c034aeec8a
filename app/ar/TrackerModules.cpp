/*
 * Plays an animation, a narration or a video while its target is tracked, and offers a replay once
 * it has run out. The tracker reports finds and delayed losses to each module, and its replay
 * event leads back into Replay. All three share isFinished: while it is down a find plays the
 * content, and once it is up a find only brings back the replay offer. Replay lowers the flag
 * first and then, if the target is in view, goes through OnTargetFound again.
 */
#include "app/ar/TrackerModules.h"

#include "app/ar/ARTracking.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"

namespace app {

using platform::Debug;

// ---------------------------------------------------------------- base

void TrackerModule::Awake() {
    // Replay is virtual, so this one listener reaches the subclass's version. A subclass with its
    // own Awake must call this one, or its replay is not connected.
    if (AR_BaseTracker* t = baseTracker.get()) t->onReplay.AddListener([this] { Replay(); }, this);
}

void TrackerModule::Replay() { isFinished = false; }

void TrackerModule::OnTargetFound() {
    if (isFinished)
        if (AR_BaseTracker* t = baseTracker.get()) t->OnShowReplay();
}

void TrackerModule::OnDelayedLost() {
    if (isFinished) Debug::Log("Animation Delay Lost. Finished");
}

// ---------------------------------------------------------------- animation

void AnimationTrackerModule::Start() {
    // Speed 0 holds the animation still until the target is first found.
    if (platform::Animator* a = player.get()) a->speed = 0;
}

void AnimationTrackerModule::OnTargetFound() {
    if (!isFinished)
        if (platform::Animator* a = player.get()) a->speed = 1;
    TrackerModule::OnTargetFound();
}

void AnimationTrackerModule::OnDelayedLost() {
    TrackerModule::OnDelayedLost();
    if (platform::Animator* a = player.get()) a->speed = 0;
}

void AnimationTrackerModule::OnAnimationFinished() {
    isFinished = true;
    if (AR_BaseTracker* t = baseTracker.get()) t->OnShowReplay();
}

void AnimationTrackerModule::Replay() {
    Debug::Log("Animation Replay");
    // Has to come before OnTargetFound, which would otherwise offer the replay again instead of
    // playing. Out of view, playback waits for the next find.
    isFinished = false;
    if (platform::Animator* a = player.get(); a && !onResetString.empty()) a->SetTrigger(onResetString);
    if (AR_BaseTracker* t = baseTracker.get(); t && t->isTracked()) OnTargetFound();
}

// ---------------------------------------------------------------- audio

void AudioTrackerModule::Awake() {
    TrackerModule::Awake();
    if (englishWelshClips.empty()) {
        Debug::LogError("AudioTrackerModule: no narration clip", this);
    } else if (platform::AudioSource* source = player.get()) {
        source->SetClip(englishWelshClips[0]);
    }
    audioEndCheck = {};
}

void AudioTrackerModule::Start() {
    if (KToggle* t = tAudioShow.get()) t->QuickHide();
}

// The end of the narration is timed rather than reported by the source, so the wait must match
// what is left of the clip and must be stopped whenever the audio pauses.
platform::FrameTask AudioTrackerModule::EndCheck(float seconds) {
    co_await platform::WaitForSeconds{seconds};
    EndReached();
}

void AudioTrackerModule::OnTargetFound() {
    platform::AudioSource* source = player.get();
    if (!isFinished && source) {
        Debug::Log("Audio Target found. not finished");
        const float length = source->clip() ? source->clip()->length() : 0.0f;
        float wait = length;
        if (audioEndCheck) {
            Debug::Log("Continue");
            // The position is read before Play and set again after it, so playback goes on from
            // there. At 12 s into a clip of 30 s the new end check waits 18 s. Without a clip the
            // length is 0 and the end comes almost at once.
            const float at = source->time();
            source->Play();
            source->SetTime(at);
            wait = length - at;
        } else {
            Debug::Log("start from start");
            source->Play();
        }
        // The earlier check would end the narration early: it goes before the new one.
        KCouroutine::StopIfNotNull(&audioEndCheck, this);
        audioEndCheck = StartCoroutine(EndCheck(wait));
        if (KToggle* t = tAudioShow.get()) t->Show();
    }
    TrackerModule::OnTargetFound();
}

void AudioTrackerModule::OnDelayedLost() {
    TrackerModule::OnDelayedLost();
    // Stopped even when finished; left running, it would declare the end while the audio stands
    // paused.
    KCouroutine::StopIfNotNull(&audioEndCheck, this);
    if (isFinished) return;
    if (KToggle* t = tAudioShow.get()) t->Hide();
    if (platform::AudioSource* source = player.get()) source->Pause();
}

void AudioTrackerModule::EndReached() {
    Debug::Log("Audio EndReached");
    isFinished = true;
    if (AR_BaseTracker* t = baseTracker.get()) t->OnShowReplay();
}

void AudioTrackerModule::Replay() {
    isFinished = false;
    if (AR_BaseTracker* t = baseTracker.get(); t && t->isTracked()) OnTargetFound();
}

// ---------------------------------------------------------------- video

void VideoTrackerModule::Awake() {
    TrackerModule::Awake();
    platform::VideoPlayer* video = player.get();
    if (!video) return;
    if (englishWelshClips.empty()) Debug::LogError("VideoTrackerModule: no video clip", this);
    else video->url = englishWelshClips[0];
    // Both listeners are in place before Prepare, so its completion cannot be missed.
    video->loopPointReached.AddListener([this](platform::VideoPlayer* p) { Player_loopPointReached(p); }, this);
    video->prepareCompleted.AddListener([this](platform::VideoPlayer* p) { Player_prepareCompleted(p); }, this);
    // Ready before the target is found.
    video->Prepare();
}

void VideoTrackerModule::Start() {
    if (KToggle* t = tVideoShow.get()) t->QuickHide();
}

void VideoTrackerModule::Player_prepareCompleted(platform::VideoPlayer*) { Debug::Log("Player_prepareCompleted"); }

void VideoTrackerModule::OnTargetFound() {
    if (!isFinished) {
        if (platform::VideoPlayer* video = player.get()) video->Play();
        if (KToggle* t = tVideoShow.get()) t->Show();
    }
    TrackerModule::OnTargetFound();
}

void VideoTrackerModule::OnDelayedLost() {
    // A finished video stays shown and is not paused; only an unfinished one is hidden and held
    // for the next find.
    if (!isFinished) {
        if (KToggle* t = tVideoShow.get()) t->Hide();
        if (platform::VideoPlayer* video = player.get()) video->Pause();
    }
    TrackerModule::OnDelayedLost();
}

// Reaching the loop point is taken as the end of the video, and from here a find no longer plays
// it.
void VideoTrackerModule::Player_loopPointReached(platform::VideoPlayer*) {
    Debug::Log("Player_loopPointReached");
    isFinished = true;
    if (AR_BaseTracker* t = baseTracker.get()) t->OnShowReplay();
}

void VideoTrackerModule::Replay() {
    isFinished = false;
    if (AR_BaseTracker* t = baseTracker.get(); t && t->isTracked()) {
        // Stopped first, so that the Play inside OnTargetFound is a fresh start and not a
        // continuation.
        if (platform::VideoPlayer* video = player.get()) video->Stop();
        OnTargetFound();
    }
}

}  // namespace app
