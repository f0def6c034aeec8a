/*
 * Plays a clip and keeps a progress line and a countdown label in step with the audio source. Play
 * starts a repeating task that calls FollowAudio until the sound ends or the player is paused, and
 * the task's last step reports a natural end. SetClipAndLength supplies audioTime, against which
 * line and label are measured, so a clip has to be set before playing. Pause, ResetClip and
 * ClearClip stop the task. The tapestry form adds a looping circle and an action to run at the
 * end.
 */
#include "toolkit/ui/KUI_MediaPlayer.h"

#include <cmath>
#include <cstdio>

#include "platform/AnimationCurve.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

std::string KUI_MediaPlayer::FormatTime(float seconds) {
    // NaN, infinite and negative spans are shown as 00:00.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Whole milliseconds first, so 95.4 read back as 95.39999 stays 95.4.
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    // The division drops the fraction: 95.4 seconds gives 95400 ms, then 95, shown as "01:35".
    // Minutes wrap at 60, so 3725 seconds reads "02:05".
    long long whole = ms / 1000;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (whole / 60) % 60, whole % 60);
    return buf;
}

void KUI_MediaPlayer::Awake() {
    KToggle* line = audioLineToggle.get();
    if (!line) {
        platform::Debug::LogError("Media player " + gameObject()->GetPath() + " has no progress line", this);
        return;
    }
    audioLineSizer_ = line->GetModuleOfType<TM_RcT_SizeX>();
    if (!audioLineSizer_) {
        // The line needs a width module; a plain one grows linearly with the sound.
        auto sizer = std::make_unique<TM_RcT_SizeX>();
        sizer->curve = platform::AnimationCurve::Linear(0, 0, 1, 1);
        sizer->rtrSrc.Reset(dynamic_cast<platform::RectTransform*>(line->transform()));
        // The toggle takes ownership of the module; audioLineSizer_ is just a borrowed pointer.
        audioLineSizer_ = line->AddModule(std::move(sizer));
    }
    // The line runs from no width to the full track: with the linear curve, a 300-unit track at
    // progress 0.25 shows 75 units.
    audioLineSizer_->sizeXOff = 0;
    audioLineSizer_->sizeXOn = audioLineRT ? audioLineRT->rect().width : 0;
}

void KUI_MediaPlayer::ShowTimeLeft(float seconds) {
    elapsedTime = seconds;
    if (timeText) timeText->SetText(FormatTime(seconds));
}

void KUI_MediaPlayer::SetClipAndLength(bool keepLengthWithoutClip) {
    if (audioSource) audioSource->SetClip(audioClip);
    if (audioClip && playPauseButton) playPauseButton->SetInteractable(true);
    if (audioClip) audioTime = audioClip->length();
    else if (!keepLengthWithoutClip) audioTime = 0;
    // Before playback the time left is the whole length, so the label starts from there.
    ShowTimeLeft(audioTime);
    if (audioLineToggle) audioLineToggle->time = audioTime;
}

void KUI_MediaPlayer::SetNewClip() { SetClipAndLength(false); }

void KUI_MediaPlayer::SetAudioFinishAction(Action) {}

bool KUI_MediaPlayer::FollowAudio() {
    platform::AudioSource* source = audioSource.get();
    // A paused source does not count as ended; a missing source, a missing clip or a stopped
    // source does.
    bool ended = !source || !source->clip() || source->state() == platform::PlayState::Stopped;
    // Once ended, the full length is used instead of the source's position, which gives a full
    // line and 00:00. While playing, 30 of 120 seconds gives progress 0.25 and a label of 01:30.
    float played = ended ? audioTime : platform::Mathf::Clamp(source->time(), 0.0f, audioTime);
    // A zero length counts as complete, which also avoids dividing by zero.
    if (audioLineToggle) audioLineToggle->ExecuteNoCallbacks(audioTime > 0 ? played / audioTime : 1.0f);
    ShowTimeLeft(audioTime - played);
    return !ended;
}

void KUI_MediaPlayer::StopLabelTask() { KCouroutine::StopIfNotNull(&timeTextTask, this); }

