// The platform's side of the media module: it finds and loads the module, and
// the camera, code and video calls of the rest of the platform go through it.
#include "platform/services/media/MediaModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/services/media/CodeReader.h"

// Defined when a program links the module's objects in (tests, tools).
extern "C" const platform::MediaModule* quillmoor_media_module(const platform::MediaHost* host) __attribute__((weak));

namespace platform {

namespace {

constexpr const char* kModuleName = "libquillmoor-media.so";

// <prefix>/bin/program -> <prefix>/lib/quillmoor/modules/, installed or in the build tree.
std::string ModulePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return kModuleName;
    return (exe.parent_path().parent_path() / "lib" / "quillmoor" / "modules" / kModuleName).string();
}

struct Loaded {
    const MediaModule* module = nullptr;
    std::string error;
};

Loaded Load() {
    const MediaModule* (*entry)(const MediaHost*) = quillmoor_media_module;
    std::string path = "linked in";
    if (!entry) {
        path = ModulePath();
        // Never closed: what it hands out lives as long as the program.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return {nullptr, std::string("the camera and video module is missing or damaged: ") + ::dlerror()};
        entry = reinterpret_cast<const MediaModule* (*)(const MediaHost*)>(::dlsym(handle, "quillmoor_media_module"));
        if (!entry) return {nullptr, "the camera and video module " + path + " has no entry point"};
    }
    const MediaModule* m = entry(&MediaHostTable());
    if (!m || m->version != MediaModule::kVersion || m->size != sizeof(MediaModule))
        return {nullptr, "the camera and video module " + path + " belongs to another build of the guide"};
    return {m, ""};
}

class Unavailable : public CameraSource {
public:
    Unavailable(std::string spec, std::string reason) {
        spec_ = std::move(spec);
        SetStatus(CameraStatus::CannotOpen, std::move(reason));
    }
    FramePtr Poll(double) override { return nullptr; }
};

}  // namespace

const MediaHost& MediaHostTable() {
    // Handed over at load and kept for the program's life.
    static const MediaHost host = [] {
        MediaHost h;
        h.decodePicture = [](std::span<const uint8_t> bytes, std::string* error) {
            return DecodePicture(bytes, error);
        };
        h.loadPicture = [](const std::string& path, std::string* error) { return LoadPicture(path, error); };
        h.pictureThreadEnds = &PictureThreadEnds;
        h.lookRotation = &Quaternion::LookRotation;
        return h;
    }();
    return host;
}

const MediaModule* Media(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.module && error) *error = loaded.error;
    return loaded.module;
}

const char* ToString(CameraStatus s) {
    switch (s) {
        case CameraStatus::Off: return "off";
        case CameraStatus::Running: return "running";
        case CameraStatus::Ended: return "ended";
        case CameraStatus::NoDevice: return "no camera";
        case CameraStatus::DeviceBusy: return "camera busy";
        case CameraStatus::PermissionDenied: return "permission denied";
        case CameraStatus::CannotOpen: return "cannot open";
        case CameraStatus::Vanished: return "camera gone";
    }
    return "?";
}

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& spec, bool loop) {
    std::string why;
    if (const MediaModule* m = Media(&why)) return m->openCamera(spec, loop);
    return std::make_unique<Unavailable>(spec, why);
}

std::optional<std::string> CodeReader::Decode(const std::string& path, std::string* error) {
    std::string why;
    auto bytes = Files::ReadAllBytes(path, &why);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    return Decode(*bytes, error);
}

std::optional<std::string> CodeReader::Decode(std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    if (const MediaModule* m = Media(&why)) return m->decodeCode(bytes, error);
    if (error) *error = why;
    return std::nullopt;
}

std::unique_ptr<VideoFrames> VideoFrames::Open(const std::string& path, Pixels pixels, std::string* error) {
    std::string why;
    // The decoder opens the file itself: a FIFO or a device is refused before it can block on one.
    if (!Files::CanRead(path, Files::kDefaultMaxReadBytes, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (const MediaModule* m = Media(&why)) return m->openVideo(path, pixels, error);
    if (error) *error = why;
    return nullptr;
}

}  // namespace platform
