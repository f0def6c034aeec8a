// Asset bundles as the guide opens them: a zip file read on a worker thread,
// then each entry loaded as every kind of asset.
#include <filesystem>
#include <fstream>
#include <thread>

#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/AssetBundle.h"
#include "platform/services/resources/Resources.h"

using namespace platform;

// Takes the input through one scratch file: the asynchronous loader opens it, then each listed
// entry is asked for as text, audio, texture and sprite. What the four loads return is ignored,
// since an entry need not decode as every kind; the checks cover the listing and the reason given
// for a failed open.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string path = fuzz::ScratchDir() + "/bundle.zip";
    fuzz::Check(Files::WriteAllBytes(path, data, size), "the input is written");
    auto request = AssetBundle::LoadFromFileAsync(path);
    while (!request->isDone()) std::this_thread::yield();
    // Read only after isDone() has turned true. Null means the open failed, and error() must then
    // hold a reason.
    auto bundle = request->assetBundle();
    if (!bundle) {
        fuzz::Check(!request->error().empty(), "a bundle that does not open says why");
        return 0;
    }
    for (const std::string& name : bundle->GetAllAssetNames()) {
        fuzz::Check(Resources::IsSafeRelativePath(name), "entries are plain relative paths");
        fuzz::Check(bundle->Contains(name), "every entry is found by its path");
        bundle->LoadAsset<TextAsset>(name);
        bundle->LoadAsset<AudioClip>(name);
        bundle->LoadAsset<Texture2D>(name);
        bundle->LoadAsset<Sprite>(name);
    }
    bundle->Unload();
    return 0;
}
