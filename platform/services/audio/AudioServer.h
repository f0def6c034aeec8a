#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/services/audio/AudioMixer.h"

namespace platform {

enum class AudioDeviceKind : uint8_t {
    // No sound card: the mixer's sample clock follows the runtime's frame clock,
    // so on the fixed clock positions and clip ends are exact.
    Silent,
    // The system's sound device, fed from SDL's audio thread.
    Sdl,
};

// The process's one mixer and its output device. Audio sources talk to it
// through channel ids; every call is safe against the device's thread.
//
// The device is chosen on first use: silent for headless runs and for a runtime
// on the fixed clock (tests), the SDL device otherwise, falling back to silent
// with a warning when no sound device can be opened.
class AudioServer {
public:
    using ChannelId = AudioMixer::ChannelId;
    static constexpr int kSilentRate = 48000;

    static AudioServer& Get();
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    AudioDeviceKind deviceKind() const { return kind_; }
    int outputRate() const { return mixer_.outputRate(); }

    ChannelId CreateChannel();
    void DestroyChannel(ChannelId id);
    void SetClip(ChannelId id, std::shared_ptr<const AudioClip> clip);
    void SetVolume(ChannelId id, float volume);
    void SetLoop(ChannelId id, bool loop);
    void SetSpeed(ChannelId id, float speed);
    float speed(ChannelId id);
    void Play(ChannelId id);
    void Pause(ChannelId id);
    void UnPause(ChannelId id);
    void Stop(ChannelId id);
    void PlayOneShot(ChannelId id, std::shared_ptr<const AudioClip> clip, float volumeScale);
    PlayState state(ChannelId id);
    bool isPlaying(ChannelId id);
    // Any channel would make sound (a clip or a one-shot playing).
    bool anySounding();
    double position(ChannelId id);
    int64_t positionSamples(ChannelId id);
    void SetPosition(ChannelId id, double seconds);
    void SetPositionSamples(ChannelId id, int64_t frame);
    float masterVolume();
    void SetMasterVolume(float v);

    // What the silent device has mixed since StartCapture, interleaved stereo.
    // For tests and headless checks; capped at ten minutes.
    void StartCapture();
    std::vector<float> StopCapture();

private:
    AudioServer();
    // Silent device: mixes up to the runtime's present unscaled time. Called
    // before every read or change, so each change lands at its frame's instant.
    void SyncLocked();
    template <class F> auto WithMixer(F&& f) {
        std::lock_guard lock(mutex_);
        SyncLocked();
        return f(mixer_);
    }
    void OpenSdlDevice();
    static void SdlCallback(void* self, uint8_t* stream, int len);

    std::mutex mutex_;
    AudioMixer mixer_;
    AudioDeviceKind kind_ = AudioDeviceKind::Silent;
    uint32_t sdlDevice_ = 0;
    int64_t renderedFrames_ = 0;  // silent device: frames mixed on the current clock
    std::vector<float> scratch_;
    bool capturing_ = false;
    std::vector<float> captured_;
};

}  // namespace platform
