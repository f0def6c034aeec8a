// The recognition kit inside the browser's recognition worker: the same
// Recognizer as on the desktop, driven from kit-worker.js. Pictures are
// decoded by the browser (createImageBitmap) and handed over as RGBA; the
// kit's loader finds them by name.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/media/MediaKit.h"
#include "platform/services/media/Recognizer.h"
#include "platform/services/render/Picture.h"

namespace platform {

namespace {

std::map<std::string, Picture>& Handed() {
    static std::map<std::string, Picture> pictures;
    return pictures;
}

}  // namespace

std::optional<Picture> LoadPicture(const std::string& path, std::string* error) {
    auto& pictures = Handed();
    auto it = pictures.find(path);
    if (it == pictures.end()) {
        if (error) *error = "no picture handed over as '" + path + "'";
        return std::nullopt;
    }
    return it->second;
}

std::optional<Picture> DecodePicture(std::span<const uint8_t>, std::string* error) {
    if (error) *error = "pictures are decoded by the browser";
    return std::nullopt;
}

void PictureThreadEnds() {}

// The kit is the recognizer without the module's entry: its table is this file's.
const MediaHost& media::Host() {
    static const MediaHost host = [] {
        MediaHost h;
        h.decodePicture = &DecodePicture;
        h.loadPicture = &LoadPicture;
        h.pictureThreadEnds = &PictureThreadEnds;
        h.lookRotation = &Quaternion::LookRotation;
        return h;
    }();
    return host;
}

}  // namespace platform

namespace {

struct Kit {
    platform::Recognizer recognizer;
    std::vector<platform::TargetPtr> targets;
    std::vector<uint8_t> buffer;
    platform::CameraFrame frame;
    std::string error;
    std::vector<float> outlines;  // 8 numbers a target: its corners in frame pixels
    std::vector<float> poses;     // 7 a target: position, then rotation x y z w
    std::vector<int> tracked;     // 1 tracked, 2 seen in this frame as well
};

Kit& TheKit() {
    static Kit kit;
    return kit;
}

}  // namespace

extern "C" {

// Room for `bytes` in the kit's memory, where the worker copies a picture or a frame.
EMSCRIPTEN_KEEPALIVE uint8_t* qm_kit_buffer(int bytes) {
    Kit& kit = TheKit();
    if (bytes < 0) return nullptr;
    kit.buffer.resize(size_t(bytes));
    return kit.buffer.data();
}

// The buffer's RGBA picture as a target; 1 a picture target, 2 a code, 0 refused (qm_kit_error says why).
// `kind` when the page knows it: 1 a picture (not searched for a code), 2 a code; 0 either.
EMSCRIPTEN_KEEPALIVE int qm_kit_add_target(const char* name, int width, int height, int kind) {
    Kit& kit = TheKit();
    if (width <= 0 || height <= 0 || kit.buffer.size() < size_t(width) * size_t(height) * 4) {
        kit.error = "the picture's size does not match its pixels";
        return 0;
    }
    platform::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    std::memcpy(picture.pixels.data(), kit.buffer.data(), picture.pixels.size() * 4);
    const std::string key = name;
    platform::Handed()[key] = std::move(picture);
    std::optional<platform::TargetKind> told;
    if (kind == 1) told = platform::TargetKind::Picture;
    if (kind == 2) told = platform::TargetKind::Code;
    auto target = platform::TargetModel::Load(key, key, &kit.error, told);
    platform::Handed().erase(key);
    if (!target) return 0;
    kit.targets.push_back(target);
    kit.recognizer.SetTargets(kit.targets);
    return target->kind() == platform::TargetKind::Code ? 2 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* qm_kit_error() { return TheKit().error.c_str(); }

EMSCRIPTEN_KEEPALIVE void qm_kit_clear_targets() {
    Kit& kit = TheKit();
    kit.targets.clear();
    kit.recognizer.SetTargets({});
    kit.recognizer.Reset();
}

EMSCRIPTEN_KEEPALIVE void qm_kit_reset() { TheKit().recognizer.Reset(); }

// The buffer's frame (RGBA from a canvas, or RGB: `channels` 4 or 3) through
// the recognizer; the number of targets, each then read with qm_kit_tracked and
// qm_kit_outline; -1 for a buffer that does not hold such a frame.
EMSCRIPTEN_KEEPALIVE int qm_kit_process(int width, int height, int channels, int index) {
    Kit& kit = TheKit();
    const size_t n = size_t(width) * size_t(height);
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || kit.buffer.size() < n * size_t(channels))
        return -1;
    platform::CameraFrame& f = kit.frame;
    f.width = width;
    f.height = height;
    f.index = index;
    f.rgb.resize(n * 3);
    const uint8_t* in = kit.buffer.data();
    uint8_t* out = f.rgb.data();
    if (channels == 3) std::memcpy(out, in, n * 3);
    else
        for (size_t i = 0; i < n; ++i, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    const auto& states = kit.recognizer.Process(f);
    kit.outlines.assign(states.size() * 8, 0.0f);
    kit.poses.assign(states.size() * 7, 0.0f);
    kit.tracked.assign(states.size(), 0);
    for (size_t t = 0; t < states.size(); ++t) {
        kit.tracked[t] = (states[t].tracked ? 1 : 0) | (states[t].seen ? 2 : 0);
        const platform::TargetPose& p = states[t].pose;
        const float pose[7] = {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                               p.rotation.w};
        std::memcpy(kit.poses.data() + t * 7, pose, sizeof pose);
        for (int c = 0; c < 4; ++c) {
            kit.outlines[t * 8 + size_t(c) * 2] = states[t].outline[size_t(c)].x;
            kit.outlines[t * 8 + size_t(c) * 2 + 1] = states[t].outline[size_t(c)].y;
        }
    }
    kit.error.clear();
    return int(states.size());
}

EMSCRIPTEN_KEEPALIVE int qm_kit_tracked(int i) {
    const Kit& kit = TheKit();
    return i >= 0 && size_t(i) < kit.tracked.size() ? kit.tracked[size_t(i)] & 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int qm_kit_seen(int i) {
    const Kit& kit = TheKit();
    return i >= 0 && size_t(i) < kit.tracked.size() ? (kit.tracked[size_t(i)] >> 1) & 1 : 0;
}

// Seven numbers: the pose of a target one unit wide, position then rotation (x y z w).
EMSCRIPTEN_KEEPALIVE const float* qm_kit_pose(int i) {
    const Kit& kit = TheKit();
    return i >= 0 && size_t(i) < kit.tracked.size() ? kit.poses.data() + size_t(i) * 7 : nullptr;
}

// Eight numbers: the target's corners, top-left clockwise, in frame pixels.
EMSCRIPTEN_KEEPALIVE const float* qm_kit_outline(int i) {
    const Kit& kit = TheKit();
    return i >= 0 && size_t(i) < kit.tracked.size() ? kit.outlines.data() + size_t(i) * 8 : nullptr;
}

}  // extern "C"
