// A page starts no programs; addresses open in a new tab of the browser.
#include "platform/device/Process.h"

#include <emscripten.h>

namespace platform {

int Process::Spawn(const std::vector<std::string>& argv, std::string* error) {
    if (error) *error = "the browser starts no programs" + (argv.empty() ? std::string() : " (" + argv[0] + ")");
    return -1;
}

std::optional<int> Process::TryWait(int) { return -1; }

int Process::Wait(int) { return -1; }

bool Process::OpenURL(const std::string& url, std::string* error) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!startsWith("http://") && !startsWith("https://") && !startsWith("mailto:")) {
        if (error) *error = "only http, https and mailto addresses are opened";
        return false;
    }
    bool opened = EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') !== null ? 1 : 0; }, url.c_str());
    // With noopener the browser answers null even when the tab opened.
    (void)opened;
    return true;
}

}  // namespace platform
