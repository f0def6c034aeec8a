// The desktop's media module: a shared object beside the program, opened the
// first time a camera, a target picture, a printed code or a video is used.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/services/media/MediaModule.h"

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

}  // namespace

const MediaModule* LoadMediaModule(std::string* error) {
    const MediaModule* (*entry)(const MediaHost*) = quillmoor_media_module;
    std::string path = "linked in";
    if (!entry) {
        path = ModulePath();
        // Never closed: what it hands out lives as long as the program.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *error = std::string("the camera and video module is missing or damaged: ") + ::dlerror();
            return nullptr;
        }
        entry = reinterpret_cast<const MediaModule* (*)(const MediaHost*)>(::dlsym(handle, "quillmoor_media_module"));
        if (!entry) {
            *error = "the camera and video module " + path + " has no entry point";
            return nullptr;
        }
    }
    const MediaModule* m = entry(&MediaHostTable());
    if (!m || m->version != MediaModule::kVersion || m->size != sizeof(MediaModule)) {
        *error = "the camera and video module " + path + " belongs to another build of the guide";
        return nullptr;
    }
    return m;
}

}  // namespace platform
