#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"

namespace platform {

class AssetBundleCreateRequest;

// A zip file of resources, read into memory by LoadFromFileAsync. Assets are
// decoded on first use with the same kinds as Resources, and cached.
//
// Entry paths keep their folders; an asset is found by its path without the
// extension ("Audio/Tap"), by that path with it, or by its bare file name
// without the extension ("Tap") when only one entry has that name.
class AssetBundle : public Object {
public:
    // Reads the file on a worker thread; the request is polled once per frame.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

    const std::string& name() const override { return name_; }
    // Entry paths, sorted.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;
    template <class T> std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadKind(typeid(T), name));
    }
    // Drops the bundle's bytes and cache; later loads give none. Assets already
    // taken are shared and stay usable by whoever holds them: nothing can be
    // left pointing at a freed clip or picture.
    void Unload();
    bool unloaded() const { return unloaded_; }

    // How a bundle file is read. A bundle is downloaded content: the caps refuse
    // archives that would unpack past them, rather than run out of memory or
    // disk on a hostile or broken file. Entries whose names are not plain relative
    // paths, and links, are left out, or refuse the whole file when
    // `refuseUnsafe` is set; so does more than `maxBytes` unpacked.
    struct ReadOptions {
        uint64_t maxBytes = 1ull << 30;
        int64_t maxEntries = 100000;
        bool refuseUnsafe = false;
        const std::atomic<bool>* cancel = nullptr;
        std::atomic<float>* progress = nullptr;  // 0 to 1
    };
    // Takes one file entry; false (with why) ends the reading.
    using EntrySink = std::function<bool(const std::string& name, std::vector<uint8_t>&& bytes, std::string* why)>;
    // Reads the file's entries in order (blocking: run it off the main thread).
    static bool ReadEntries(const std::string& path, const ReadOptions& options, const EntrySink& take,
                            std::string* error);
    // Writes every entry below `folder`, its folders kept; any unsafe or doubled
    // entry refuses the whole file, and a refusal takes back what it wrote (the
    // files and the folders it made), so the folder is as it was.
    static bool ExtractToFolder(const std::string& path, const std::string& folder, ReadOptions options,
                                std::string* error);

    AssetBundle(std::string name, std::map<std::string, std::vector<uint8_t>> entries)
        : name_(std::move(name)), entries_(std::move(entries)) {}

private:
    std::shared_ptr<Object> LoadKind(std::type_index type, std::string_view name);
    const std::string* Resolve(std::string_view name, const std::vector<std::string>& extensions) const;

    std::string name_;
    std::map<std::string, std::vector<uint8_t>> entries_;
    std::map<std::string, std::shared_ptr<Object>> cache_;
    bool unloaded_ = false;
};

// The load of one bundle file. Done on a frame after the one that asked for it,
// never within it, so callers cannot come to rely on a load finishing at once.
class AssetBundleCreateRequest : public AsyncOperation {
public:
    explicit AssetBundleCreateRequest(std::string path);
    ~AssetBundleCreateRequest() override;

    bool isDone() const override;
    float progress() const override;
    const std::string& path() const { return path_; }
    // The bundle once done; none when the file is missing or not a readable zip.
    std::shared_ptr<AssetBundle> assetBundle();
    // Why there is no bundle, once done.
    std::string error() const;

private:
    struct Shared {
        std::mutex mutex;
        std::atomic<float> progress{0};
        std::atomic<bool> finished{false};
        std::atomic<bool> cancel{false};
        std::map<std::string, std::vector<uint8_t>> entries;
        std::string error;
        bool ok = false;
    };
    static void Read(std::string path, std::shared_ptr<Shared> shared);

    std::string path_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    std::optional<uint64_t> firstDoneFrame_;
    std::shared_ptr<AssetBundle> bundle_;
    bool taken_ = false;
};

}  // namespace platform
