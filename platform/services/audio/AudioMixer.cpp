/*
 * Keeps a set of channels and sums them into one stereo buffer. The control calls just change a
 * channel's state, position or list of one-shots; sound is made and positions move on in Render,
 * which goes through the channels in creation order and stops what has run out. Positions are
 * fractional frames of the clip, which lets MixClip resample by stepping through it at the ratio
 * of the two rates.
 */
#include "platform/services/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

AudioMixer::ChannelId AudioMixer::CreateChannel() {
    // Ids count up from 1, so 0 is never handed out and the id of a destroyed channel does not
    // come back.
    ChannelId id = nextId_++;
    channels_.emplace(id, Channel{});
    order_.push_back(id);
    return id;
}

void AudioMixer::DestroyChannel(ChannelId id) {
    // The map and order_ must hold the same ids, since Render looks each one up with at(), which
    // throws on a missing id.
    if (channels_.erase(id)) std::erase(order_, id);
}

// Null for an unknown id. The callers turn that into doing nothing or a neutral answer, so an id
// may outlive its channel.
AudioMixer::Channel* AudioMixer::Find(ChannelId id) {
    auto it = channels_.find(id);
    return it == channels_.end() ? nullptr : &it->second;
}
const AudioMixer::Channel* AudioMixer::Find(ChannelId id) const {
    auto it = channels_.find(id);
    return it == channels_.end() ? nullptr : &it->second;
}

void AudioMixer::SetClip(ChannelId id, std::shared_ptr<const AudioClip> clip) {
    Channel* c = Find(id);
    if (!c) return;
    // Concerns the channel's own clip; one-shots already sounding play on.
    c->clip = std::move(clip);
    c->state = PlayState::Stopped;
    c->position = 0;
    c->stretch.Reset();
}

