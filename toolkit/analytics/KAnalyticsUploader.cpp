#include "toolkit/analytics/KAnalyticsUploader.h"

#include <algorithm>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/net/Http.h"
#include "toolkit/analytics/KAnalyticsDataController.h"

using platform::Debug;

void KAnalyticsUploader::Start() {
    if (uploadOnStart) UploadData();
}

void KAnalyticsUploader::UploadData() {
    if (uploading_) return;  // one upload at a time: the file is sent whole
    auto data = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
    if (!data || data->sessions.empty()) {
        Debug::Log("KT: No analytics to upload");
        return;
    }
    Debug::Log("KT: Uploading " + std::to_string(data->sessions.size()) + " sessions from " +
               KAnalyticsDataController::CompletePath());
    // Sent as UTF-8, as written: letters outside ASCII arrive as they were.
    platform::HttpForm form;
    form.AddBinaryData("analytics_data", platform::Json::ToJson(*data), "analytics_data", "multipart/form");
    auto www = platform::HttpRequest::Post(endpoint, std::move(form));
    uploading_ = true;
    StartCoroutine(Upload(www, std::move(data->sessions), [](const std::string& text) {
        Debug::Log("KT: Analytics data uploaded with status of: " + text);
    }));
}

platform::FrameTask KAnalyticsUploader::Upload(std::shared_ptr<platform::HttpRequest> www, std::vector<KSession> sent,
                                               std::function<void(const std::string&)> uploadStatus) {
    www->Send();
    co_await platform::WaitForOperation(www);
    uploading_ = false;
    const long code = www->responseCode();
    const bool ok = !www->transportFailed() && !www->httpError() && code >= 200 && code < 300;
    if (!ok) {
        uploadStatus(www->error().empty() ? "HTTP " + std::to_string(code) : www->error());
    } else {
        Debug::Log("Status: " + std::to_string(code) + " " + www->text());
        // The server has these now: keep only what came since.
        auto now = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
        if (now) {
            std::erase_if(now->sessions, [&](const KSession& s) {
                return std::find(sent.begin(), sent.end(), s) != sent.end();
            });
            std::string error;
            if (!platform::Files::WriteAllText(KAnalyticsDataController::CompletePath(), platform::Json::ToJson(*now),
                                               &error))
                Debug::LogError("KT: Could not write " + KAnalyticsDataController::CompletePath() + ": " + error);
        }
    }
    uploadStatus(std::to_string(code));
    if (onFinished) onFinished(code);
}
