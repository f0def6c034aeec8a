/*
 * Fetches the selfie's deployment settings through the platform's settings loader, labelled
 * "Selfie".
 */
#include "app/selfie/SelfieSettings.h"

#include "platform/core/Settings.h"

namespace app {

SelfieSettings SelfieSettings::Load(const std::string& contentFolder) {
    return platform::Settings::Load<SelfieSettings>("Selfie", contentFolder);
}

}  // namespace app
