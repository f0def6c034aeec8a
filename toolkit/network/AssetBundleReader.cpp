#include "toolkit/network/AssetBundleReader.h"

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "toolkit/network/KNetwork.h"

// What the loading task shares with its reader: the reader may be gone first.
struct AssetBundleReader::State {
    // Not an owning pointer; null once the reader is destroyed.
    AssetBundleReader* reader = nullptr;
};

std::string AssetBundleReader::AllowedFolder() { return Kest::KNetwork::SaveLocation(); }

AssetBundleReader::AssetBundleReader(const std::string& File, const std::string& path, Action onEnd_,
                                     platform::Component* mono_, Progress onProgress)
    : AssetBundleReader(platform::Path::Combine(path, File), std::move(onEnd_), mono_, std::move(onProgress)) {}

AssetBundleReader::AssetBundleReader(const std::string& fullPath, Action onEnd_, platform::Component* mono_,
                                     Progress onProgress)
    : onEnd(std::move(onEnd_)), mono(mono_) {
    // This has to be filled in before the task starts, since Load gets its own copy of the shared
    // pointer.
    state_ = std::make_shared<State>();
    state_->reader = this;
    // Without a host nothing is started, so onEnd is not called.
    if (!mono_) {
        platform::Debug::LogError("AssetBundleReader: no host to load " + fullPath);
        return;
    }
    mono_->StartCoroutine(Load(state_, fullPath, std::move(onProgress)));
}

AssetBundleReader::~AssetBundleReader() {
    // A load still running then skips its hand-over, but it goes on calling onProgress, which must
    // not depend on the reader.
    if (state_) state_->reader = nullptr;
    loaded_ = false;
    UnloadBundle(true);
}

void AssetBundleReader::UnloadBundle(bool UnloadAllLoadedObjects) {
    // Assets taken from it are shared and stay valid either way: nothing dangles.
    (void)UnloadAllLoadedObjects;
    // Resetting the pointer makes a second call do nothing.
    if (_Bundle) _Bundle->Unload();
    _Bundle.reset();
}

void AssetBundleReader::BundleLoaded() {
    if (onEnd) onEnd();
}

// The text and callbacks are taken by value because the task outlives the constructor's arguments.
platform::FrameTask AssetBundleReader::Load(std::shared_ptr<State> state, std::string fullPath, Progress onProgress) {
    std::shared_ptr<platform::AssetBundle> bundle;
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(fullPath, ec).string();
    auto folder = std::filesystem::weakly_canonical(AllowedFolder(), ec).string();
    // The closing slash stops a sibling from matching: without it "/data/save" would also be a
    // prefix of "/data/saved/x".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (canonical.rfind(folder, 0) != 0) {
        platform::Debug::LogError("AssetBundleReader: " + fullPath + " is outside the download folder; not opened");
    } else {
        auto request = platform::AssetBundle::LoadFromFileAsync(fullPath);
        while (!request->isDone()) {
            if (onProgress) onProgress(request->progress());
            co_await platform::NextFrame{};
        }
        bundle = request->assetBundle();
        if (!bundle) platform::Debug::LogError("AssetBundleReader: no bundle at " + fullPath + ": " + request->error());
    }
    if (onProgress) onProgress(1.0f);
    // Read after the last wait and the last progress call, as the reader may be destroyed during
    // either.
    AssetBundleReader* reader = state->reader;
    if (!reader) co_return;
    reader->_Bundle = bundle;
    // Set before BundleLoaded, so onEnd, which runs after a failed load too, sees the final state.
    reader->loaded_ = bundle != nullptr;
    reader->BundleLoaded();
}
