#include "app/state/TrailData.h"

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/resources/Resources.h"

namespace app::detail {

// The file a trail's text comes from, so the message leads staff to it.
std::string TrailFile(std::string_view trail) {
    const std::string base = platform::Path::Combine(platform::Application::contentPath(), "Trails/" + std::string(trail));
    if (const platform::ResourceKind* kind = platform::Resources::KindOf<platform::TextAsset>())
        for (const std::string& ext : kind->extensions)
            if (platform::Files::Exists(base + ext)) return base + ext;
    return base + ".json";
}

void LogUnreadableTrail(std::string_view trail, const std::string& error) {
    platform::Debug::LogError("cannot read the content text of the trail " + std::string(trail) + ": " + error +
                              " (in " + TrailFile(trail) + "); showing it without panels");
}

}  // namespace app::detail
