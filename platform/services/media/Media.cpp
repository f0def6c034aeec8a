// The platform's side of the media module: the camera, code and video calls of
// the rest of the platform go through the module this build loads.
#include "platform/services/media/MediaModule.h"

#include <mutex>

#include "platform/core/Files.h"
#include "platform/services/media/CodeReader.h"

namespace platform {

namespace {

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
    static const MediaModule* module = nullptr;
    static std::string why;
    std::call_once(once, [] { module = LoadMediaModule(&why); });
    if (!module && error) *error = why;
    return module;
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

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& spec, bool loop, CameraFacing facing) {
    std::string why;
    const MediaModule* m = Media(&why);
    std::unique_ptr<CameraSource> source = m ? m->openCamera(spec, loop, facing)
                                             : std::make_unique<Unavailable>(spec, why);
    source->facing_ = facing;
    return source;
}

bool CodeReader::InThisBuild() {
#ifdef __EMSCRIPTEN__
    // The browser reads codes only from the camera's pictures.
    return false;
#else
    return true;
#endif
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
