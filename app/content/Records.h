#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The two texts the checker reads that no program reads yet: the feedback
// questions and the deployment settings. Keys as the survey and the settings
// file use them.
namespace contentcheck {

enum class FeedbackType : int32_t { Rate = 0, Expectation = 1, Polar = 2 };

// The answer texts of one scale, in display order.
struct FeedbackOptions {
    std::vector<std::string> feedbackOptions;
    template <class F> void Fields(F& f) { f("feedbackOptions", feedbackOptions); }
};

struct Feedback {
    int32_t id = 0;
    std::string question;
    FeedbackType feedbackType = FeedbackType::Rate;
    template <class F> void Fields(F& f) {
        f("id", id);
        f("question", question);
        f("feedbackType", feedbackType);
    }
};

struct FeedbackData {
    FeedbackOptions rateFeedback;
    FeedbackOptions expectationFeedback;
    FeedbackOptions polarFeedback;
    std::vector<Feedback> data;
    template <class F> void Fields(F& f) {
        f("rateFeedback", rateFeedback);
        f("expectationFeedback", expectationFeedback);
        f("polarFeedback", polarFeedback);
        f("data", data);
    }
};

// What changes from one deployment to another; every key must be present.
struct DeploymentSettings {
    std::string feedbackURL;
    std::string networkCheckURL;
    std::string contentServerURL;
    std::string analyticsUploadURL;
    int32_t contentProjectId = 0;
    int32_t networkCheckAttempts = 0;
    float networkConnectTimeout = 0;
    float networkTimeout = 0;
    float networkDownloadTimeout = 0;
    int32_t networkMaxRedirects = 0;
    std::string networkCAFile;
    int64_t networkMaxBodyBytes = 0;
    float stationIdleTime = 0;
    float feedbackResendInterval = 0;
    std::string galleryAlbumName;
    std::vector<std::string> shareCommand;
    template <class F> void Fields(F& f) {
        f("feedbackURL", feedbackURL);
        f("networkCheckURL", networkCheckURL);
        f("contentServerURL", contentServerURL);
        f("analyticsUploadURL", analyticsUploadURL);
        f("contentProjectId", contentProjectId);
        f("networkCheckAttempts", networkCheckAttempts);
        f("networkConnectTimeout", networkConnectTimeout);
        f("networkTimeout", networkTimeout);
        f("networkDownloadTimeout", networkDownloadTimeout);
        f("networkMaxRedirects", networkMaxRedirects);
        f("networkCAFile", networkCAFile);
        f("networkMaxBodyBytes", networkMaxBodyBytes);
        f("stationIdleTime", stationIdleTime);
        f("feedbackResendInterval", feedbackResendInterval);
        f("galleryAlbumName", galleryAlbumName);
        f("shareCommand", shareCommand);
    }
};

}  // namespace contentcheck
