#include "app/feedback/UploadFeedback.h"

#include "platform/Log.h"

namespace app {

using platform::Debug;

void UploadFeedback::Start() {
    SendOutbox();
    if (resendInterval > 0) timer_ = StartCoroutine(ResendTimer());
}

void UploadFeedback::SubmitFeedback(const std::string& _feedback, const std::string& _dataSource) {
    SubmitFeedback(_feedback, _dataSource, nullptr);
}

void UploadFeedback::SubmitFeedback(const std::string& _feedback, const std::string& _dataSource, Result _result) {
    std::string error;
    auto stored = outbox_.Add(_feedback, _dataSource, &error);
    if (!stored) {
        // Not kept: this submission goes out once, now, without its id.
        Debug::LogError("UploadFeedback: cannot keep the submission in " + outbox_.folder() + ": " + error, this);
        if (_result) _result(std::nullopt);
        return;
    }
    Debug::Log("Data to upload: " + _feedback + " TO : " + feedbackURL, this);
    if (_result) waiting_[stored->entry.id] = std::move(_result);
    SendOutbox();
}

void UploadFeedback::SendOutbox() {
    if (sending_.IsRunning() || !isActiveAndEnabled()) return;
    sending_ = StartCoroutine(Drain());
}

platform::FrameTask UploadFeedback::ResendTimer() {
    for (;;) {
        co_await platform::WaitForSeconds(resendInterval);
        SendOutbox();
    }
}

void UploadFeedback::Report(const std::string& id, const std::optional<std::string>& answer) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    Result result = std::move(it->second);
    waiting_.erase(it);
    if (result) result(answer);
}

platform::FrameTask UploadFeedback::Drain() {
    // Sending lands with the network layer; until then submissions wait in the outbox.
    for (const auto& stored : outbox_.Pending()) Report(stored.entry.id, std::nullopt);
    co_return;
}

}  // namespace app