void KUI_MediaPlayer::Play() {
    // The button's look follows the state, never flips: two Plays still show the pause symbol.
    if (playPauseToggle) playPauseToggle->Show();
    // The flag is set by hand because the line is moved by FollowAudio, not opened by a Show.
    if (audioLineToggle) audioLineToggle->isOpen = true;
    platform::AudioSource* source = audioSource.get();
    // Play after a pause resumes; a source already playing goes on.
    if (source && source->state() != platform::PlayState::Playing) source->Play();
    if (!source) platform::Debug::LogError("Media player " + gameObject()->GetPath() + " has no audio source", this);
    isPlaying = true;
    // Noted at the start, since FollowAudio reports a Play without a clip as ended at once and
    // that must not count as a sound played to its end.
    bool hadSound = source && source->clip();
    // The loop's condition reads this, so it must be true before the task starts.
    following_ = true;
    timeTextTask = KCouroutine::Start_WhileDo(
        timeTextTask, [this] { return isPlaying && following_; },
        [this] { following_ = FollowAudio(); },
        [this, hadSound] {
            // The sound has played out: the player stays "playing" with a full
            // line and 00:00 until paused or reset.
            if (hadSound && isPlaying) {
                // Listeners are told before the subclass hook runs.
                audioPlayedToEnd.Invoke();
                OnAudioFinished();
            }
        },
        this);
}

void KUI_MediaPlayer::Pause() {
    if (audioSource) audioSource->Pause();
    if (audioLineToggle) audioLineToggle->ForceKillAll();
    if (playPauseToggle) playPauseToggle->Hide();
    StopLabelTask();
    // The label and line show the very place the sound stopped at.
    if (isPlaying && audioSource && audioSource->state() == platform::PlayState::Paused) FollowAudio();
    // Cleared last, because the check above uses it to tell whether there was playback to follow.
    isPlaying = false;
}

void KUI_MediaPlayer::PlayPause() {
    // After the sound has played out isPlaying is still true, so the next call pauses and the one
    // after it plays again.
    if (isPlaying) Pause();
    else Play();
}

void KUI_MediaPlayer::ResetClip() {
    isPlaying = false;
    if (playPauseToggle) playPauseToggle->Hide();
    if (audioLineToggle) audioLineToggle->QuickHide();
    StopLabelTask();
    // A new clip on the source also stops and rewinds it.
    SetNewClip();
}

void KUI_MediaPlayer::ClearClip() {
    // Pause is virtual, so the tapestry player also winds down its circle here.
    if (isPlaying) Pause();
    isPlaying = false;
    StopLabelTask();
    if (playPauseToggle) playPauseToggle->QuickHide();
    if (audioLineToggle) audioLineToggle->QuickHide();
    audioClip = nullptr;
    if (audioSource) {
        audioSource->Stop();
        audioSource->SetClip(nullptr);
    }
    audioTime = 0;
    elapsedTime = 0;
    if (audioLineToggle) audioLineToggle->time = 0;
    if (timeText) timeText->SetText("--:--");
    // The button stays off until SetClipAndLength is given a clip.
    if (playPauseButton) playPauseButton->SetInteractable(false);
}

// ---------------------------------------------------------------- KUI_MediaPlayer_Tapestry

void KUI_MediaPlayer_Tapestry::SetNewClip() {
    SetClipAndLength(true);
    if (backgroundCircle) {
        // The loop is stopped before hiding so that it does not bring the circle back.
        backgroundCircle->StopLoop();
        backgroundCircle->QuickHide();
    }
}

void KUI_MediaPlayer_Tapestry::Play() {
    KUI_MediaPlayer::Play();
    if (backgroundCircle) backgroundCircle->StartLoop();
}

void KUI_MediaPlayer_Tapestry::Pause() {
    KUI_MediaPlayer::Pause();
    KToggle* circle = backgroundCircle.get();
    if (!circle) return;
    circle->StopLoop();
    // The pulse ends by the shorter way: at progress 0.3 it shrinks back, at 0.7 it finishes
    // opening and then vanishes at once.
    if (circle->progress < 0.5f) {
        circle->Hide();
    } else {
        platform::Ref<KToggle> keep(circle);
        circle->Show([keep] {
            if (keep) keep->QuickHide();
        });
    }
}

// The action is kept after it runs, so it fires at each natural end until it is replaced; an empty
// one turns it off.
void KUI_MediaPlayer_Tapestry::SetAudioFinishAction(Action action) { finishAction_ = std::move(action); }

void KUI_MediaPlayer_Tapestry::OnAudioFinished() {
    if (finishAction_) finishAction_();
}

}  // namespace Kest
