#include "toolkit/analytics/KAnalyticsUploader.h"

#include <algorithm>

#include "platform/core/Application.h"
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
    if (uploading_) return;  // one upload at a time
    auto data = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
    if (!data || data->sessions.empty()) {
        Debug::Log("KT: No analytics to upload");
        return;
    }
    Debug::Log("KT: Uploading " + std::to_string(data->sessions.size()) + " sessions from " +
               KAnalyticsDataController::CompletePath());
    uploading_ = true;
    StartCoroutine(Upload(std::move(data->sessions)));
}

namespace {

// Refused for good: the same sessions would be refused again. A time-out or a
// server asking to slow down are worth another try.
bool RefusedForGood(long code) { return code >= 400 && code < 500 && code != 408 && code != 429; }

std::string RejectedPath() {
    return platform::Path::Combine(platform::Application::persistentDataPath(), KAnalyticsUploader::RejectedFileName);
}

// Takes `sessions` out of the cumulative file (sessions ended since stay); with
// `keepAside`, adds them to the file of refused sessions first.
void DropFromFile(const std::vector<KSession>& sessions, bool keepAside) {
    if (keepAside) {
        KAnalyticsData rejected =
            KAnalyticsDataController::LoadJSONFile(KAnalyticsUploader::RejectedFileName).value_or(KAnalyticsData{});
        rejected.sessions.insert(rejected.sessions.end(), sessions.begin(), sessions.end());
        std::string error;
        if (!platform::Files::WriteAllText(RejectedPath(), platform::Json::ToJson(rejected), &error)) {
            Debug::LogError("KT: Could not write " + RejectedPath() + ": " + error + "; the sessions stay where they were");
            return;
        }
    }
    auto now = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
    if (!now) return;
    std::erase_if(now->sessions,
                  [&](const KSession& s) { return std::find(sessions.begin(), sessions.end(), s) != sessions.end(); });
    std::string error;
    if (!platform::Files::WriteAllText(KAnalyticsDataController::CompletePath(), platform::Json::ToJson(*now), &error))
        Debug::LogError("KT: Could not write " + KAnalyticsDataController::CompletePath() + ": " + error);
}

}  // namespace

platform::FrameTask KAnalyticsUploader::Upload(std::vector<KSession> sessions) {
    // Batches in file order, each one's JSON under batchBytes; a session larger
    // than that alone can never be sent and is set aside at once.
    const size_t overhead = platform::Json::ToJson(KAnalyticsData{}).size();
    std::vector<std::vector<KSession>> batches;
    std::vector<KSession> tooLarge;
    size_t used = 0;
    for (KSession& s : sessions) {
        const size_t bytes = platform::Json::ToJson(s).size() + 1;
        if (bytes + overhead > batchBytes) {
            tooLarge.push_back(std::move(s));
            continue;
        }
        if (batches.empty() || used + bytes + overhead > batchBytes) {
            batches.emplace_back();
            used = 0;
        }
        used += bytes;
        batches.back().push_back(std::move(s));
    }
    if (!tooLarge.empty()) {
        Debug::LogError("KT: " + std::to_string(tooLarge.size()) + " session(s) larger than one upload may be (" +
                        std::to_string(batchBytes) + " bytes); moved to " + RejectedPath());
        DropFromFile(tooLarge, true);
    }
    long code = 0;
    for (size_t i = 0; i < batches.size(); ++i) {
        KAnalyticsData batch;
        batch.sessions = batches[i];
        // Sent as UTF-8, as written: letters outside ASCII arrive as they were.
        platform::HttpForm form;
        form.AddBinaryData("analytics_data", platform::Json::ToJson(batch), "analytics_data", "multipart/form");
        auto www = platform::HttpRequest::Post(endpoint, std::move(form));
        www->Send();
        co_await platform::WaitForOperation(www);
        code = www->responseCode();
        const bool ok = !www->transportFailed() && !www->httpError() && code >= 200 && code < 300;
        const std::string which = batches.size() > 1 ? " (part " + std::to_string(i + 1) + " of " +
                                                           std::to_string(batches.size()) + ")"
                                                     : "";
        if (ok) {
            Debug::Log("Status: " + std::to_string(code) + " " + Debug::Excerpt(www->text()));
            Debug::Log("KT: Analytics data uploaded with status of: " + std::to_string(code) + which);
            DropFromFile(batch.sessions, false);  // the server has these now
            continue;
        }
        Debug::Log("KT: Analytics data uploaded with status of: " +
                   (www->error().empty() ? "HTTP " + std::to_string(code) : www->error()) + which);
        Debug::Log("KT: Analytics data uploaded with status of: " + std::to_string(code) + which);
        if (RefusedForGood(code) && batch.sessions.size() > 1) {
            // Halved until the refused session is found: the others in its batch still go.
            const auto half = batches[i].begin() + static_cast<std::ptrdiff_t>(batches[i].size() / 2);
            std::vector<KSession> first(batches[i].begin(), half), second(half, batches[i].end());
            batches.insert(batches.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(second));
            batches.insert(batches.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(first));
            continue;
        }
        if (RefusedForGood(code)) {
            // Kept for a person to look at; the other batches still go.
            Debug::LogError("KT: The server refused " + std::to_string(batch.sessions.size()) + " session(s) (" +
                            std::to_string(code) + " " + Debug::Excerpt(www->text()) + "); moved to " + RejectedPath());
            DropFromFile(batch.sessions, true);
            continue;
        }
        break;  // unreachable or busy: everything left waits for the next upload
    }
    uploading_ = false;
    if (onFinished) onFinished(code);
}
