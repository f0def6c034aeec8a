// A page starts no programs; addresses open in a new tab of the browser.
#include "platform/services/device/Process.h"

#include <emscripten.h>

namespace platform {

int Process::Spawn(const std::vector<std::string>& argv, std::string* error) {
    if (error) *error = "the browser starts no programs" + (argv.empty() ? std::string() : " (" + argv[0] + ")");
    return -1;
}

std::optional<int> Process::TryWait(int) { return -1; }

int Process::Wait(int) { return -1; }

bool Process::OpenURL(const std::string& url, std::string* error) {
    if (!IsOpenableURL(url, error)) return false;
    // With noopener the browser answers null even when the tab opened: nothing to check.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

}  // namespace platform
