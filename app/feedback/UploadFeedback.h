#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/feedback/FeedbackOutbox.h"
#include "platform/Component.h"
#include "platform/FrameTask.h"

namespace app {

// Posts survey answers to the feedback server as a form of two fields,
// "payload" and "data-source". Every submission goes to the outbox first and
// leaves it only once the server has answered with success, so a submission
// that fails is sent again later, oldest first: when a component starts, and
// every resendInterval seconds where one is set. Each carries its outbox id
// as an "Idempotency-Key" header, with which the server drops a repeat.
class UploadFeedback : public platform::Component {
public:
    // The server's answer body; none when the post failed.
    using Result = std::function<void(const std::optional<std::string>&)>;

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
    void Start() override;

private:
    platform::FrameTask Drain();
    platform::FrameTask ResendTimer();
    void Report(const std::string& id, const std::optional<std::string>& answer);

    FeedbackOutbox outbox_;
    std::map<std::string, Result> waiting_;
    platform::TaskHandle sending_;
    platform::TaskHandle timer_;
};

}  // namespace app
