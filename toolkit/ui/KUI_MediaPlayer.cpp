/*
 * Plays a clip through an audio source and keeps a progress line, a time label, a play/pause
 * symbol and spoken descriptions in step with it. SetClipAndLength sets the length that the line
 * and label are computed from; Play then starts a task that calls FollowAudio until the sound ends
 * or isPlaying is cleared. SeekTo moves the source and redraws line and label itself, so it also
 * works while paused. The scrubber turns a pointer position into a fraction of the length and
 * passes it to SeekTo. The tapestry variant adds a looping circle and a finish action on top of
 * the base steps.
 */
#include "toolkit/ui/KUI_MediaPlayer.h"

#include <cmath>
#include <cstdio>

#include "platform/core/AnimationCurve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransformUtility.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

std::string KUI_MediaPlayer::FormatTime(float seconds) {
    // NaN, infinite and negative times all read as 00:00; the rounding below needs a finite value.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Whole milliseconds first, so 95.4 read back as 95.39999 stays 95.4.
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    long long whole = ms / 1000;
    char buf[16];
    // Minutes wrap at the hour: 3725 seconds gives 62 minutes, shown as 02:05.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (whole / 60) % 60, whole % 60);
    return buf;
}

void KUI_MediaPlayer::Awake() { LineSizer(); }

TM_RcT_SizeX* KUI_MediaPlayer::LineSizer() {
    // Set up once and then cached, so the full width stays the one measured on the first
    // successful call. While the line is missing nothing is cached, and a later call tries again.
    if (audioLineSizer_) return audioLineSizer_;
    KToggle* line = audioLineToggle.get();
    if (!line) return nullptr;
    audioLineSizer_ = line->GetModuleOfType<TM_RcT_SizeX>();
    if (!audioLineSizer_) {
        // The line needs a width module; a plain one grows linearly with the sound.
        auto sizer = std::make_unique<TM_RcT_SizeX>();
        sizer->curve = platform::AnimationCurve::Linear(0, 0, 1, 1);
        sizer->rtrSrc.Reset(dynamic_cast<platform::RectTransform*>(line->transform()));
        audioLineSizer_ = line->AddModule(std::move(sizer));
    }
    // Both ends are set for a module the scene supplied as well as for one added here; only the
    // curve and target of a supplied one are kept.
    audioLineSizer_->sizeXOff = 0;
    audioLineSizer_->sizeXOn = audioLineRT ? audioLineRT->rect().width : 0;
    return audioLineSizer_;
}

void KUI_MediaPlayer::Describe(bool playing) {
    if (auto* d = playPauseDescription.get()) d->label = playing ? pauseLabel : playLabel;
}

void KUI_MediaPlayer::ShowTimeLeft(float seconds) {
    elapsedTime = seconds;
    if (timeText) timeText->SetText(FormatTime(seconds));
}

// Without a clip the source is still given the null clip, so it does not hold on to the previous
// one. The length then drops to 0 unless the caller asks to keep it. The button is only ever
// switched on here; ClearClip switches it off.
void KUI_MediaPlayer::SetClipAndLength(bool keepLengthWithoutClip) {
    LineSizer();
    if (audioSource) {
        audioSource->SetClip(audioClip);
        // The chosen speed lives in the player and is applied again with each clip.
        audioSource->SetSpeed(speed_);
    }
    if (audioClip && playPauseButton) playPauseButton->SetInteractable(true);
    if (audioClip) audioTime = audioClip->length();
    else if (!keepLengthWithoutClip) audioTime = 0;
    ShowTimeLeft(audioTime);
    if (audioLineToggle) audioLineToggle->time = audioTime;
}

void KUI_MediaPlayer::SetNewClip() { SetClipAndLength(false); }

void KUI_MediaPlayer::SetAudioFinishAction(Action) {}

bool KUI_MediaPlayer::FollowAudio() {
    platform::AudioSource* source = audioSource.get();
    // A paused source does not count as ended, which lets Pause call this for a last update.
    bool ended = !source || !source->clip() || source->state() == platform::PlayState::Stopped;
    // An ended sound counts as fully played, giving a full line and 00:00 whatever time the source
    // reports. For a clip of 80 seconds at 20, the line stands at 0.25 and the label shows 01:00.
    float played = ended ? audioTime : platform::Mathf::Clamp(source->time(), 0.0f, audioTime);
    if (audioLineToggle) audioLineToggle->ExecuteNoCallbacks(audioTime > 0 ? played / audioTime : 1.0f);
    ShowTimeLeft(audioTime - played);
    return !ended;
}

