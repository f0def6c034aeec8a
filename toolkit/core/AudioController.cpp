/*
 * Plays each clip on a source chosen in order: a silent one, a new one while the cap allows, then
 * the one started longest ago. sources and startedAt_ are matched by index, and plays_ is a
 * running count that orders the starts without a clock.
 */
#include "toolkit/core/AudioController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/audio/AudioSource.h"

namespace Kest {

AudioController* AudioController::I() {
    if (AudioController* c = _instance.get()) return c;
    AudioController* found = platform::FindObjectOfType<AudioController>();
    if (!found) {
        platform::Debug::LogError("AudioController: no scene has one");
        return nullptr;
    }
    _instance = found;
    if (found->sources.empty()) found->CreateNewSource();
    return found;
}

void AudioController::Play(std::shared_ptr<platform::AudioClip> clip) {
    if (!clip) return;
    // Oldest() reads startedAt_ at the indexes of sources, so the lengths must agree before it
    // runs.
    startedAt_.resize(sources.size(), 0);  // sources may also be added by hand
    platform::AudioSource* source = GetSilent();
    // A cap below 1 counts as 1, and entries whose source was destroyed still count towards it.
    if (!source) source = static_cast<int>(sources.size()) < std::max(1, maxSources) ? CreateNewSource() : Oldest();
    if (!source) source = CreateNewSource();  // every source was destroyed
    startedAt_.resize(sources.size(), 0);
    source->SetClip(std::move(clip));
    source->Play();
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].get() == source) startedAt_[i] = ++plays_;
}

// Starts of 4, 2 and 3 pick the second source; one that never played holds 0 and wins over those.
platform::AudioSource* AudioController::Oldest() const {
    platform::AudioSource* oldest = nullptr;
    uint64_t when = UINT64_MAX;
    for (size_t i = 0; i < sources.size(); ++i)
        if (platform::AudioSource* s = sources[i].get(); s && startedAt_[i] < when) {
            oldest = s;
            when = startedAt_[i];
        }
    return oldest;
}

platform::AudioSource* AudioController::GetSilent() const {
    for (auto& r : sources)
        if (platform::AudioSource* s = r.get(); s && !s->isPlaying()) return s;
    return nullptr;
}

platform::AudioSource* AudioController::CreateNewSource() {
    auto* s = gameObject()->AddComponent<platform::AudioSource>();
    s->playOnAwake = false;
    sources.emplace_back(s);
    startedAt_.push_back(0);
    return s;
}

}  // namespace Kest
