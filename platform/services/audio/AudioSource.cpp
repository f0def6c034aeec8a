/*
 * Forwards a component's playback calls to one channel of the shared AudioServer, which holds the
 * play state and position. The channel lives from constructor to destructor. Clip, volume, loop
 * and speed are also kept here, so their getters need no server call. Starting sound needs an
 * active, enabled component; pausing, stopping and seeking do not.
 */
#include "platform/services/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

AudioSource::AudioSource() : channel_(AudioServer::Get().CreateChannel()) {}

AudioSource::~AudioSource() { AudioServer::Get().DestroyChannel(channel_); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    AudioServer::Get().SetClip(channel_, clip_);
}

void AudioSource::SetVolume(float v) {
    // NaN would pass through clamp unchanged, so non-finite values become silence first.
    volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    AudioServer::Get().SetVolume(channel_, volume_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    AudioServer::Get().SetLoop(channel_, loop);
}

void AudioSource::SetSpeed(float speed) {
    AudioServer::Get().SetSpeed(channel_, speed);
    // Read back from the server, so speed() reports the value the channel really holds, not the
    // one asked for.
    speed_ = AudioServer::Get().speed(channel_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    AudioServer::Get().Play(channel_);
}

void AudioSource::Pause() { AudioServer::Get().Pause(channel_); }
void AudioSource::UnPause() {
    if (isActiveAndEnabled()) AudioServer::Get().UnPause(channel_);
}
void AudioSource::Stop() { AudioServer::Get().Stop(channel_); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    AudioServer::Get().PlayOneShot(channel_, std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const { return AudioServer::Get().isPlaying(channel_); }
PlayState AudioSource::state() const { return AudioServer::Get().state(channel_); }
float AudioSource::time() const { return static_cast<float>(AudioServer::Get().position(channel_)); }
void AudioSource::SetTime(float seconds) { AudioServer::Get().SetPosition(channel_, seconds); }
int64_t AudioSource::timeSamples() const { return AudioServer::Get().positionSamples(channel_); }
void AudioSource::SetTimeSamples(int64_t frame) { AudioServer::Get().SetPositionSamples(channel_, frame); }

void AudioSource::OnEnable() {
    // Play checks isActiveAndEnabled again, so the component must already count as active when
    // OnEnable runs. Without a clip nothing is tried and no warning appears.
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace platform
