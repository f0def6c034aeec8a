#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace Kest {

// Plays short sounds side by side: each clip goes to a source that is free,
// and a new source joins when all are busy, so no sound cuts another off. The
// sources are capped: past `maxSources` the one playing longest is reused, so
// a burst of sounds cannot pile up sources without end.
class AudioController : public platform::Component {
public:
    // The sources on this object, in the order made.
    std::vector<platform::Ref<platform::AudioSource>> sources;
    int maxSources = 8;

    // The controller of the loaded scenes, set up on first use with one quiet
    // source; none, with an error, when no scene has one.
    static AudioController* I();

    void Play(std::shared_ptr<platform::AudioClip> clip);
    // The first source that is not playing, or none.
    platform::AudioSource* GetSilent() const;
    // A new source on this object that does not play when created.
    platform::AudioSource* CreateNewSource();

private:
    // The source that began playing longest ago.
    platform::AudioSource* Oldest() const;

    static inline platform::Ref<AudioController> _instance;
    // When each source (same index) last began playing, by play count.
    std::vector<uint64_t> startedAt_;
    uint64_t plays_ = 0;
};

}  // namespace Kest
