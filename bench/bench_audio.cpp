// Mixing cost: a second of eight narrations resampled from 22.05 kHz into the
// 48 kHz output, next to plainly adding eight ready 48 kHz buffers. A headless
// run mixes everything it plays, so this is what a long scripted visit pays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"

using namespace platform;

namespace {

constexpr int kVoices = 8;
constexpr int kOut = 48000;
constexpr int kBlock = 1024;

std::shared_ptr<AudioClip> Tone(int rate, double seconds) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    return AudioClip::Create("tone", rate, 1, s);
}

void BM_MixerEightVoices(benchmark::State& state) {
    AudioMixer mixer(kOut);
    auto clip = Tone(22050, 60);
    for (int v = 0; v < kVoices; ++v) {
        auto id = mixer.CreateChannel();
        mixer.SetClip(id, clip);
        mixer.SetLoop(id, true);
        mixer.Play(id);
    }
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        for (int done = 0; done < kOut; done += kBlock) mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kOut * kVoices);
}
BENCHMARK(BM_MixerEightVoices);

// Baseline: the same number of output samples as a plain sum, no resampling.
void BM_BaselineSumEightBuffers(benchmark::State& state) {
    std::vector<std::vector<float>> voices(kVoices, std::vector<float>(2 * kOut));
    for (auto& v : voices)
        for (size_t i = 0; i < v.size(); ++i) v[i] = 0.2f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    std::vector<float> out(2 * kOut);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (auto& v : voices)
            for (size_t i = 0; i < out.size(); ++i) out[i] += v[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kOut * kVoices);
}
BENCHMARK(BM_BaselineSumEightBuffers);

}  // namespace
