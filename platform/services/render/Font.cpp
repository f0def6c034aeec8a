/*
 * Turns font files into Font objects that hold the files' raw bytes in memory. Load derives the
 * bold file's path from the regular one and hands both to LoadFaces, which checks the bytes by
 * their tag and then by a trial open in fontcache. Default goes through Load too and keeps its
 * result in function statics shared by later calls.
 */
#include "platform/services/render/Font.h"

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/render/FontCache.h"

namespace platform {

namespace {
bool LooksLikeFont(const std::vector<uint8_t>& b) {
    if (b.size() < 12) return false;
    // Read big-endian, so the bytes 00 01 00 00 give 0x00010000; the size check keeps these reads
    // in range.
    uint32_t tag = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    // TrueType 1.0, 'OTTO' (CFF), 'true', 'ttcf' (collection).
    return tag == 0x00010000u || tag == 0x4F54544Fu || tag == 0x74727565u || tag == 0x74746366u;
}
}  // namespace

std::shared_ptr<Font> Font::LoadFaces(const std::string& regularPath, const std::string& boldPath, std::string* error) {
    auto regular = Files::ReadAllBytes(regularPath, error);
    if (!regular) return nullptr;
    std::string why;
    if (!LooksLikeFont(*regular) || !fontcache::CanOpen(*regular, &why)) {
        if (error) *error = regularPath + " is not a TrueType or OpenType font" + (why.empty() ? "" : " (" + why + ")");
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->name_ = Path::GetFileNameWithoutExtension(regularPath);
    f->regular_ = std::move(*regular);
    if (!boldPath.empty()) {
        // A bold file that is missing or unusable does not fail the load: bold_ stays empty and
        // hasBoldFace() returns false.
        auto bold = Files::ReadAllBytes(boldPath);
        if (bold && LooksLikeFont(*bold) && fontcache::CanOpen(*bold, nullptr)) f->bold_ = std::move(*bold);
    }
    return f;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::string dir = Path::GetDirectoryName(path);
    std::string bold = Path::Combine(dir, Path::GetFileNameWithoutExtension(path) + "-Bold" + Path::GetExtension(path));
    return LoadFaces(path, Files::Exists(bold) ? bold : "", error);
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static std::string loadedFrom;
    static bool reported = false;
    std::string path = Path::Combine(Application::contentPath(), "Fonts/DejaVuSans.ttf");
    // A changed content path misses here and loads again.
    if (font && loadedFrom == path) return font;
    std::string error;
    auto f = Load(path, &error);
    if (!f) {
        // A failed load is tried again on the next call, but this message is logged only once.
        if (!reported) Debug::LogError("no default font: " + error);
        reported = true;
        return font;  // keep an earlier one, if any
    }
    font = std::move(f);
    loadedFrom = path;
    return font;
}

}  // namespace platform
