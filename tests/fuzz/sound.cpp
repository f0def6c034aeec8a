// WAV and Ogg Vorbis sounds as the guide loads them: a content sound.
#include "FuzzSupport.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/resources/Resources.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto clip = std::static_pointer_cast<AudioClip>(
        Resources::KindOf<AudioClip>()->decode(std::span<const uint8_t>(data, size), "fuzz", ".ogg", &error));
    if (!clip) {
        fuzz::Check(!error.empty(), "a sound that does not load says why");
        return 0;
    }
    fuzz::Check(clip->channels() >= 1 && clip->frequency() > 0, "a loaded sound has a layout");
    fuzz::Check(clip->samples() >= 0, "a loaded sound has a length");
    return 0;
}
