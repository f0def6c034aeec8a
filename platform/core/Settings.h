#pragma once

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace platform {

// The deployment settings ("settings.json" in the content folder the run started
// with, Application::settingsPath(): an exhibition update does not change them). Each user declares
// a record of the keys it reads, with their defaults:
//
//     struct NetworkSettings {
//         std::string networkCheckURL = "http://127.0.0.1:3000/api/network-check";
//         template <class F> void Fields(F& f) { f("networkCheckURL", networkCheckURL); }
//     };
//     auto s = platform::Settings::Load<NetworkSettings>("Network");
//
// Keys the record does not name are left to other users. A missing or damaged file
// gives the defaults, with the reason in the log under the caller's name.
namespace Settings {

inline std::string FilePath(const std::string& contentFolder) {
    return Path::Combine(contentFolder, "settings.json");
}

template <class T>
T Load(const std::string& who, const std::string& contentFolder = Application::settingsPath()) {
    T defaults;
    const std::string path = FilePath(contentFolder);
    std::string error;
    auto text = Files::ReadAllText(path, &error);
    if (!text) {
        Debug::LogError(who + ": no settings (" + error + ")");
        return defaults;
    }
    T read = defaults;
    if (!Json::FromJsonOverwrite(*text, read, &error)) {
        Debug::LogError(who + ": bad settings in " + path + ": " + error);
        return defaults;
    }
    return read;
}

}  // namespace Settings
}  // namespace platform
