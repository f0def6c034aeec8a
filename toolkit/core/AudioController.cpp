#include "toolkit/core/AudioController.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/audio/AudioSource.h"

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
    platform::AudioSource* source = GetSilent();
    if (!source) source = CreateNewSource();
    source->SetClip(std::move(clip));
    source->Play();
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
    return s;
}

}  // namespace Kest
