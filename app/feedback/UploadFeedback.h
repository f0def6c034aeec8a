#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/feedback/FeedbackOutbox.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "toolkit/network/KNetwork.h"

namespace app {

// Posts survey answers to the feedback server as a form of two fields,
// "payload" and "data-source". Every submission goes to the outbox first and
// leaves it only once the server has answered with success, so a submission
// that fails is sent again later, oldest first: when a component starts, and
// every resendInterval seconds where one is set. Each carries its outbox id
// as an "Idempotency-Key" header, with which the server drops a repeat. A
// submission the server refuses for good (a 4xx answer other than 408 or 429)
// is set aside as "<file>.rejected", so it never holds back the ones after it.
class UploadFeedback : public platform::Component {
public:
    static inline const std::string RejectedSuffix = ".rejected";

    // The server's answer body; none when the post failed.
    using Result = std::function<void(const std::optional<std::string>&)>;

    // Made when the component wakes, with it as the host.
    std::optional<Kest::KNetwork> network;
    std::string feedbackURL;
    // Seconds between tries to send what waits; 0 sends only at the start and after a submission.
    float resendInterval = 0;

    // Stores the submission and starts sending; the outcome is only logged.
    void SubmitFeedback(const std::string& _feedback, const std::string& _dataSource);
    // The same; _result runs once with the server's answer to this submission.
    void SubmitFeedback(const std::string& _feedback, const std::string& _dataSource, Result _result);

    // Starts sending what waits in the outbox, unless a send is under way.
    void SendOutbox();

    FeedbackOutbox& outbox() { return outbox_; }

    bool isSending() const { return sending_.IsRunning(); }

protected:
    void Awake() override;
    void Start() override;

private:
    struct Outcome {
        std::string answer;
        Kest::DownloadStatus status = Kest::DownloadStatus::REMOTE_FAIL;
        long code = 0;     // the HTTP status; 0 when no answer came
        std::string body;  // the answer's body, a refusal's reason included
    };
    platform::FrameTask Post(FeedbackOutbox::Entry entry, std::shared_ptr<Outcome> outcome);
    platform::FrameTask SendUnkept(FeedbackOutbox::Entry entry, Result result);
    platform::FrameTask Drain();
    platform::FrameTask ResendTimer();
    void Report(const std::string& id, const std::optional<std::string>& answer);

    FeedbackOutbox outbox_;
    std::map<std::string, Result> waiting_;
    platform::TaskHandle sending_;
    bool stalled_ = false;  // a sent entry could not be taken out: nothing more is sent in this run
    platform::TaskHandle timer_;
};

}  // namespace app
