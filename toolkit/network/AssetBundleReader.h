#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/services/resources/AssetBundle.h"

// Loads a bundle of content (a zip) from the download folder without blocking a
// frame, reports the progress, and holds the bundle until it is unloaded.
class AssetBundleReader {
public:
    using Action = std::function<void()>;
    using Progress = std::function<void(float)>;

    std::shared_ptr<platform::AssetBundle> _Bundle;

    AssetBundleReader(const std::string& File, const std::string& path, Action onEnd, platform::Component* mono,
                      Progress onProgress = nullptr);
    AssetBundleReader(const std::string& fullPath, Action onEnd, platform::Component* mono, Progress onProgress = nullptr);
    virtual ~AssetBundleReader();
    AssetBundleReader(const AssetBundleReader&) = delete;
    AssetBundleReader& operator=(const AssetBundleReader&) = delete;

    bool isLoaded() const { return loaded_; }
    bool loaded() const { return loaded_; }
    void UnloadBundle(bool UnloadAllLoadedObjects);

    // Bundles are opened from inside this folder only (the download folder).
    static std::string AllowedFolder();

protected:
    virtual void BundleLoaded();
    Action onEnd;
    platform::Ref<platform::Component> mono;

private:
    struct State;
    static platform::FrameTask Load(std::shared_ptr<State> state, std::string fullPath, Progress onProgress);
    bool loaded_ = false;
    std::shared_ptr<State> state_;
};
