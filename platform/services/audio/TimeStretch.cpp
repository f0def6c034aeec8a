/*
 * Stretches a clip in time by overlap-adding windowed grains. Mix hands out finished frames from
 * ready_ and calls NextGrain when a hop is used up; NextGrain reads the clip through Read, picks
 * the best-matching place and leaves one hop in ready_ and the other half in tail_. Places in the
 * clip are counted in clip frames, buffer lengths in output frames, and step converts between
 * them.
 */
#include "platform/services/audio/TimeStretch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kGrainSeconds = 0.04;   // long enough for a voice's lowest pitch periods
constexpr double kSearchSeconds = 0.012;
constexpr int kCorrelationStride = 4;    // every fourth frame is enough to match waveforms
}  // namespace

// Leaves nominal_ alone: with expected_ at -1, the next Mix from a position of zero or more counts
// as a seek and sets it.
void TimeStretch::Reset() {
    ready_.clear();
    readyAt_ = 0;
    std::fill(tail_.begin(), tail_.end(), 0.0f);
    lastGrain_ = -1;
    expected_ = -1;
}

void TimeStretch::Read(const AudioClip& clip, double at, double step, int count, std::vector<float>& into) const {
    into.resize(2 * static_cast<size_t>(count));
    const int right = clip.channels() > 1 ? 1 : 0;
    const int64_t n = clip.samples();
    for (int k = 0; k < count; ++k) {
        double p = at + k * step;
        // Places outside the clip read as silence, so the search and the last grain may run past
        // either end.
        if (p < 0 || p >= static_cast<double>(n)) {
            into[2 * k] = into[2 * k + 1] = 0;
            continue;
        }
        auto i0 = static_cast<int64_t>(p);
        auto frac = static_cast<float>(p - static_cast<double>(i0));
        // The last frame has no successor and is blended with itself. Elsewhere p = 10.25 gives
        // frame 10 plus a quarter of the way to frame 11.
        int64_t i1 = std::min(i0 + 1, n - 1);
        into[2 * k] = clip.Sample(i0, 0) + (clip.Sample(i1, 0) - clip.Sample(i0, 0)) * frac;
        into[2 * k + 1] = clip.Sample(i0, right) + (clip.Sample(i1, right) - clip.Sample(i0, right)) * frac;
    }
}

void TimeStretch::NextGrain(const AudioClip& clip, double speed, int outputRate) {
    if (rate_ != outputRate || grain_ == 0) {
        rate_ = outputRate;
        // At 48000 Hz a hop is 960 frames, a grain 1920, and the search reaches 576 frames either
        // side.
        hop_ = std::max(16, static_cast<int>(kGrainSeconds * outputRate / 2));
        grain_ = 2 * hop_;
        search_ = std::max(4, static_cast<int>(kSearchSeconds * outputRate));
        tail_.assign(2 * static_cast<size_t>(hop_), 0.0f);
    }
    const double step = static_cast<double>(clip.frequency()) / outputRate;
    double take = nominal_;
    if (lastGrain_ >= 0) {
        // What would follow the last grain if nothing were stretched, compared
        // with every candidate near the nominal place (left channel only).
        Read(clip, lastGrain_ + hop_ * step, step, hop_, reference_);
        Read(clip, nominal_ - search_ * step, step, 2 * search_ + hop_, candidates_);
        double best = -1e30;
        int bestOffset = 0;
        for (int d = 0; d <= 2 * search_; d += 2) {
            // The tiny starting energy keeps the division below defined when a candidate is all
            // silence.
            double dot = 0, energy = 1e-9;
            for (int k = 0; k < hop_; k += kCorrelationStride) {
                float c = candidates_[2 * static_cast<size_t>(d + k)];
                dot += static_cast<double>(c) * reference_[2 * static_cast<size_t>(k)];
                energy += static_cast<double>(c) * c;
            }
            // Dividing by the candidate's own level stops loud passages from winning just for
            // being loud. The reference's level is the same for every candidate, so it is left
            // out.
            double score = dot / std::sqrt(energy);
            if (score > best) {
                best = score;
                bestOffset = d - search_;
            }
        }
        // Near the clip's start the search can point before frame 0; a negative lastGrain_ would
        // also mean that there is no last grain.
        take = std::max(0.0, nominal_ + bestOffset * step);
    }
    Read(clip, take, step, grain_, scratch_);
    ready_.resize(2 * static_cast<size_t>(hop_));
    for (int k = 0; k < grain_; ++k) {
        // A periodic Hann window: two of them half a grain apart add up to one.
        auto w = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / grain_));
        for (int c = 0; c < 2; ++c) {
            float v = scratch_[2 * static_cast<size_t>(k) + c] * w;
            // Rising k matters: the old tail is fully added in the first half before the second
            // half overwrites it. After a Reset the tail is zero, so the first hop fades in.
            if (k < hop_) ready_[2 * static_cast<size_t>(k) + c] = tail_[2 * static_cast<size_t>(k) + c] + v;
            else tail_[2 * static_cast<size_t>(k - hop_) + c] = v;
        }
    }
    readyAt_ = 0;
    lastGrain_ = take;
    hopStart_ = nominal_;
    // Advances from the nominal place, not from the one taken, so search offsets never add up to
    // drift. At speed 1.5 with equal rates, a 960-frame hop moves 1440 clip frames.
    nominal_ += speed * hop_ * step;
}

bool TimeStretch::Mix(const AudioClip& clip, double& position, double speed, int outputRate, float gain, float* out,
                      int frames) {
    const auto n = static_cast<double>(clip.samples());
    if (n <= 0) return false;
    // A caller that passes back the position unchanged continues the stream; a difference of over
    // half a clip frame starts afresh there.
    if (std::abs(position - expected_) > 0.5) {
        Reset();
        nominal_ = position;
    }
    const double step = static_cast<double>(clip.frequency()) / outputRate;
    for (int i = 0; i < frames; ++i) {
        if (readyAt_ >= static_cast<int>(ready_.size() / 2)) {
            if (nominal_ >= n) {
                position = n;
                expected_ = -1;
                return false;
            }
            NextGrain(clip, speed, outputRate);
        }
        out[2 * i] += ready_[2 * static_cast<size_t>(readyAt_)] * gain;
        out[2 * i + 1] += ready_[2 * static_cast<size_t>(readyAt_) + 1] * gain;
        ++readyAt_;
        // Counted from the hop's nominal start, so the reported position runs evenly whatever
        // offset the search chose. It applies the present speed to the whole hop, hence the Reset
        // when speed changes.
        position = std::min(n, hopStart_ + speed * readyAt_ * step);
    }
    expected_ = position;
    return position < n;
}

}  // namespace platform
