#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/anim/Animator.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/video/VideoPlayer.h"
#include "toolkit/animation/KToggle.h"

namespace app {

class AR_BaseTracker;

// One medium played on a recognised image. A short loss lets it run on; only the
// delayed loss pauses it. Played to its end it is finished until a replay.
class TrackerModule : public platform::Component {
public:
    platform::Ref<AR_BaseTracker> baseTracker;
    bool isFinished = false;

    virtual void Replay();
    virtual void OnTargetFound();
    virtual void OnTargetLost() {}
    virtual void OnDelayedLost();

    // "translations_English": the only language of this guide, so entry 0.
    static constexpr const char* kLanguageKey = "translations_English";

protected:
    void Awake() override;
};

class AnimationTrackerModule : public TrackerModule {
public:
    platform::Ref<platform::Animator> player;
    std::string onResetString;

    void Replay() override;
    void OnTargetFound() override;
    void OnDelayedLost() override;
    void OnAnimationFinished();

protected:
    void Start() override;
};

class AudioTrackerModule : public TrackerModule {
public:
    platform::Ref<platform::AudioSource> player;
    std::vector<std::shared_ptr<platform::AudioClip>> englishWelshClips;
    platform::Ref<KToggle> tAudioShow;
    platform::TaskHandle audioEndCheck;

    void Replay() override;
    void OnTargetFound() override;
    void OnDelayedLost() override;
    void EndReached();

protected:
    void Awake() override;
    void Start() override;

private:
    platform::FrameTask EndCheck(float seconds);
};

// A video on the target: paused by the delayed loss, resumed where it was by the next found.
class VideoTrackerModule : public TrackerModule {
public:
    platform::Ref<platform::VideoPlayer> player;
    // Paths of the clips (content folder): entry 0 English, entry 1 Welsh.
    std::vector<std::string> englishWelshClips;
    platform::Ref<KToggle> tVideoShow;

    void Replay() override;
    void OnTargetFound() override;
    void OnDelayedLost() override;
    void Player_prepareCompleted(platform::VideoPlayer* player);
    void Player_loopPointReached(platform::VideoPlayer* player);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace app
