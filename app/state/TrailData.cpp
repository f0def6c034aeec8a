#include "app/state/TrailData.h"

#include "platform/Log.h"

namespace app::detail {

void LogUnreadableTrail(std::string_view trail, const std::string& error) {
    platform::Debug::LogError("cannot read the content text of the trail " + std::string(trail) + ": " + error +
                              "; showing it without panels");
}

}  // namespace app::detail
