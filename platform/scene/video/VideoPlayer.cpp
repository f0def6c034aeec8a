/*
 * Plays a video by decoding pictures into a texture and its sound track into an audio channel.
 * Opening a clip shows its first picture, but the player counts as prepared only from the next
 * Update, which also starts a Play that was asked for earlier. While playing, Update advances
 * time_ by unscaled frame time and shows the pictures that have come due; the sound is started at
 * time_ and then runs by itself. At the end the clip either loops or stops on its last picture.
 */
#include "platform/scene/video/VideoPlayer.h"

#include <cmath>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioServer.h"
#include "platform/services/media/MediaModule.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/services/media/VideoFrames.h"

namespace platform {

// Holds at most one picture ahead: pending marks a decoded picture whose time has not come. Once
// ended is set, no more decoding is tried until Rewind.
struct VideoPlayer::Decoder {
    std::unique_ptr<VideoFrames> frames;
    double length = 0;
    bool ended = false;    // no more pictures in this pass
    bool pending = false;  // a decoded picture not shown yet
    std::shared_ptr<AudioClip> sound;

    // The next picture of the pass; false at the end.
    bool DecodeNext() {
        pending = frames->Next();
        ended = !pending;
        return pending;
    }

    void Rewind() {
        frames->Rewind();
        ended = pending = false;
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() {
    // OnDestroy sets channel_ to 0, so the channel is not destroyed twice.
    if (channel_) AudioServer::Get().DestroyChannel(channel_);
}

double VideoPlayer::length() const { return decoder_ ? decoder_->length : 0; }
bool VideoPlayer::hasSound() const { return decoder_ && decoder_->sound; }

bool VideoPlayer::Open() {
    std::string path = url;
    if (!path.empty() && path[0] != '/') path = Path::Combine(Application::contentPath(), path);
    // The decoder is dropped before the event, so a listener already sees a player with no clip.
    // Returning false lets callers fail in one statement.
    auto fail = [&](const std::string& why) {
        std::string message = "VideoPlayer: cannot play '" + url + "': " + why;
        Debug::LogError(message, this);
        decoder_.reset();
        errorReceived.Invoke(this, message);
        return false;
    };
    if (url.empty()) return fail("no clip set");
    auto d = std::make_unique<Decoder>();
    std::string why;
    d->frames = VideoFrames::Open(path, VideoFrames::Pixels::RGBA, &why);
    if (!d->frames) return fail(why);
    d->length = d->frames->length();
    int w = d->frames->width(), h = d->frames->height();
    // The whole sound track, decoded once: clips on a target are short.
    VideoSound sound;
    if (const MediaModule* media = Media(); media && media->readVideoSound(path, &sound))
        d->sound = AudioClip::Create(gameObject() ? gameObject()->name() : "video", sound.sampleRate, sound.channels,
                                     sound.samples);
    // The longer track sets the length: with 4.8 seconds of pictures and 5 of sound, the last
    // picture stays up for the final 0.2.
    if (d->sound && d->sound->lengthExact() > d->length) d->length = d->sound->lengthExact();
    decoder_ = std::move(d);
    if (!texture_ || texture_->width() != w || texture_->height() != h) texture_ = Texture2D::Create(w, h, "VideoPlayer");
    if (RawImage* raw = targetRawImage.get()) raw->SetTexture(texture_);
    if (decoder_->sound) {
        AudioServer& audio = AudioServer::Get();
        if (!channel_) channel_ = audio.CreateChannel();
        audio.SetClip(channel_, decoder_->sound);
    }
    // A frame_ of -1 means nothing has been shown in this pass, which makes ShowUpTo take the
    // first picture whatever its time stamp.
    frame_ = -1;
    time_ = 0;
    ShowUpTo(0);  // the first picture stands ready
    return true;
}

void VideoPlayer::Prepare() {
    if (prepared_ || decoder_) return;
    // Completion is announced from Update, so a listener added right after this call still hears
    // it. A failed open leaves no decoder, so calling again retries.
    if (Open()) announce_ = true;
}

void VideoPlayer::Play() {
    if (!decoder_) {
        playWhenReady_ = true;
        Prepare();
        return;
    }
    if (!prepared_) {
        playWhenReady_ = true;
        return;
    }
    if (playing_) return;
    // After a clip has run out, time_ stands at its length, so playing again starts from the
    // beginning.
    if (time_ >= decoder_->length) Rewind();
    playing_ = true;
    StartSound();
}

void VideoPlayer::Pause() {
    // Also cancels a Play still waiting for preparation.
    playWhenReady_ = false;
    if (!playing_) return;
    playing_ = false;
    if (channel_) AudioServer::Get().Pause(channel_);
}

void VideoPlayer::Stop() {
    playWhenReady_ = false;
    playing_ = false;
    if (channel_) AudioServer::Get().Stop(channel_);
    if (decoder_) Rewind();
}

void VideoPlayer::StartSound() {
    if (!channel_ || !decoder_ || !decoder_->sound) return;
    AudioServer& audio = AudioServer::Get();
    // Brings the sound to the picture clock before it starts, so both resume at the same point
    // after a pause.
    audio.SetPosition(channel_, time_);
    audio.Play(channel_);
}

void VideoPlayer::Rewind() {
    decoder_->Rewind();
    time_ = 0;
    frame_ = -1;
    ShowUpTo(0);
}

// Catches up by copying each due picture over the last, then uploads once. With pictures at 0,
// 0.04, 0.08 and 0.12, a call for 0.1 after the first ends on 0.08 and leaves 0.12 pending. Needs
// an open decoder and a texture of its size.
void VideoPlayer::ShowUpTo(double seconds) {
    Decoder& d = *decoder_;
    bool shown = false;
    for (;;) {
        if (!d.pending && (d.ended || !d.DecodeNext())) break;
        // A picture is due when its time has come (the first one at once).
        if (frame_ >= 0 && d.frames->time() > seconds + 1e-6) break;
        d.frames->CopyTo(reinterpret_cast<uint8_t*>(texture_->mutableTopDownPixels()), texture_->width() * 4);
        frame_ = d.frames->index();
        d.pending = false;
        shown = true;
    }
    if (shown) texture_->Apply();
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (announce_) {
        announce_ = false;
        // Set before the event, so a listener that calls Play starts playback at once.
        prepared_ = true;
        prepareCompleted.Invoke(this);
        if (playWhenReady_ && decoder_) {
            playWhenReady_ = false;
            Play();
            return;  // the first picture shows now; time runs from the next frame
        }
    }
    if (!playing_ || !decoder_) return;
    time_ += Time::unscaledDeltaTime();
    if (time_ + 1e-9 >= decoder_->length) {
        // The overshoot carries into the next loop: reaching 5.02 in a clip of 5 seconds restarts
        // at 0.02, so looping does not lose time.
        double over = time_ - decoder_->length;
        ShowUpTo(decoder_->length);
        loopPointReached.Invoke(this);
        // The listener may have dropped the decoder or stopped playback, so both are checked again
        // before looping or ending.
        if (!decoder_) return;
        if (isLooping && playing_) {
            decoder_->Rewind();
            frame_ = -1;
            // A clip that does not say its length starts over at once.
            time_ = decoder_->length > 0 ? std::fmod(std::max(0.0, over), decoder_->length) : 0;
            ShowUpTo(time_);
            StartSound();
        } else if (playing_) {
            // Stops on its last picture; Play starts it over.
            playing_ = false;
            time_ = decoder_->length;
            if (channel_) AudioServer::Get().Stop(channel_);
        }
        return;
    }
    ShowUpTo(time_);
}

// Enabling the object again does not resume playback by itself; Play has to be called.
void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::OnDestroy() {
    if (channel_) {
        AudioServer::Get().DestroyChannel(channel_);
        channel_ = 0;
    }
    decoder_.reset();
}

}  // namespace platform
