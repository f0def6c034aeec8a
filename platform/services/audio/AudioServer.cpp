/*
 * Runs one mixer against one of two clocks. With an SDL device, its callback pulls sound on SDL's
 * own thread; without one, SyncLocked renders as many frames as the runtime's clock has moved on,
 * so that positions advance and sounds end as if heard. The constructor chooses between the two
 * once. The callback and the capture calls take the same mutex, and the control calls reach the
 * mixer through WithMixer.
 */
#include "platform/services/audio/AudioServer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {
constexpr int kChunkFrames = 4096;
// Stereo floats for 600 seconds at the silent rate. The test comes before a block is added, so a
// capture may end slightly above it.
constexpr size_t kCaptureLimit = static_cast<size_t>(AudioServer::kSilentRate) * 2 * 600;
}  // namespace

// Built on the first call, which therefore decides between device and silence: the application's
// mode and the runtime must be set up before it.
AudioServer& AudioServer::Get() {
    static AudioServer server;
    return server;
}

AudioServer::AudioServer() : mixer_(kSilentRate) {
    Runtime* rt = Runtime::Current();
    bool silent = Application::isHeadless() || !rt || rt->fixedClock();
    if (!silent) OpenSdlDevice();
    scratch_.resize(2 * kChunkFrames);
}

AudioServer::~AudioServer() {
    if (sdlDevice_) {
        // Closing waits for the callback to return, so the mixer outlives it.
        SDL_CloseAudioDevice(sdlDevice_);
        sdlDevice_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Each failure logs a warning and leaves the server silent. The subsystem is released again when
// the device does not open, so it stays held just as long as there is a device to close.
void AudioServer::OpenSdlDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // In frames: 1024 at 48 kHz is about 21 ms per callback.
    want.samples = 1024;
    want.callback = &AudioServer::SdlCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channel count are converted by SDL; the rate is whatever the device likes.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        Debug::LogWarning(std::string("audio: cannot open the sound device (") + SDL_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused, so the callback cannot run before the last line here, and the
    // mixer can be replaced without the lock. Replacing it would drop existing channels, but there
    // are none yet during construction.
    mixer_ = AudioMixer(have.freq);
    sdlDevice_ = dev;
    kind_ = AudioDeviceKind::Sdl;
    SDL_PauseAudioDevice(dev, 0);
}

void AudioServer::SdlCallback(void* self, uint8_t* stream, int len) {
    auto* server = static_cast<AudioServer*>(self);
    std::lock_guard lock(server->mutex_);
    // A stereo frame takes 8 bytes, so 8192 bytes ask for 1024 frames. The lock is held for the
    // whole mix; work done under it elsewhere can delay the sound.
    server->mixer_.Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

// The caller must hold mutex_. With a sound device it does nothing, as the callback moves the
// mixer on.
void AudioServer::SyncLocked() {
    if (kind_ != AudioDeviceKind::Silent) return;
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    // Taken from the total time, not from steps, so rounding does not add up: 0.5 s at 48000 Hz is
    // frame 24000.
    int64_t target = std::llround(rt->unscaledTime() * mixer_.outputRate());
    if (target < renderedFrames_) {
        // A new runtime: its clock starts again from zero.
        renderedFrames_ = target;
        return;
    }
    int64_t todo = target - renderedFrames_;
    // Moved on before the early return, so a silent stretch is not rendered later in front of the
    // next sound. While capturing, silence is rendered too, which keeps the recording in time.
    renderedFrames_ = target;
    if (!capturing_ && !mixer_.anySounding()) return;
    while (todo > 0) {
        // scratch_ holds one block, so 10000 frames go as 4096, 4096 and 1808.
        int n = static_cast<int>(std::min<int64_t>(todo, kChunkFrames));
        mixer_.Render(scratch_.data(), n);
        // A full capture just stops growing; rendering goes on, so the channels keep their time.
        if (capturing_ && captured_.size() < kCaptureLimit)
            captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + 2 * n);
        todo -= n;
    }
}

AudioServer::ChannelId AudioServer::CreateChannel() {
    // This call and those down to SetMasterVolume each pass a single mixer call through WithMixer
    // and hand back its result. What ids and values mean, and how bad ones are treated, is settled
    // in AudioMixer.
    return WithMixer([](AudioMixer& m) { return m.CreateChannel(); });
}
void AudioServer::DestroyChannel(ChannelId id) { WithMixer([&](AudioMixer& m) { m.DestroyChannel(id); }); }

void AudioServer::SetClip(ChannelId id, std::shared_ptr<const AudioClip> clip) {
    WithMixer([&](AudioMixer& m) { m.SetClip(id, std::move(clip)); });
}
void AudioServer::SetVolume(ChannelId id, float volume) { WithMixer([&](AudioMixer& m) { m.SetVolume(id, volume); }); }
void AudioServer::SetLoop(ChannelId id, bool loop) { WithMixer([&](AudioMixer& m) { m.SetLoop(id, loop); }); }
void AudioServer::SetSpeed(ChannelId id, float speed) { WithMixer([&](AudioMixer& m) { m.SetSpeed(id, speed); }); }
float AudioServer::speed(ChannelId id) { return WithMixer([&](AudioMixer& m) { return m.speed(id); }); }
void AudioServer::Play(ChannelId id) { WithMixer([&](AudioMixer& m) { m.Play(id); }); }
void AudioServer::Pause(ChannelId id) { WithMixer([&](AudioMixer& m) { m.Pause(id); }); }
void AudioServer::UnPause(ChannelId id) { WithMixer([&](AudioMixer& m) { m.UnPause(id); }); }
void AudioServer::Stop(ChannelId id) { WithMixer([&](AudioMixer& m) { m.Stop(id); }); }
void AudioServer::PlayOneShot(ChannelId id, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    WithMixer([&](AudioMixer& m) { m.PlayOneShot(id, std::move(clip), volumeScale); });
}
PlayState AudioServer::state(ChannelId id) { return WithMixer([&](AudioMixer& m) { return m.state(id); }); }
bool AudioServer::isPlaying(ChannelId id) { return WithMixer([&](AudioMixer& m) { return m.isPlaying(id); }); }
bool AudioServer::anySounding() { return WithMixer([](AudioMixer& m) { return m.anySounding(); }); }
double AudioServer::position(ChannelId id) { return WithMixer([&](AudioMixer& m) { return m.position(id); }); }
int64_t AudioServer::positionSamples(ChannelId id) {
    return WithMixer([&](AudioMixer& m) { return m.positionSamples(id); });
}
void AudioServer::SetPosition(ChannelId id, double seconds) {
    WithMixer([&](AudioMixer& m) { m.SetPosition(id, seconds); });
}
void AudioServer::SetPositionSamples(ChannelId id, int64_t frame) {
    WithMixer([&](AudioMixer& m) { m.SetPositionSamples(id, frame); });
}
float AudioServer::masterVolume() { return WithMixer([&](AudioMixer& m) { return m.masterVolume(); }); }
void AudioServer::SetMasterVolume(float v) { WithMixer([&](AudioMixer& m) { m.SetMasterVolume(v); }); }

void AudioServer::StartCapture() {
    std::lock_guard lock(mutex_);
    // Catches up before recording begins, so time already passed stays out of the capture.
    SyncLocked();
    captured_.clear();
    capturing_ = true;
}

std::vector<float> AudioServer::StopCapture() {
    std::lock_guard lock(mutex_);
    // Catches up while still capturing, so the sound up to this moment is included.
    SyncLocked();
    capturing_ = false;
    return std::move(captured_);
}

}  // namespace platform
