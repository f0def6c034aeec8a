#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Application.h"

namespace Kest {

// Where the network check and the content requests go, from the deployment
// settings ("settings.json" beside the content); the feedback and usage uploads
// read their own addresses. Time-outs, redirects, the CA file and the answer cap are
// the request engine's own keys in the same file (platform::HttpSettings).
struct KNetworkSettings {
    std::string networkCheckURL;     // full address of the network check
    std::string contentServerURL;    // API base of the content server, ending in "/"
    int32_t contentProjectId = 0;
    int32_t networkCheckAttempts = 5;  // answers the network check waits for before it gives up

    template <class F> void Fields(F& f) {
        f("networkCheckURL", networkCheckURL);
        f("contentServerURL", contentServerURL);
        f("contentProjectId", contentProjectId);
        f("networkCheckAttempts", networkCheckAttempts);
    }

    // The defaults above, with the reason in the log, when the file is missing or damaged.
    static KNetworkSettings Load(const std::string& contentFolder = platform::Application::settingsPath());
};

}  // namespace Kest
