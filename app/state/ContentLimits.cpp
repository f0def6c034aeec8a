/*
 * Loads the size limit for content texts and words the refusal of a longer one.
 */
#include "app/state/ContentLimits.h"

#include "platform/core/Settings.h"

namespace app {

ContentLimits ContentLimits::Load(const std::string& contentFolder) {
    return platform::Settings::Load<ContentLimits>("Content limits", contentFolder);
}

std::string ContentLimits::Refusal(size_t bytes) const {
    // A negative limit means no limit, and is tested before the cast would turn it into a huge
    // number. By default 5242880 bytes pass and 5242881 do not.
    if (maxContentTextBytes < 0 || bytes <= static_cast<uint64_t>(maxContentTextBytes)) return "";
    return "the text is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(maxContentTextBytes) +
           " that the setting maxContentTextBytes allows";
}

}  // namespace app
