#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KUI_Button.h"

namespace Kest {

// The narration control of the trail screens: a play/pause button, a progress
// line across its track and a label counting down the time left. Line and
// label are read from the audio source's own play position every frame, so
// they stay with the sound whatever the time scale or a late start does.
class KUI_MediaPlayer : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::AudioSource> audioSource;
    std::shared_ptr<platform::AudioClip> audioClip;
    float audioTime = 0;
    // The time left as last shown (not the time played).
    float elapsedTime = 0;
    // Shown = playing (pause symbol), hidden = paused (play symbol).
    platform::Ref<KToggle> playPauseToggle;
    platform::Ref<KToggle> audioLineToggle;
    platform::Ref<platform::RichTextLabel> timeText;
    bool isPlaying = false;
    // The line's track; its width at creation is the full width of the line.
    platform::Ref<platform::RectTransform> audioLineRT;
    // Switched off while there is nothing to play.
    platform::Ref<KUI_TButton> playPauseButton;
    // Shows the speed (may be none).
    platform::Ref<platform::RichTextLabel> speedText;
    // What a screen reader says of the button and of the speed (may be none).
    platform::Ref<platform::Accessible> playPauseDescription;
    platform::Ref<platform::Accessible> speedDescription;
    // What the two descriptions say, in the visitor's language; `speedLabel`'s {0} is the speed ("1.25x").
    std::string playLabel, pauseLabel, speedLabel;
    // Fired once each time the sound plays to its end (usage records listen).
    platform::KestEvent audioPlayedToEnd;

    virtual void Play();
    virtual void Pause();
    virtual void SetNewClip();
    // The base ignores it.
    virtual void SetAudioFinishAction(Action action);

    void PlayPause();
    void ResetClip();
    // Moves the narration to `seconds` (clamped to the clip), playing or not;
    // line, label and transcript follow at once.
    void SeekTo(float seconds);
    // Back `seconds` (10 on the page's button), not before the start.
    void SkipBack(float seconds = 10);
    // The place in the clip now, seconds.
    float playedTime() const;
    // Playback speed, pitch kept; stays for the next clips of this player.
    float speed() const { return speed_; }
    void SetSpeed(float speed);
    // The next of 0.75x, 1x, 1.25x, 1.5x (after 1.5x, 0.75x again).
    void NextSpeed();
    // "1x", "1.25x": what the speed button shows.
    static std::string FormatSpeed(float speed);
    // Nothing to play (a panel without its sound): no clip on the source, the
    // button switched off and the time shown as "--:--", so no earlier narration plays on.
    void ClearClip();

    // "mm:ss" of a time span: minutes and whole seconds, hours not shown.
    static std::string FormatTime(float seconds);

protected:
    void Awake() override;
    // Called once when the sound reaches its end while playing.
    virtual void OnAudioFinished() {}

    void SetClipAndLength(bool keepLengthWithoutClip);
    void StopLabelTask();

    platform::TaskHandle timeTextTask;

private:
    // One frame of following the sound; false once it has ended.
    bool FollowAudio();
    void ShowTimeLeft(float seconds);
    void Describe(bool playing);

    // The line's width module, set up once the line is known (the scene gives it after creating the player).
    TM_RcT_SizeX* LineSizer();

    TM_RcT_SizeX* audioLineSizer_ = nullptr;
    bool following_ = false;
    float speed_ = 1;
};

// The player's track: pressing or dragging along it moves the narration there.
class KUI_MediaScrubber : public platform::Component,
                          public platform::IPointerDownHandler,
                          public platform::IInitializePotentialDragHandler,
                          public platform::IBeginDragHandler,
                          public platform::IDragHandler {
public:
    platform::Ref<KUI_MediaPlayer> player;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnInitializePotentialDrag(platform::PointerEventData& e) override;
    void OnBeginDrag(platform::PointerEventData&) override {}
    void OnDrag(platform::PointerEventData& e) override;
    // The fraction of the track under a screen point (0 at its left end).
    float FractionAt(platform::Vector2 screen) const;

private:
    void SeekAt(platform::Vector2 screen);
};

// The tapestry page's player: a pulsing circle behind the button while playing.
class KUI_MediaPlayer_Tapestry : public KUI_MediaPlayer {
public:
    platform::Ref<KToggle> backgroundCircle;

    void Play() override;
    void Pause() override;
    // Without a clip the previous length stays.
    void SetNewClip() override;
    // Run when the narration has played to its end.
    void SetAudioFinishAction(Action action) override;

protected:
    void OnAudioFinished() override;

private:
    Action finishAction_;
};

}  // namespace Kest
