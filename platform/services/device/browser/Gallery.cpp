// The visitor's pictures in the browser: a picture is handed to the phone's share
// sheet with the file (the Web Share API) where the browser has one, else it is
// downloaded, so it lands in the phone's own pictures or downloads.
#include "platform/services/device/Gallery.h"

#include <emscripten.h>

#include <cstdint>
#include <ctime>

#include "platform/core/Files.h"

namespace platform {

namespace {

EM_JS(int, qm_keep_picture, (const char* name, const uint8_t* bytes, int size), {
    var fileName = UTF8ToString(name);
    var copy = HEAPU8.slice(bytes, bytes + size);
    var blob = new Blob([copy], { type: 'image/png' });
    try {
        var file = new File([blob], fileName, { type: 'image/png' });
        if (navigator.canShare && navigator.canShare({ files: [file] })) {
            navigator.share({ files: [file], title: fileName }).catch(function (e) {
                console.warn('guide: the picture was not shared: ' + e);
            });
            return 1;
        }
        var url = URL.createObjectURL(blob);
        var a = document.createElement('a');
        a.href = url;
        a.download = fileName;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        return 2;
    } catch (e) {
        console.warn('guide: the picture could not be kept: ' + e);
        return 0;
    }
});

}  // namespace

// Pictures are the phone's, not the page's: there is no folder to name.
std::string Gallery::PicturesFolder() { return ""; }

std::optional<std::string> Gallery::SaveImageToGallery(const std::string& existingFile, const std::string& album,
                                                       const std::string& pattern, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!Path::IsPlainFileName(album)) return fail("album name '" + album + "' is not a plain folder name");
    auto brace = pattern.find("{0}");
    if (brace == std::string::npos) return fail("file-name pattern '" + pattern + "' has no {0}");
    auto bytes = Files::ReadAllBytes(existingFile, error);
    if (!bytes) return std::nullopt;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    std::string name = pattern.substr(0, brace) + stamp + pattern.substr(brace + 3);
    if (!Path::IsPlainFileName(name)) return fail("file-name pattern '" + pattern + "' does not make a plain file name");
    // Called from a tap's frame (the save button), within the browser's window for
    // actions a person started.
    if (!qm_keep_picture(name.c_str(), bytes->data(), static_cast<int>(bytes->size())))
        return fail("the browser took neither a share nor a download of the picture");
    return album + "/" + name;
}

}  // namespace platform
