#pragma once

#include <string>

namespace app {

// The deployment settings of the survey and the station, from the content's "settings.json".
struct FeedbackSettings {
    // Where the answers are posted (the server's "/api/feedback").
    std::string feedbackURL = "http://127.0.0.1:3000/api/feedback";
    // Seconds without a press after which the station returns to its splash page.
    float stationIdleTime = 60;
    // Seconds between the station's tries to send submissions still waiting in the outbox.
    float feedbackResendInterval = 60;

    template <class F> void Fields(F& f) {
        f("feedbackURL", feedbackURL);
        f("stationIdleTime", stationIdleTime);
        f("feedbackResendInterval", feedbackResendInterval);
    }

    // The defaults, with the reason in the log, when the file is missing or unreadable.
    static FeedbackSettings Load(const std::string& contentFolder);
};

}  // namespace app
