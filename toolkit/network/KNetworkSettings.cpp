#include "toolkit/network/KNetworkSettings.h"

#include "platform/core/Settings.h"

namespace Kest {

KNetworkSettings KNetworkSettings::Load(const std::string& contentFolder) {
    return platform::Settings::Load<KNetworkSettings>("Network", contentFolder);
}

}  // namespace Kest
