#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "toolkit/analytics/KSession.h"

namespace platform {
class HttpRequest;
}

// Sends the cumulative analytics file to the museum's server as a multipart form.
// Sessions the server confirmed are then dropped from the file, so it never
// grows without end on a guide that can reach its server.
class KAnalyticsUploader : public platform::Component {
public:
    std::string endpoint = "http://127.0.0.1:3000/api/analytics/upload-payload";
    // Upload once when the component starts (the deployment settings decide).
    bool uploadOnStart = false;
    // One upload carries at most this much of the file (the server takes 32 MiB a
    // request): a large file goes in several, each dropped from the file once confirmed.
    size_t batchBytes = 8 * 1024 * 1024;
    // Sessions the server refused for good are moved here, out of the way of the rest.
    static inline const std::string RejectedFileName = "KAnalyticsData_Rejected.json";
    // The outcome: the HTTP status of the last upload, 0 when no answer came (tests and screens).
    std::function<void(long)> onFinished;

    void UploadData();
    bool uploading() const { return uploading_; }

protected:
    void Start() override;

private:
    platform::FrameTask Upload(std::vector<KSession> sessions);
    bool uploading_ = false;
};
