#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/scene/anim/Animator.h"
#include "platform/services/audio/AudioSource.h"

namespace app {

// What a model does as its target is found and lost, for placements other
// than the AR smooth placement (a figure drawn on the UI, say).
class ARPlacement {
public:
    virtual ~ARPlacement() = default;
    virtual void OnTracked() = 0;
    virtual void OnLost() = 0;
};

class Ember_AR_Base : public platform::Component {
public:
    // An AR_SmoothPlacement, or another component that is an ARPlacement.
    platform::Ref<platform::Component> smoothPlacement;

    virtual void OnTrackingFound() {}
    virtual void OnTrackingLost() {}

protected:
    void PlacementTracked();
    void PlacementLost();
};

class Ember_AR_Model_Controller : public Ember_AR_Base {
public:
    void OnTrackingFound() override;
    void OnTrackingLost() override;
};

// An animated model with its narration in English or Welsh. Short losses of
// tracking change nothing; after lostTrackingIgnoreTime it pauses, after
// lostTrackingResetTime it stops and rewinds.
class Ember_AR_Animation : public Ember_AR_Base {
public:
    float lostTrackingIgnoreTime = 0.5f;
    float lostTrackingResetTime = 3;
    platform::TaskHandle lostTrackingTask;
    bool hasLostTrackingTask = false;
    float lostTrackingTime = 0;
    bool useEnglish = true;
    platform::Ref<platform::AudioSource> audioSourceEnglish;
    platform::Ref<platform::AudioSource> audioSourceWelsh;
    platform::Ref<platform::AudioSource> audioSourceToUse;
    platform::Ref<platform::Animator> animationController;

    void OnTrackingFound() override;
    void OnTrackingLost() override;
    virtual void PauseAnimation();
    virtual void PlayAnimation();
    virtual void StopAnimation();
    virtual void ResetAnimation();
    virtual void LostTrackerRecovered();

protected:
    void Start() override;

private:
    platform::FrameTask LostTrackingTimer();
};

// An animated feature whose talking audio animation events start and stop;
// a loss freezes it, and stops it after 2 seconds (at once once complete).
class ARAnimationController : public platform::Component {
public:
    platform::Ref<platform::Animator> featureAnimation;
    platform::Ref<platform::AudioSource> animationAudio;
    bool isPlaying = false;
    int32_t animationHash = 0;
    bool complete = false;
    platform::Ref<platform::GameObject> prop;
    platform::TaskHandle TimedResetIE;

    void On_Tracked();
    void On_Lost();
    void On_Stop();
    void Start_Talking();
    void Stop_Talking();
    void onComplete() { complete = true; }
    void Show_Prop();
    void Show_Artefact();
    void Show_Arrow();
    void Replay();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::FrameTask TimedReset();
};

// Drives an animator by an id and two triggers.
class AnimatorBasicState : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    std::string nextString = "Next";
    std::string changeString = "Change";
    std::string idString = "ID";
    int32_t startingID = -1;
    int32_t nextHash = 0, changeHash = 0, idHash = 0;

    void ChangeTo(int ID);
    void Next();

protected:
    void Start() override;
};

// Sets "Offset" of every animator on the object and below to a random 0..1,
// so identical animations do not run in step.
class AnimatorGroupOffset : public platform::Component {
protected:
    void Start() override;
};

// Turns its object to a camera after every update.
class SimpleBillboard : public platform::Component {
public:
    enum class Type { Full = 0, XZ = 1, Y = 2 };
    Type type = Type::Full;
    platform::Ref<platform::Transform> cam;

protected:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace app
