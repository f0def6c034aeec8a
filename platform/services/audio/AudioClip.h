#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

// Decoded sound: 16-bit samples, interleaved by channel. An asset: immutable once
// made and held by std::shared_ptr, so sources, the mixer's thread and the
// resource cache share one copy safely.
class AudioClip : public Object {
public:
    // From WAV (PCM 8/16/24/32-bit, 32-bit float) or Ogg Vorbis bytes, told
    // apart by their signature. None (and the reason) for anything else.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                             std::string* error = nullptr);
    // The same, except that an Ogg Vorbis stream whose header gives its length
    // is decoded on a worker thread: the clip has its length at once and plays
    // silence where the samples have not arrived yet (decoding runs far ahead
    // of playing). Sounds of the content load this way, so that opening a page
    // with its narration does not hold up a frame.
    static std::shared_ptr<AudioClip> DecodeLater(std::vector<uint8_t> bytes, std::string name,
                                                  std::string* error = nullptr);
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path, std::string* error = nullptr);
    // Samples in [-1, 1], interleaved by channel.
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::span<const float> samples);

    const std::string& name() const override { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel).
    int64_t samples() const { return frames_; }
    // Seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0; }
    double lengthExact() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0; }

    // One sample in [-1, 1]; 0 outside the clip, and where it is still being decoded.
    float Sample(int64_t frame, int channel) const {
        if (frame < 0 || frame >= samples_->decoded.load(std::memory_order_acquire) || channel < 0 ||
            channel >= channels_)
            return 0;
        return samples_->data[static_cast<size_t>(frame * channels_ + channel)] * (1.0f / 32768.0f);
    }
    // Every sample, once decoded (waits for a decode under way).
    const std::vector<int16_t>& data() const {
        WaitDecoded();
        return samples_->data;
    }
    // Sample frames decoded so far, and a wait for the rest.
    int64_t decodedSamples() const { return samples_->decoded.load(std::memory_order_acquire); }
    void WaitDecoded() const;

    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> data);

private:
    std::string name_;
    int frequency_ = 0;
    int channels_ = 1;
    int64_t frames_ = 0;
    // Shared with the worker that decodes them, which never holds the clip itself.
    struct Samples {
        std::vector<int16_t> data;
        std::atomic<int64_t> decoded{0};  // written by the decoding worker, read by the mixer
        std::atomic<bool> decoding{false};
    };
    std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
};

}  // namespace platform
