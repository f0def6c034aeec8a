// Video files as the video player opens them: a clip named by content.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/scene/video/VideoPlayer.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string path = fuzz::ScratchDir() + "/clip";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    Runtime rt;
    // The clock moves by a fixed 0.1 s a step, so the twelve frames below ask for about 1.2 s of
    // playing however fast the machine is.
    rt.UseFixedClock(0.1);
    auto* player = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    player->url = path;
    player->isLooping = true;
    bool refused = false;
    // An empty reason leaves refused false, so a clip that fails without saying why breaks the
    // check below, as does one that both prepares and reports an error.
    player->errorReceived.AddListener([&](VideoPlayer*, std::string why) { refused = !why.empty(); });
    player->Play();
    rt.StepFrames(12);
    fuzz::Check(player->isPrepared() != refused, "a clip either prepares or says why not");
    if (player->isPrepared()) {
        fuzz::Check(player->texture() && player->texture()->width() > 0, "a prepared clip has a picture");
        fuzz::Check(player->time() >= 0 && player->time() <= player->length() + 1e-6, "the time stays within the clip");
    }
    player->Stop();
    rt.StepFrames(1);
    return 0;
}
