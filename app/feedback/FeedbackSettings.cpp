/*
 * Reads the survey's and the station's settings from the content folder through the platform's
 * generic loader, under the name "Feedback".
 */
#include "app/feedback/FeedbackSettings.h"

#include "platform/core/Settings.h"

namespace app {

FeedbackSettings FeedbackSettings::Load(const std::string& contentFolder) {
    return platform::Settings::Load<FeedbackSettings>("Feedback", contentFolder);
}

}  // namespace app
