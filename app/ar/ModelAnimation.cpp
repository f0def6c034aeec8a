/*
 * Plays a model's animation and narration as its target is found and lost, with some small
 * animator and camera-facing helpers below. A loss first pauses or freezes the model and, if it
 * lasts, stops it; a coroutine times this and the next find cancels it. Two independent
 * controllers work this way, one through the animator's ShouldAnim flag and one through
 * Is_Tracking, each with its own timer handle and state. Audio, animator and prop references are
 * tested before use, so a model lacking one still runs the rest.
 */
#include "app/ar/ModelAnimation.h"

#include "app/ar/ARTracking.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Renderer.h"
#include "toolkit/core/Extentions.h"

namespace app {

using platform::Debug;

// ---------------------------------------------------------------- Ember_AR_Base

void Ember_AR_Base::PlacementTracked() {
    // The reference is a plain component, so its kind is found by casting: AR_SmoothPlacement
    // first, then anything that implements ARPlacement. A null reference or an unrelated component
    // fails both casts and nothing is told.
    platform::Component* c = smoothPlacement.get();
    if (auto* smooth = dynamic_cast<AR_SmoothPlacement*>(c)) smooth->OnTracked();
    else if (auto* other = dynamic_cast<ARPlacement*>(c)) other->OnTracked();
}

void Ember_AR_Base::PlacementLost() {
    platform::Component* c = smoothPlacement.get();
    if (auto* smooth = dynamic_cast<AR_SmoothPlacement*>(c)) smooth->OnLost();
    else if (auto* other = dynamic_cast<ARPlacement*>(c)) other->OnLost();
}

// ---------------------------------------------------------------- Ember_AR_Model_Controller

void Ember_AR_Model_Controller::OnTrackingFound() {
    Debug::Log("EmberARModelTracker Found", this);
    PlacementTracked();
}

void Ember_AR_Model_Controller::OnTrackingLost() {
    Debug::Log("EmberARModelTracker Lost", this);
    PlacementLost();
}

// ---------------------------------------------------------------- Ember_AR_Animation

void Ember_AR_Animation::Start() {
    // The language is settled once, here; changing useEnglish later does not switch the narration.
    platform::Animator* a = animationController.get();
    if (useEnglish) {
        if (a) a->SetBool("EnglishAnimation", true);
        audioSourceToUse = audioSourceEnglish;
    } else {
        if (a) a->SetBool("WelshAnimation", true);
        audioSourceToUse = audioSourceWelsh;
    }
}

void Ember_AR_Animation::OnTrackingFound() {
    Debug::Log("EmberARBaseTracker Found", this);
    PlacementTracked();
    // The flag stays up even after the timer has run to its end, so a return after a full stop
    // passes here too. lostTrackingTime still holds the length of the loss: with the default limit
    // of 0.5, a loss of 0.3 s skips the recovery step and one of 1.2 s takes it.
    if (hasLostTrackingTask) {
        StopCoroutine(lostTrackingTask);
        lostTrackingTask = {};
        hasLostTrackingTask = false;
        if (lostTrackingTime > lostTrackingIgnoreTime) LostTrackerRecovered();
    }
    PlayAnimation();
}

void Ember_AR_Animation::OnTrackingLost() {
    Debug::Log("EmberARBaseTracker Lost", this);
    PlacementLost();
    // A second loss without a found in between restarts the count.
    StopCoroutine(lostTrackingTask);
    lostTrackingTask = StartCoroutine(LostTrackingTimer());
    hasLostTrackingTask = true;
}

// Counts the loss frame by frame, both limits measured from the loss itself. With the defaults,
// the first frame past 0.5 s pauses, and a later frame past 3 s stops, resets and ends the task.
// The stages take separate passes, so a single long frame of 4 s only pauses and the stop follows
// on the next one.
platform::FrameTask Ember_AR_Animation::LostTrackingTimer() {
    lostTrackingTime = 0;
    bool resetStage = false;
    for (;;) {
        lostTrackingTime += platform::Time::deltaTime();
        if (resetStage) {
            if (lostTrackingTime > lostTrackingResetTime) {
                StopAnimation();
                ResetAnimation();
                co_return;
            }
        } else if (lostTrackingTime > lostTrackingIgnoreTime) {
            PauseAnimation();
            resetStage = true;
        }
        co_await platform::NextFrame{};
    }
}

void Ember_AR_Animation::PauseAnimation() {
    Debug::Log("Pausing Animation", this);
    if (platform::AudioSource* s = audioSourceToUse.get()) s->Pause();
    if (platform::Animator* a = animationController.get()) a->speed = 0;
}

// Serves start, resume and recovery, and may run twice in one find, so audio that is already
// playing is left alone. The speed returns to 1 because PauseAnimation set it to 0.
void Ember_AR_Animation::PlayAnimation() {
    Debug::Log("Playing Animation", this);
    if (platform::AudioSource* s = audioSourceToUse.get()) {
        // From a pause it goes on where it was; from a stop, from its start.
        if (s->state() == platform::PlayState::Paused) s->UnPause();
        else if (!s->isPlaying()) s->Play();
    }
    if (platform::Animator* a = animationController.get()) {
        a->SetEnabled(true);
        a->speed = 1;
        a->SetBool("ShouldAnim", true);
    }
}

void Ember_AR_Animation::StopAnimation() {
    Debug::Log("Stopping Animation", this);
    if (platform::AudioSource* s = audioSourceToUse.get()) s->Stop();
    if (platform::Animator* a = animationController.get()) a->SetBool("ShouldAnim", false);
}

void Ember_AR_Animation::ResetAnimation() {
    Debug::Log("Resetting Animation", this);
    if (platform::AudioSource* s = audioSourceToUse.get()) s->SetTime(0);
    if (platform::Animator* a = animationController.get()) a->SetBool("ShouldAnim", false);
}

void Ember_AR_Animation::LostTrackerRecovered() {
    Debug::Log("Lost Tracker Recovered !", this);
    PlayAnimation();
}

// ---------------------------------------------------------------- ARAnimationController

void ARAnimationController::Awake() { animationHash = platform::Animator::StringToHash("Is_Tracking"); }

void ARAnimationController::OnEnable() {
    if (prop) prop->SetActive(false);
}

void ARAnimationController::OnDisable() {
    if (prop) prop->SetActive(false);
}

// Chooses between starting and resuming. With the animator's flag down or no talk under way, it
// raises the flag and leaves the audio to Start_Talking; with a talk under way, it resumes the
// audio that On_Lost paused.
void ARAnimationController::On_Tracked() {
    platform::Animator* a = featureAnimation.get();
    const bool tracking = a && a->GetBool(animationHash);
    Debug::Log(std::string("Animation start jump up / Display : ") + (tracking ? "True" : "False"), this);
    complete = false;
    // A reset still pending from the last loss would otherwise stop the model up to 2 seconds
    // after its return.
    StopCoroutine(TimedResetIE);
    TimedResetIE = {};
    if (!tracking || !isPlaying) {
        if (a) a->SetBool(animationHash, true);
    } else if (platform::AudioSource* s = animationAudio.get(); s && !s->isPlaying()) {
        if (s->state() == platform::PlayState::Paused) s->UnPause();
        else s->Play();
    }
    if (a) a->speed = 1;
}

void ARAnimationController::On_Lost() {
    if (platform::Animator* a = featureAnimation.get()) a->speed = 0;
    if (platform::AudioSource* s = animationAudio.get()) s->Pause();
    if (complete) {
        On_Stop();
        return;
    }
    // Replaces a count already running, so after two losses in a row the 2 seconds run from the
    // later one.
    StopCoroutine(TimedResetIE);
    TimedResetIE = StartCoroutine(TimedReset());
}

platform::FrameTask ARAnimationController::TimedReset() {
    co_await platform::WaitForSeconds{2};
    TimedResetIE = {};
    On_Stop();
}

// The speed goes back to 1 because On_Lost set it to 0, and a frozen animator would not act on the
// lowered flag. With isPlaying down, the next On_Tracked starts afresh instead of resuming.
void ARAnimationController::On_Stop() {
    if (platform::Animator* a = featureAnimation.get()) {
        a->SetBool(animationHash, false);
        a->speed = 1;
    }
    if (platform::AudioSource* s = animationAudio.get()) s->Stop();
    isPlaying = false;
    if (prop) prop->SetActive(false);
}

void ARAnimationController::Start_Talking() {
    platform::Animator* a = featureAnimation.get();
    // Once On_Stop has lowered the flag, a late call must not start the talk again.
    if (!a || !a->GetBool(animationHash)) return;
    if (platform::AudioSource* s = animationAudio.get()) s->Play();
    isPlaying = true;
}

void ARAnimationController::Stop_Talking() {
    if (platform::AudioSource* s = animationAudio.get()) s->Stop();
    isPlaying = false;
    complete = true;
}

void ARAnimationController::Show_Prop() {
    if (prop) prop->SetActive(true);
}
void ARAnimationController::Show_Artefact() { Debug::Log("Show Artefact", this); }
void ARAnimationController::Show_Arrow() { Debug::Log("Show Arrow", this); }

void ARAnimationController::Replay() {
    if (platform::Animator* a = featureAnimation.get()) a->SetTrigger("Replay");
}

// ---------------------------------------------------------------- AnimatorBasicState

void AnimatorBasicState::Start() {
    nextHash = platform::Animator::StringToHash(nextString);
    changeHash = platform::Animator::StringToHash(changeString);
    idHash = platform::Animator::StringToHash(idString);
    if (!anim) anim = gameObject()->GetComponent<platform::Animator>();
    if (startingID >= 0) ChangeTo(startingID);
}

void AnimatorBasicState::ChangeTo(int ID) {
    if (!anim) return;
    // The id is set before the trigger, so the transition that the trigger sets off already sees
    // the new value.
    anim->SetInteger(idString, ID);
    anim->SetTrigger(changeString);
}

void AnimatorBasicState::Next() {
    if (anim) anim->SetTrigger(nextString);
}

// ---------------------------------------------------------------- AnimatorGroupOffset

void AnimatorGroupOffset::Start() {
    for (auto* a : gameObject()->GetComponentsInChildren<platform::Animator>(true))
        a->SetFloat("Offset", platform::Random::value());
}

// ---------------------------------------------------------------- SimpleBillboard

void SimpleBillboard::Start() {
    // A camera assigned beforehand wins, then the main camera, then the first in the list. The
    // choice is made once; a later change of main camera is not followed.
    if (cam) return;
    platform::Camera* c = platform::Camera::main();
    if (!c && !platform::Camera::allCameras().empty()) c = platform::Camera::allCameras().front();
    if (!c) {
        Debug::Log("NO billboad camera found", this);
        SetEnabled(false);
        return;
    }
    cam = c->transform();
}

void SimpleBillboard::LateUpdate() {
    platform::Transform* target = cam.get();
    if (!target) return;
    switch (type) {
        case Type::Full: transform()->LookAt(target->position()); break;
        case Type::XZ: Kest::TreeExtentions::LookAtFlatXZ(transform(), target->position()); break;
        case Type::Y: Kest::TreeExtentions::LookAtFlatY(transform(), target->position()); break;
    }
}

}  // namespace app
