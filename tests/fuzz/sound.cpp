// WAV and Ogg Vorbis sounds as the guide loads them: a content sound.
#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/resources/Resources.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    // From a file, through the reader every program uses.
    const std::string path = fuzz::ScratchDir() + "/sound.ogg";
    fuzz::Check(Files::WriteAllBytes(path, data, size), "the input is written");
    std::string error;
    auto clip = AudioClip::LoadFromFile(path, &error);
    if (!clip) {
        fuzz::Check(!error.empty(), "a sound that does not load says why");
        fuzz::Check(error.find(path) != std::string::npos, "and names its file");
        return 0;
    }
    fuzz::Check(clip->channels() >= 1 && clip->frequency() > 0, "a loaded sound has a layout");
    fuzz::Check(clip->samples() >= 0, "a loaded sound has a length");
    return 0;
}
