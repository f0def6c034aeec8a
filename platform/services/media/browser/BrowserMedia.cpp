// The browser's media service: the phone's camera through getUserMedia and the
// recognition kit in a web worker (browser-camera.js, kit-worker.js). Both are
// fetched the first time a camera is opened, so a first visit does not carry
// them. Everything here runs on the page's thread, between its frames: the
// camera and the worker answer through the page's event loop and are polled.
#include <emscripten.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/media/MediaModule.h"
#include "platform/services/media/Recognizer.h"

// ---------------------------------------------------------------- the page's side

// browser-camera.js, fetched once; `then` runs when it is there (or at once).
EM_JS(void, qm_vision_load, (), {
    if (Module.qmVision || Module.qmVisionLoading) return;
    Module.qmVisionLoading = true;
    var s = document.createElement('script');
    s.src = Module.locateFile('browser-camera.js');
    s.onload = function () { Module.qmVision = new GuideVision(function (f) { return Module.locateFile(f); }); };
    s.onerror = function () { Module.qmVisionFailed = 'the camera part of the guide could not be loaded'; };
    document.head.appendChild(s);
});

EM_JS(void, qm_vision_camera_open, (int front), {
    Module.qmCameraWanted = front ? 'front' : 'back';
    if (Module.qmVision) Module.qmVision.openCamera(Module.qmCameraWanted);
});

EM_JS(void, qm_vision_camera_close, (), {
    Module.qmCameraWanted = null;
    if (Module.qmVision) Module.qmVision.closeCamera();
});

// The camera's state as CameraStatus counts it; its reason into `reason`.
EM_JS(int, qm_vision_camera_status, (char* reason, int size), {
    var v = Module.qmVision, st = 'Off', why = 'waiting for the camera';
    if (Module.qmVisionFailed) { st = 'CannotOpen'; why = Module.qmVisionFailed; }
    else if (v) {
        if (Module.qmCameraWanted && !v.camera) v.openCamera(Module.qmCameraWanted);
        st = v.cameraStatus(); why = v.cameraReason();
    }
    stringToUTF8(why || '', reason, size);
    return ['Off', 'Running', 'Ended', 'NoDevice', 'DeviceBusy', 'PermissionDenied', 'CannotOpen', 'Vanished'].indexOf(st);
});

// The size of a new camera picture (0 when none came since the last call); the
// picture waits for qm_vision_camera_copy.
EM_JS(int, qm_vision_camera_grab, (int* size), {
    var v = Module.qmVision;
    var f = v ? v.grab() : null;
    if (!f) return 0;
    HEAP32[size >> 2] = f.width;
    HEAP32[(size >> 2) + 1] = f.height;
    return 1;
});

EM_JS(void, qm_vision_camera_copy, (uint8_t* rgba), { HEAPU8.set(Module.qmVision.grabbed.data, rgba); });

// Targets: "name\npath\nkind\n" each (kind 1 a picture, 2 a code, 0 either);
// the worker learns them from the files' pictures.
EM_JS(void, qm_vision_kit_targets, (const char* list), {
    var lines = UTF8ToString(list).split('\n'), targets = [];
    for (var i = 0; i + 2 < lines.length; i += 3) {
        var bytes = null;
        try { bytes = FS.readFile(lines[i + 1]); } catch (e) { bytes = null; }
        targets.push({ name: lines[i], bytes: bytes, kind: Number(lines[i + 2]) });
    }
    Module.qmVision.setTargets(targets);
});

EM_JS(void, qm_vision_kit_reset, (), { Module.qmVision.resetRecognition(); });

EM_JS(void, qm_vision_kit_submit, (const uint8_t* rgb, int width, int height, double index), {
    Module.qmVision.submit(HEAPU8.slice(rgb, rgb + width * height * 3), width, height, index);
});

// The newest result: 17 numbers a target (tracked, seen, 8 outline, 3 position,
// 4 rotation) into `out`; the number of targets, -1 when none came.
EM_JS(int, qm_vision_kit_take, (float* out, int most), {
    var r = Module.qmVision ? Module.qmVision.takeResult() : null;
    if (!r) return -1;
    var n = Math.min(r.length, most);
    for (var i = 0; i < n; ++i) HEAPF32.set(r[i], (out >> 2) + i * 17);
    return n;
});

