/*
 * Turns a type and a path into a loaded asset. LoadKind checks the path, sends templates to their
 * own registry, finds the kind for the type, and then looks in the cache before trying the kind's
 * extensions on disk and decoding the file. Misses and failures are remembered along with assets.
 * The table of kinds and the cache are process-wide and take no lock, so loading and registering
 * need to stay on one thread.
 */
#include "platform/services/resources/Resources.h"

#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/ObjectTemplate.h"

namespace platform {

namespace {

// Pictures decode on worker threads; the texture has its size at once.
std::shared_ptr<Texture2D> DecodeTexture(std::span<const uint8_t> bytes, const std::string& name, std::string* error) {
    return Texture2D::DecodeLater(std::vector<uint8_t>(bytes.begin(), bytes.end()), name, error);
}

std::unordered_map<std::type_index, ResourceKind>& Kinds() {
    static std::unordered_map<std::type_index, ResourceKind> kinds = [] {
        std::unordered_map<std::type_index, ResourceKind> k;
        k[typeid(AudioClip)] = {"sound", {".ogg", ".wav"},
                                [](std::span<const uint8_t> b, const std::string& name, const std::string&, std::string* e) {
                                    return std::static_pointer_cast<Object>(
                                        AudioClip::DecodeLater(std::vector<uint8_t>(b.begin(), b.end()), name, e));
                                }};
        k[typeid(TextAsset)] = {"text", {".json", ".txt"},
                                [](std::span<const uint8_t> b, const std::string& name, const std::string&, std::string*) {
                                    return std::static_pointer_cast<Object>(
                                        std::make_shared<TextAsset>(name, std::vector<uint8_t>(b.begin(), b.end())));
                                }};
        k[typeid(Texture2D)] = {"texture", {".png", ".jpg", ".jpeg"},
                                [](std::span<const uint8_t> b, const std::string& name, const std::string&, std::string* e) {
                                    return std::static_pointer_cast<Object>(DecodeTexture(b, name, e));
                                },
                                true};
        k[typeid(Sprite)] = {"sprite", {".png", ".jpg", ".jpeg"},
                             [](std::span<const uint8_t> b, const std::string& name, const std::string&, std::string* e) {
                                 // Decodes its own texture instead of using a cached Texture2D; a
                                 // null one, with the reason in e, gives no sprite.
                                 auto t = DecodeTexture(b, name, e);
                                 return std::static_pointer_cast<Object>(t ? Sprite::FromTexture(t) : nullptr);
                             },
                             true};
        return k;
    }();
    return kinds;
}

// Has three states: asset set, held by the cache; missing set, a remembered failure; neither, a
// picture watched through used alone.
struct Entry {
    std::shared_ptr<Object> asset;  // null: known missing, or kept while used
    std::weak_ptr<Object> used;
    bool missing = false;
};
struct Cache {
    std::map<std::string, Entry> entries;
    std::set<std::string> warned;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

// insert reports true just for a new key. The prefixes callers put in the key keep different
// complaints about one path apart.
void WarnOnce(const std::string& key, const std::string& message) {
    if (TheCache().warned.insert(key).second) Debug::LogWarning(message);
}

}  // namespace

// Tests each part between slashes: "Audio/SFX" gives "Audio" and "SFX". The loop runs while start
// <= size so that the empty part after a closing slash is tested too. It uses neither the kinds
// nor the cache, so the bundle worker can call it.
bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty()) return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!Path::IsPlainFileName(part)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

const ResourceKind* Resources::FindKind(std::type_index type) {
    auto& k = Kinds();
    auto it = k.find(type);
    return it == k.end() ? nullptr : &it->second;
}

void Resources::Register(std::type_index type, ResourceKind kind) {
    Kinds()[type] = std::move(kind);
    // Cache keys hold the label, not the type, so assets and misses from the old kind could go on
    // being served.
    ClearCache();
}

std::shared_ptr<Object> Resources::LoadKind(std::type_index type, std::string_view folder, std::string_view name) {
    if (!Path::IsPlainFileName(name) || !IsSafeRelativePath(folder)) {
        WarnOnce("unsafe\n" + std::string(folder) + "\n" + std::string(name),
                 "Resources: '" + std::string(name) + "' is not a plain resource name (in " + std::string(folder) + ")");
        return nullptr;
    }
    // An empty folder is left out of the join, as "/Tap" would begin with an empty part.
    return LoadKind(type, folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name));
}

std::shared_ptr<Object> Resources::LoadKind(std::type_index type, std::string_view path) {
    std::string p(path);
    if (p.empty() || !IsSafeRelativePath(p)) {
        WarnOnce("unsafe\n" + p, "Resources: '" + p + "' is not a plain resource path");
        return nullptr;
    }
    // Templates bypass the cache, so a replaced one is found at once.
    if (type == std::type_index(typeid(ObjectTemplate))) {
        auto t = ObjectTemplates::Find(p);
        if (!t) WarnOnce("template\n" + p, "Resources: no object template '" + p + "'");
        return t;
    }
    const ResourceKind* kind = FindKind(type);
    if (!kind) {
        WarnOnce(std::string("kind\n") + type.name(), std::string("Resources: no loader for the kind ") + type.name());
        return nullptr;
    }
    const std::string& root = Application::contentPath();
    // The root is part of the key so that a changed content path does not bring back assets of the
    // earlier one.
    std::string key = kind->label + "\n" + root + "\n" + p;
    Cache& cache = TheCache();
    if (auto it = cache.entries.find(key); it != cache.entries.end()) {
        if (it->second.asset || it->second.missing) return it->second.asset;
        // A picture that has expired falls through and is read again.
        if (auto still = it->second.used.lock()) return still;
    }

    std::shared_ptr<Object> asset;
    std::string base = Path::Combine(root, p);
    bool found = false;
    // The first extension that exists settles it: if Tap.ogg is there but broken, Tap.wav is not
    // tried.
    for (const auto& ext : kind->extensions) {
        std::string file = base + ext;
        // Anything there is read, so that a FIFO or a device is refused by name rather than missed.
        if (!Files::Taken(file)) continue;
        found = true;
        std::string why;
        auto bytes = Files::ReadAllBytes(file, &why);
        if (bytes) asset = kind->decode(*bytes, Path::GetFileName(p), ext, &why);
        if (!asset) Debug::LogError("Resources: cannot load the " + kind->label + " " + file + ": " + why);
        break;
    }
    if (!found) WarnOnce("missing\n" + key, "Resources: no " + kind->label + " '" + p + "'");
    Entry& e = cache.entries[key];
    // Covers a file that failed to load as well as one not found; neither is looked for again
    // until the cache is cleared.
    e.missing = !asset;
    e.used = asset;
    e.asset = kind->keptWhileUsed ? nullptr : asset;
    return asset;
}

void Resources::UnloadUnusedAssets() {
    auto& entries = TheCache().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        const Entry& e = it->second;
        // A use count of 1 means the cache is the sole holder. Misses stay, or the next request
        // would search the disk again.
        bool unused = e.asset ? e.asset.use_count() == 1 : !e.missing && e.used.expired();
        if (unused) it = entries.erase(it);
        else ++it;
    }
}

// Assets held elsewhere live on, and warnings given before may be given again.
void Resources::ClearCache() {
    TheCache().entries.clear();
    TheCache().warned.clear();
}

}  // namespace platform
