#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioServer.h"

namespace platform {

// Plays a clip on the shared mixer. Play after Pause resumes where it paused;
// Stop rewinds; Play while playing starts over. Deactivating the object or
// disabling the source stops it.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Off by default: sources play when told to.
    bool playOnAwake = false;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Stops and rewinds, as a new clip starts from its beginning.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float v);  // 0 to 1
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Playback speed with the pitch kept (0.5 to 2); 1 plays the clip as it is.
    float speed() const { return speed_; }
    void SetSpeed(float speed);

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Plays a clip over whatever plays, at this source's volume times the scale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // The clip or a one-shot is sounding (paused counts as not playing).
    bool isPlaying() const;
    PlayState state() const;
    // Play position in seconds; settable while playing, paused or stopped (then
    // the next Play starts there). Clamped to the clip.
    float time() const;
    void SetTime(float seconds);
    int64_t timeSamples() const;
    void SetTimeSamples(int64_t frame);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioServer::ChannelId channel_ = 0;
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    float speed_ = 1;
};

}  // namespace platform
