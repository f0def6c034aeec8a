// Mixing cost: a second of eight narrations resampled from 22.05 kHz into the
// 48 kHz output, next to the same linear resampling written out by hand. A headless
// run mixes everything it plays, so this is what a long scripted visit pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/services/audio/AudioMixer.h"

using namespace platform;

namespace {

constexpr int kVoices = 8;
constexpr int kOut = 48000;
constexpr int kBlock = 1024;
using Clock = std::chrono::steady_clock;
double g_baselineNs = 0;

double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

std::shared_ptr<AudioClip> Tone(int rate, double seconds) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    return AudioClip::Create("tone", rate, 1, s);
}



// Baseline: the same resampling by hand. Eight voices of the same mono tone,
// read with linear interpolation at the 22.05 / 48 kHz step into the stereo
// output in the same blocks, scaled and clamped, with no channels or clips.
void BM_Baseline_HandResampledVoices(benchmark::State& state) {
    // Stored as the clips store it: 16-bit samples.
    const std::vector<int16_t> tone = Tone(22050, 60)->data();
    float gain = 1;
    benchmark::DoNotOptimize(gain);
    const double step = 22050.0 / kOut;
    const int64_t n = static_cast<int64_t>(tone.size());
    std::vector<double> positions(kVoices, 0.0);
    std::vector<float> out(2 * kBlock);
    auto start = Clock::now();
    for (auto _ : state) {
        for (int done = 0; done < kOut; done += kBlock) {
            std::fill(out.begin(), out.end(), 0.0f);
            for (double& position : positions)
                for (int i = 0; i < kBlock; ++i) {
                    if (position >= static_cast<double>(n)) position = std::fmod(position, static_cast<double>(n));
                    int64_t i0 = static_cast<int64_t>(position);
                    int64_t i1 = i0 + 1 < n ? i0 + 1 : 0;
                    float frac = static_cast<float>(position - static_cast<double>(i0));
                    float s0 = tone[static_cast<size_t>(i0)] * (1.0f / 32768.0f);
                    float s1 = tone[static_cast<size_t>(i1)] * (1.0f / 32768.0f);
                    float s = s0 + (s1 - s0) * frac;
                    out[2 * static_cast<size_t>(i)] += s * gain;
                    out[2 * static_cast<size_t>(i) + 1] += s * gain;
                    position += step;
                }
            for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
            benchmark::DoNotOptimize(out.data());
        }
    }
    g_baselineNs = NsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * kOut * kVoices);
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
    auto start = Clock::now();
    for (auto _ : state) {
        for (int done = 0; done < kOut; done += kBlock) mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    if (g_baselineNs > 0) state.counters["ratio_to_hand_resampling"] = NsPerIteration(start, state) / g_baselineNs;
    state.SetItemsProcessed(state.iterations() * kOut * kVoices);
}

// Baseline first: the ratio uses the baseline just measured.
BENCHMARK(BM_Baseline_HandResampledVoices);
BENCHMARK(BM_MixerEightVoices);

}  // namespace
