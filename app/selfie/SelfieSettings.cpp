#include "app/selfie/SelfieSettings.h"

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace app {

SelfieSettings SelfieSettings::Load(const std::string& contentFolder) {
    SelfieSettings s;
    const std::string path = platform::Path::Combine(contentFolder, "settings.json");
    std::string error;
    auto text = platform::Files::ReadAllText(path, &error);
    if (!text) {
        platform::Debug::LogError("Selfie: no settings (" + error + ")");
        return s;
    }
    SelfieSettings read = s;
    if (!platform::Json::FromJsonOverwrite(*text, read, &error)) {
        platform::Debug::LogError("Selfie: bad settings in " + path + ": " + error);
        return s;
    }
    return read;
}

}  // namespace app
