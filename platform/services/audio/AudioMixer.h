#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/TimeStretch.h"

namespace platform {

enum class PlayState : uint8_t { Stopped, Playing, Paused };

// Mixes channels into interleaved stereo float at the output rate. One channel
// per audio source: its clip with a play position, plus one-shot sounds that
// share its volume and its pause. Not locked: the audio server serialises access
// between the main thread and the device's thread.
class AudioMixer {
public:
    using ChannelId = uint64_t;

    explicit AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}
    int outputRate() const { return outputRate_; }

    ChannelId CreateChannel();
    void DestroyChannel(ChannelId id);
    bool HasChannel(ChannelId id) const { return channels_.count(id) != 0; }

    // A new clip stops the channel and rewinds it.
    void SetClip(ChannelId id, std::shared_ptr<const AudioClip> clip);
    void SetVolume(ChannelId id, float volume);
    void SetLoop(ChannelId id, bool loop);
    // How fast the clip plays, pitch kept (0.5 to 2; one-shots stay at 1).
    void SetSpeed(ChannelId id, float speed);
    float speed(ChannelId id) const;

    // Paused: resumes where it paused. Playing: starts over. Stopped: starts at the
    // position last set (0 after a stop). Without a clip nothing plays.
    void Play(ChannelId id);
    void Pause(ChannelId id);
    void UnPause(ChannelId id);
    // Stops the clip and the one-shots and rewinds to 0.
    void Stop(ChannelId id);
    void PlayOneShot(ChannelId id, std::shared_ptr<const AudioClip> clip, float volumeScale);

    PlayState state(ChannelId id) const;
    // The clip or a one-shot is sounding.
    bool isPlaying(ChannelId id) const;
    double position(ChannelId id) const;  // seconds into the clip
    int64_t positionSamples(ChannelId id) const;
    // Clamped to the clip; kept while stopped for the next Play.
    void SetPosition(ChannelId id, double seconds);
    void SetPositionSamples(ChannelId id, int64_t frame);

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float v);

    // Writes `frames` stereo frames (2 * frames floats) and advances every playing channel.
    void Render(float* out, int frames);
    // Any channel that would make sound.
    bool anySounding() const;

private:
    struct Shot {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // frames
        float scale = 1;
    };
    struct Channel {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // frames of the clip
        float volume = 1;
        bool loop = false;
        float speed = 1;
        TimeStretch stretch;
        PlayState state = PlayState::Stopped;
        bool shotsPaused = false;
        std::vector<Shot> shots;
    };
    Channel* Find(ChannelId id);
    const Channel* Find(ChannelId id) const;
    // Mixes one clip from `position` (frames) into out; returns false at its end.
    bool MixClip(const AudioClip& clip, double& position, bool loop, float gain, float* out, int frames);

    int outputRate_;
    float masterVolume_ = 1;
    ChannelId nextId_ = 1;
    std::unordered_map<ChannelId, Channel> channels_;
    std::vector<ChannelId> order_;  // creation order, so mixing is repeatable
};

}  // namespace platform
