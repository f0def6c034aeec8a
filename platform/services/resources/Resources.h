#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class ObjectTemplate;

// A text file of the content (JSON, plain text), as a resource.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& name() const override { return name_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

// How one kind of asset is made from file bytes, and which file extensions hold it.
struct ResourceKind {
    std::string label;                    // "sound", for the log
    std::vector<std::string> extensions;  // in the order tried, with the dot
    std::function<std::shared_ptr<Object>(std::span<const uint8_t> bytes, const std::string& name,
                                          const std::string& extension, std::string* error)>
        decode;
    // Kept only while something uses it, then freed and loaded again when next
    // asked for: pictures, so that memory holds what the screens show.
    bool keptWhileUsed = false;
};

// Assets by path below the content folder, without extension: "Audio/AV9_00_Narration"
// finds Audio/AV9_00_Narration.ogg (or .wav). Sounds (AudioClip), textures
// (Texture2D), sprites (Sprite) and texts (TextAsset) are built in; object
// templates are found by name among the registered ones. Each asset is loaded
// once and cached (pictures only while something holds them); a missing one is
// none and is logged once.
//
// Names are outside input (the trail texts name the pictures and narrations),
// so every part of a path must be a plain file name: no separators within a
// name, no "." or "..", nothing absolute. Anything else is none.
struct Resources {
    template <class T> static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadKind(typeid(T), path));
    }
    // folder is the program's own ("Audio/SFX"); name must be one plain file name.
    template <class T> static std::shared_ptr<T> Load(std::string_view folder, std::string_view name) {
        return std::static_pointer_cast<T>(LoadKind(typeid(T), folder, name));
    }

    // Frees cached assets that nothing else holds any more.
    static void UnloadUnusedAssets();
    // Forgets everything, misses included (a test that changes the content).
    static void ClearCache();

    // A kind the built-ins lack. Replaces an earlier registration of T.
    template <class T> static void RegisterKind(ResourceKind kind) { Register(typeid(T), std::move(kind)); }
    // The kind of T, or null.
    template <class T> static const ResourceKind* KindOf() { return FindKind(typeid(T)); }
    static const ResourceKind* FindKind(std::type_index type);

    // A relative path of plain names ("Audio/SFX"); "" is allowed.
    static bool IsSafeRelativePath(std::string_view path);

private:
    static std::shared_ptr<Object> LoadKind(std::type_index type, std::string_view path);
    static std::shared_ptr<Object> LoadKind(std::type_index type, std::string_view folder, std::string_view name);
    static void Register(std::type_index type, ResourceKind kind);
};

}  // namespace platform
