#include "platform/services/media/MediaKit.h"

namespace platform {

namespace {

const MediaHost* g_host = nullptr;

class Recognition final : public RecognitionEngine {
public:
    void SetTargets(std::vector<TargetPtr> targets) override { recognizer_.SetTargets(std::move(targets)); }
    const std::vector<TargetPtr>& targets() const override { return recognizer_.targets(); }
    void Reset() override { recognizer_.Reset(); }
    const std::vector<Recognizer::State>& Process(const CameraFrame& frame) override { return recognizer_.Process(frame); }

private:
    Recognizer recognizer_;
};

const MediaModule kModule = [] {
    MediaModule m;
    m.openCamera = &media::OpenCamera;
    m.loadTarget = [](const std::string& path, const std::string& name, std::optional<TargetKind> kind, std::string* error) {
        return TargetModel::Load(path, name, error, kind);
    };
    m.newRecognizer = []() -> std::unique_ptr<RecognitionEngine> { return std::make_unique<Recognition>(); };
    m.decodeCode = &media::DecodeCode;
    m.openVideo = &media::OpenVideo;
    m.readVideoSound = &media::ReadVideoSound;
    return m;
}();

}  // namespace

const MediaHost& media::Host() { return *g_host; }

}  // namespace platform

extern "C" const platform::MediaModule* quillmoor_media_module(const platform::MediaHost* host) {
    using platform::MediaHost;
    if (!host || host->version != MediaHost::kVersion || host->size != sizeof(MediaHost)) return nullptr;
    platform::g_host = host;
    return &platform::kModule;
}