float KUI_MediaPlayer::playedTime() const {
    platform::AudioSource* source = audioSource.get();
    if (!source || !source->clip()) return 0;
    return platform::Mathf::Clamp(source->time(), 0.0f, audioTime);
}

void KUI_MediaPlayer::SeekTo(float seconds) {
    platform::AudioSource* source = audioSource.get();
    if (!source || !source->clip()) return;
    // NaN has no order, so it is replaced before the clamp.
    if (!std::isfinite(seconds)) seconds = 0;
    seconds = platform::Mathf::Clamp(seconds, 0.0f, audioTime);
    // A narration that played to its end has stopped: from here a Play starts where asked.
    source->SetTime(seconds);
    if (audioLineToggle) audioLineToggle->ForceKillAll();
    // With no length the line goes to its start here, while FollowAudio treats the same case as
    // finished and fills it.
    if (audioLineToggle) audioLineToggle->ExecuteNoCallbacks(audioTime > 0 ? seconds / audioTime : 0.0f);
    ShowTimeLeft(audioTime - seconds);
    // After the sound has played out isPlaying is still true but the source is stopped and the
    // follow task is done. Play starts both again; a paused player stays paused.
    if (isPlaying && source->state() == platform::PlayState::Stopped) Play();
}

void KUI_MediaPlayer::SkipBack(float seconds) { SeekTo(playedTime() - seconds); }

void KUI_MediaPlayer::SetSpeed(float speed) {
    // Out-of-range speeds go to the nearest limit, so 3 becomes 2; a value that is not finite
    // becomes normal speed.
    speed_ = std::isfinite(speed) ? platform::Mathf::Clamp(speed, 0.5f, 2.0f) : 1.0f;
    if (audioSource) audioSource->SetSpeed(speed_);
    if (speedText) speedText->SetText(FormatSpeed(speed_));
    if (auto* d = speedDescription.get()) {
        std::string label = speedLabel;
        // Only the first {0} is filled in; a label without it is used as it stands.
        if (size_t at = label.find("{0}"); at != std::string::npos) label.replace(at, 3, FormatSpeed(speed_));
        d->label = label;
    }
}

// Picks the first step above the current speed: 1 gives 1.25, and an in-between 0.6 gives 0.75. At
// 1.5 or more no step is found and the initial 0.75 remains. The 0.01 margin keeps a rounding
// difference from choosing the current step again.
void KUI_MediaPlayer::NextSpeed() {
    static constexpr float kSpeeds[] = {0.75f, 1.0f, 1.25f, 1.5f};
    float next = kSpeeds[0];
    for (float s : kSpeeds)
        if (s > speed_ + 0.01f) {
            next = s;
            break;
        }
    SetSpeed(next);
}

std::string KUI_MediaPlayer::FormatSpeed(float speed) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(speed));
    // Two decimals are always printed, so the zero stripping stops at the point at the latest:
    // 1.50 becomes 1.5, and 1.00 becomes "1." and then 1.
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + "x";
}

void KUI_MediaPlayer::StopLabelTask() { KCouroutine::StopIfNotNull(&timeTextTask, this); }