namespace platform {

// ---------------------------------------------------------------- targets

// In the browser a target is its file: the worker reads the picture and learns
// it; what it refuses is logged there and never found.
struct TargetModel::Impl {
    std::string path;
    std::string name;
    TargetKind kind = TargetKind::Picture;
    int told = 0;  // for the worker: 1 a picture, 2 a code, 0 not said
};

TargetModel::TargetModel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TargetModel::~TargetModel() = default;

std::shared_ptr<const TargetModel> TargetModel::Load(const std::string& path, const std::string& name,
                                                     std::string* error, std::optional<TargetKind> kind) {
    std::string why;
    if (!Files::CanRead(path, Files::kDefaultMaxReadBytes, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->name = name;
    if (kind) {
        impl->kind = *kind;
        impl->told = *kind == TargetKind::Code ? 2 : 1;
    }
    return std::shared_ptr<const TargetModel>(new TargetModel(std::move(impl)));
}

const std::string& TargetModel::name() const { return impl_->name; }
// As the caller said; the worker tells pictures and codes apart itself.
TargetKind TargetModel::kind() const { return impl_->kind; }
const std::string& TargetModel::codeText() const {
    static const std::string none;
    return none;
}
int TargetModel::width() const { return 0; }
int TargetModel::height() const { return 0; }
int TargetModel::featureCount() const { return 0; }

namespace {

// ---------------------------------------------------------------- the camera

class BrowserCamera final : public CameraSource {
public:
    BrowserCamera(const std::string& spec, CameraFacing facing) {
        spec_ = spec;
        qm_vision_load();
        qm_vision_camera_open(facing == CameraFacing::Front ? 1 : 0);
    }
    ~BrowserCamera() override { qm_vision_camera_close(); }

    FramePtr Poll(double) override {
        char reason[256] = {};
        int s = qm_vision_camera_status(reason, sizeof reason);
        SetStatus(s < 0 ? CameraStatus::CannotOpen : static_cast<CameraStatus>(s), reason);
        if (status_ != CameraStatus::Running) return nullptr;
        int size[2] = {0, 0};
        if (!qm_vision_camera_grab(size) || size[0] <= 0 || size[1] <= 0) return nullptr;
        const size_t n = size_t(size[0]) * size_t(size[1]);
        rgba_.resize(n * 4);
        qm_vision_camera_copy(rgba_.data());
        auto f = std::make_shared<CameraFrame>();
        f->width = size[0];
        f->height = size[1];
        f->index = next_++;
        f->rgb.resize(n * 3);
        const uint8_t* in = rgba_.data();
        uint8_t* out = f->rgb.data();
        for (size_t i = 0; i < n; ++i, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return f;
    }

private:
    std::vector<uint8_t> rgba_;
    int64_t next_ = 0;
};

// No source configured (a headless run): as the desktop says it.
class NoCamera final : public CameraSource {
public:
    explicit NoCamera(const std::string& spec) {
        spec_ = spec;
        SetStatus(CameraStatus::NoDevice, "no camera source is configured");
    }
    FramePtr Poll(double) override { return nullptr; }
};

// ---------------------------------------------------------------- recognition

// One job at a time in the worker; the newest waiting one goes next.
class KitWorker final : public RecognitionWorker {
public:
    static constexpr size_t kNumbers = 17;  // a target's state as qm_vision_kit_take writes it

    void Submit(Job j) override {
        if (inFlight_) {
            pending_ = std::move(j);
            return;
        }
        Send(std::move(j));
    }
    void WaitIdle() override {}  // the page's thread never waits: results come between frames

    std::optional<Result> Take() override {
        if (!inFlight_) return std::nullopt;
        std::vector<float> numbers(inFlight_->ids.size() * kNumbers);
        int n = qm_vision_kit_take(numbers.data(), int(inFlight_->ids.size()));
        if (n < 0) return std::nullopt;
        Result r;
        r.generation = inFlight_->generation;
        r.ids = std::move(inFlight_->ids);
        r.states.resize(r.ids.size());
        for (size_t t = 0; t < size_t(n); ++t) {
            const float* v = numbers.data() + t * kNumbers;
            Recognizer::State& s = r.states[t];
            s.tracked = v[0] != 0;
            s.seen = v[1] != 0;
            for (size_t c = 0; c < 4; ++c) s.outline[c] = {v[2 + c * 2], v[3 + c * 2]};
            s.pose.position = {v[10], v[11], v[12]};
            s.pose.rotation = {v[13], v[14], v[15], v[16]};
        }
        inFlight_.reset();
        if (pending_) Send(std::exchange(pending_, std::nullopt).value());
        return r;
    }

private:
    void Send(Job j) {
        if (j.targets != sent_) {
            std::string list;
            for (const TargetPtr& t : j.targets)
                list += t->name() + '\n' + t->impl().path + '\n' + std::to_string(t->impl().told) + '\n';
            qm_vision_kit_targets(list.c_str());
            sent_ = j.targets;
        }
        if (j.generation != generation_) {
            qm_vision_kit_reset();
            generation_ = j.generation;
        }
        qm_vision_kit_submit(j.frame->rgb.data(), j.frame->width, j.frame->height, double(j.frame->index));
        inFlight_ = InFlight{j.generation, std::move(j.ids)};
    }

    struct InFlight {
        uint64_t generation = 0;
        std::vector<uint64_t> ids;
    };
    std::optional<InFlight> inFlight_;
    std::optional<Job> pending_;
    std::vector<TargetPtr> sent_;
    uint64_t generation_ = 0;
};

const MediaModule kBrowserMedia = [] {
    MediaModule m;
    m.openCamera = [](const std::string& spec, bool, CameraFacing facing) -> std::unique_ptr<CameraSource> {
        if (spec.empty()) return std::make_unique<NoCamera>(spec);
        return std::make_unique<BrowserCamera>(spec, facing);
    };
    m.loadTarget = [](const std::string& path, const std::string& name, std::optional<TargetKind> kind,
                      std::string* error) { return TargetModel::Load(path, name, error, kind); };
    m.newRecognitionWorker = []() -> std::unique_ptr<RecognitionWorker> { return std::make_unique<KitWorker>(); };
    m.decodeCode = [](std::span<const uint8_t>, std::string* error) -> std::optional<std::string> {
        if (error) *error = "printed codes are read only through the camera in the browser";
        return std::nullopt;
    };
    m.openVideo = [](const std::string&, VideoFrames::Pixels, std::string* error) -> std::unique_ptr<VideoFrames> {
        if (error) *error = "this browser build plays no video files";
        return nullptr;
    };
    m.readVideoSound = [](const std::string&, VideoSound*) { return false; };
    return m;
}();

}  // namespace

const MediaModule* LoadMediaModule(std::string*) { return &kBrowserMedia; }

}  // namespace platform
