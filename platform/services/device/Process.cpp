#include "platform/services/device/Process.h"

namespace platform {

bool Process::IsOpenableURL(const std::string& url, std::string* error) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (startsWith("http://") || startsWith("https://") || startsWith("mailto:")) return true;
    if (error) *error = "only http, https and mailto addresses are opened";
    return false;
}

}  // namespace platform