void KUI_MediaPlayer::Play() {
    // The button's look follows the state, never flips: two Plays still show the pause symbol.
    if (playPauseToggle) playPauseToggle->Show();
    Describe(true);
    // Only the flag is set; the line's place comes from FollowAudio, not from an opening
    // animation.
    if (audioLineToggle) audioLineToggle->isOpen = true;
    platform::AudioSource* source = audioSource.get();
    // Play after a pause resumes; a source already playing goes on.
    if (source && source->state() != platform::PlayState::Playing) source->Play();
    if (!source) platform::Debug::LogError("Media player " + gameObject()->GetPath() + " has no audio source", this);
    isPlaying = true;
    // Remembered now so that a Play without a clip, which FollowAudio reports as ended at once,
    // does not announce a finished narration.
    bool hadSound = source && source->clip();
    // Must be true before the task starts, since its condition tests it. FollowAudio clears it at
    // the end of the sound, after drawing the final state.
    following_ = true;
    timeTextTask = KCouroutine::Start_WhileDo(
        timeTextTask, [this] { return isPlaying && following_; },
        [this] { following_ = FollowAudio(); },
        [this, hadSound] {
            // The sound has played out: the player stays "playing" with a full
            // line and 00:00 until paused or reset.
            if (hadSound && isPlaying) {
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
    Describe(false);
    StopLabelTask();
    // The label and line show the very place the sound stopped at.
    if (isPlaying && audioSource && audioSource->state() == platform::PlayState::Paused) FollowAudio();
    // Cleared last, because the check above uses it to tell a real pause from a call on an idle
    // player. That check also requires the Paused state, as a stopped source would be drawn as
    // played out.
    isPlaying = false;
}

void KUI_MediaPlayer::PlayPause() {
    if (isPlaying) Pause();
    else Play();
}

void KUI_MediaPlayer::ResetClip() {
    // Cleared first, so neither the follow task's condition nor its end step takes the reset for a
    // sound still playing.
    isPlaying = false;
    Describe(false);
    if (playPauseToggle) playPauseToggle->Hide();
    if (audioLineToggle) audioLineToggle->QuickHide();
    StopLabelTask();
    // A new clip on the source also stops and rewinds it.
    SetNewClip();
}

void KUI_MediaPlayer::ClearClip() {
    // Goes through the virtual Pause so that a derived player stops its own effects too. The quick
    // hides below then put the toggles in their hidden state without waiting for an animation.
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
    if (playPauseButton) playPauseButton->SetInteractable(false);
}

// ---------------------------------------------------------------- KUI_MediaScrubber

float KUI_MediaScrubber::FractionAt(platform::Vector2 screen) const {
    // Every failure below gives 0, which SeekAt turns into the start of the clip.
    auto* rt = gameObject()->GetComponent<platform::RectTransform>();
    if (!rt) return 0;
    platform::Canvas* canvas = gameObject()->GetComponentInParent<platform::Canvas>(true);
    platform::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    platform::Vector2 local;
    if (!platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen, cam, local)) return 0;
    platform::Rect r = rt->rect();
    if (r.width <= 0) return 0;
    // The rectangle's left edge is subtracted because local x is measured from the pivot. With a
    // left edge of -150 and a width of 300, local x 0 gives 0.5; points beyond either end are held
    // to 0 or 1.
    return platform::Mathf::Clamp01((local.x - r.x) / r.width);
}

void KUI_MediaScrubber::SeekAt(platform::Vector2 screen) {
    KUI_MediaPlayer* p = player.get();
    if (!p) return;
    p->SeekTo(FractionAt(screen) * p->audioTime);
}

void KUI_MediaScrubber::OnPointerDown(platform::PointerEventData& e) { SeekAt(e.position); }
// Dragging along the track must not scroll the page under it.
void KUI_MediaScrubber::OnInitializePotentialDrag(platform::PointerEventData& e) { e.useDragThreshold = false; }
void KUI_MediaScrubber::OnDrag(platform::PointerEventData& e) { SeekAt(e.position); }

// ---------------------------------------------------------------- KUI_MediaPlayer_Tapestry

void KUI_MediaPlayer_Tapestry::SetNewClip() {
    SetClipAndLength(true);
    // ResetClip reaches this override through the virtual call, so a reset also removes the
    // circle.
    if (backgroundCircle) {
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
    // The circle finishes in the nearer direction: at 0.3 it shrinks away, at 0.7 it first grows
    // to full and is then hidden at once.
    if (circle->progress < 0.5f) {
        circle->Hide();
    } else {
        // The circle may be destroyed before the show completes, so the callback holds a Ref and
        // tests it.
        platform::Ref<KToggle> keep(circle);
        circle->Show([keep] {
            if (keep) keep->QuickHide();
        });
    }
}

void KUI_MediaPlayer_Tapestry::SetAudioFinishAction(Action action) { finishAction_ = std::move(action); }

void KUI_MediaPlayer_Tapestry::OnAudioFinished() {
    if (finishAction_) finishAction_();
}

}  // namespace Kest