void AudioMixer::SetVolume(ChannelId id, float volume) {
    // Clamp would pass NaN on, and it would spread through the whole mix, so a value that is not
    // finite means silence.
    if (Channel* c = Find(id)) c->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioMixer::SetLoop(ChannelId id, bool loop) {
    if (Channel* c = Find(id)) c->loop = loop;
}

void AudioMixer::SetSpeed(ChannelId id, float speed) {
    Channel* c = Find(id);
    if (!c) return;
    float s = std::isfinite(speed) ? std::clamp(speed, 0.5f, 2.0f) : 1.0f;
    // Compared after clamping, so setting the same speed repeatedly leaves the stretcher alone: 3
    // is stored as 2, and a second 3 changes nothing.
    if (s != c->speed) c->stretch.Reset();
    c->speed = s;
}

float AudioMixer::speed(ChannelId id) const {
    const Channel* c = Find(id);
    return c ? c->speed : 1.0f;
}

void AudioMixer::Play(ChannelId id) {
    Channel* c = Find(id);
    if (!c) return;
    // Comes before the clip check, so paused one-shots resume even on a channel without a clip.
    c->shotsPaused = false;
    if (!c->clip || c->clip->samples() == 0) return;
    if (c->state == PlayState::Playing) c->position = 0;
    c->state = PlayState::Playing;
}

void AudioMixer::Pause(ChannelId id) {
    Channel* c = Find(id);
    if (!c) return;
    if (c->state == PlayState::Playing) c->state = PlayState::Paused;
    if (!c->shots.empty()) c->shotsPaused = true;
}

void AudioMixer::UnPause(ChannelId id) {
    Channel* c = Find(id);
    if (!c) return;
    if (c->state == PlayState::Paused) c->state = PlayState::Playing;
    c->shotsPaused = false;
}

void AudioMixer::Stop(ChannelId id) {
    Channel* c = Find(id);
    if (!c) return;
    c->state = PlayState::Stopped;
    c->position = 0;
    c->stretch.Reset();
    c->shots.clear();
    c->shotsPaused = false;
}

void AudioMixer::PlayOneShot(ChannelId id, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    Channel* c = Find(id);
    if (!c || !clip || clip->samples() == 0) return;
    // There is no upper limit: a scale above 1 may boost a quiet sound, and Render clamps the sum.
    float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    c->shots.push_back(Shot{std::move(clip), 0, scale});
    // The flag is shared, so a new one-shot also resumes older ones that were paused.
    c->shotsPaused = false;
}

PlayState AudioMixer::state(ChannelId id) const {
    const Channel* c = Find(id);
    return c ? c->state : PlayState::Stopped;
}

bool AudioMixer::isPlaying(ChannelId id) const {
    const Channel* c = Find(id);
    if (!c) return false;
    return c->state == PlayState::Playing || (!c->shots.empty() && !c->shotsPaused);
}

double AudioMixer::position(ChannelId id) const {
    const Channel* c = Find(id);
    if (!c || !c->clip) return 0;
    return c->position / c->clip->frequency();
}

int64_t AudioMixer::positionSamples(ChannelId id) const {
    const Channel* c = Find(id);
    if (!c || !c->clip) return 0;
    return static_cast<int64_t>(std::floor(c->position));
}

void AudioMixer::SetPosition(ChannelId id, double seconds) {
    Channel* c = Find(id);
    if (!c || !c->clip) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    double frames = seconds * c->clip->frequency();
    // The end itself is allowed: at normal speed the next Render then wraps a looping clip and
    // stops another.
    c->position = std::min(frames, static_cast<double>(c->clip->samples()));
    c->stretch.Reset();
}

void AudioMixer::SetPositionSamples(ChannelId id, int64_t frame) {
    Channel* c = Find(id);
    if (!c || !c->clip) return;
    c->position = static_cast<double>(std::clamp<int64_t>(frame, 0, c->clip->samples()));
}

void AudioMixer::SetMasterVolume(float v) { masterVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Goes by state, not loudness: a channel at volume 0 counts, because its position still has to
// move on.
bool AudioMixer::anySounding() const {
    for (const auto& [id, c] : channels_)
        if (c.state == PlayState::Playing || (!c.shots.empty() && !c.shotsPaused)) return true;
    return false;
}

bool AudioMixer::MixClip(const AudioClip& clip, double& position, bool loop, float gain, float* out, int frames) {
    const int64_t n = clip.samples();
    if (n == 0) return false;
    // Clip frames per output frame: a 44100 Hz clip at 48000 Hz output moves on by 0.91875.
    const double step = static_cast<double>(clip.frequency()) / outputRate_;
    const int ch = clip.channels();
    // Mono feeds both sides; of more than two channels, the first two are heard.
    const int right = ch > 1 ? 1 : 0;
    for (int i = 0; i < frames; ++i) {
        if (position >= static_cast<double>(n)) {
            if (!loop) return false;
            // Keeps the overshoot, so the loop stays in time: 1000.4 in a clip of 1000 frames goes
            // on at 0.4.
            position = std::fmod(position, static_cast<double>(n));
        }
        int64_t i0 = static_cast<int64_t>(position);
        float frac = static_cast<float>(position - static_cast<double>(i0));
        // The last frame blends into the first when looping and otherwise holds its own value.
        int64_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : i0);
        float l = clip.Sample(i0, 0) + (clip.Sample(i1, 0) - clip.Sample(i0, 0)) * frac;
        float r = clip.Sample(i0, right) + (clip.Sample(i1, right) - clip.Sample(i0, right)) * frac;
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        position += step;
    }
    // Reports the end in the same buffer, not one buffer later.
    if (position >= static_cast<double>(n) && !loop) return false;
    return true;
}

void AudioMixer::Render(float* out, int frames) {
    // Mixing adds to the buffer, so it has to start at zero.
    std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
    if (frames <= 0) return;
    for (ChannelId id : order_) {
        Channel& c = channels_.at(id);
        if (c.state == PlayState::Playing && c.clip) {
            const float gain = c.volume * masterVolume_;
            bool more = c.speed == 1.0f
                            ? MixClip(*c.clip, c.position, c.loop, gain, out, frames)
                            : c.stretch.Mix(*c.clip, c.position, c.speed, outputRate_, gain, out, frames);
            // The stretcher is not told about looping, so its end is turned into a rewind here.
            if (!more && c.loop && c.speed != 1.0f) {
                c.position = 0;
                more = true;
            }
            if (!more) {
                c.state = PlayState::Stopped;
                c.position = 0;
            }
        }
        if (!c.shotsPaused) {
            for (Shot& s : c.shots) {
                // Uses the channel's current volume, so a change reaches one-shots already under
                // way. A finished one just loses its clip; erasing it inside the loop would
                // invalidate the iteration.
                if (!MixClip(*s.clip, s.position, false, s.scale * c.volume * masterVolume_, out, frames))
                    s.clip.reset();
            }
            std::erase_if(c.shots, [](const Shot& s) { return !s.clip; });
        }
    }
    // Clamped after all channels are summed: two at 0.8 give 1.6 and come out as 1.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform
