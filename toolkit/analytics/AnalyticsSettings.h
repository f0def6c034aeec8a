#pragma once

#include <string>

// The analytics keys of the deployment settings.
struct AnalyticsSettings {
    // Where the cumulative file is sent (the development server's address unless
    // the museum sets its own).
    std::string analyticsUploadURL = "http://127.0.0.1:3000/api/analytics/upload-payload";
    // Send the cumulative file once at start; sessions the server confirmed are
    // then dropped from it.
    bool analyticsUpload = false;
    // The most sessions the cumulative file keeps.
    int analyticsMaxSessions = 10000;

    template <class F> void Fields(F& f) {
        f("analyticsUploadURL", analyticsUploadURL);
        f("analyticsUpload", analyticsUpload);
        f("analyticsMaxSessions", analyticsMaxSessions);
    }
};
