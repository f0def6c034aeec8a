/*
 * Sends survey answers, with the outbox as the record of what is still owed. SubmitFeedback stores
 * an entry, files its callback in waiting_ under the entry's id and starts Drain, which posts the
 * oldest entry, reports the outcome and takes the entry out before it goes on to the next. The
 * handle sending_ keeps a second Drain from starting beside the first. An entry that cannot be
 * taken out sets stalled_, which stops further sends from the outbox in this run.
 */
#include "app/feedback/UploadFeedback.h"

#include <memory>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/net/Http.h"

namespace app {

using platform::Debug;

void UploadFeedback::Awake() { network.emplace(this); }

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
    Debug::Log("Data to upload: " + _feedback + " TO : " + feedbackURL, this);
    if (!stored) {
        // Not kept (a full or read-only disk): it goes out once, now, and is lost if that fails.
        Debug::LogError("UploadFeedback: cannot keep the submission in " + outbox_.folder() + ": " + error, this);
        // The entry gets an id of its own here, since the outbox made none, and goes out apart
        // from Drain, even while one is running.
        StartCoroutine(SendUnkept({FeedbackOutbox::NewId(), _feedback, _dataSource}, std::move(_result)));
        return;
    }
    // Filed before the send starts, so that Drain finds the callback when the answer comes.
    if (_result) waiting_[stored->entry.id] = std::move(_result);
    SendOutbox();
}

void UploadFeedback::SendOutbox() {
    // Returning here loses no submission: the entries stay on disk for the running Drain, a later
    // call or the next start.
    if (stalled_ || sending_.IsRunning() || !isActiveAndEnabled()) return;
    sending_ = StartCoroutine(Drain());
}

platform::FrameTask UploadFeedback::ResendTimer() {
    for (;;) {
        co_await platform::WaitForSeconds(resendInterval);
        SendOutbox();
    }
}

// Finding no callback is normal: the entry may come from an earlier run or from the overload
// without one. The callback leaves the map before it runs, so it runs once, and it may submit
// again, which changes waiting_, without upsetting the iterator.
void UploadFeedback::Report(const std::string& id, const std::optional<std::string>& answer) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    Result result = std::move(it->second);
    waiting_.erase(it);
    if (result) result(answer);
}

namespace {

// Refused for good: sending it again would be refused again. A time-out or a
// server asking to slow down are worth another try.
bool RefusedForGood(long code) { return code >= 400 && code < 500 && code != 408 && code != 429; }

}  // namespace

// The entry is taken by value, so the task has its own copy across the wait. The outcome is shared
// with the answer callback, and its defaults already describe a failure, which is what the caller
// sees if that callback does not run.
platform::FrameTask UploadFeedback::Post(FeedbackOutbox::Entry entry, std::shared_ptr<Outcome> outcome) {
    platform::HttpForm form;
    form.AddField("payload", entry.payload);
    form.AddField("data-source", entry.data_source);
    auto www = platform::HttpRequest::Post(feedbackURL, std::move(form));
    www->SetRequestHeader("Idempotency-Key", entry.id);
    platform::TaskHandle post = StartCoroutine(Kest::KNetwork::PostSingle(
        www,
        [outcome](const std::string& text, Kest::DownloadStatus status) {
            outcome->answer = text;
            outcome->status = status;
        },
        [](const std::string&) {}));
    co_await platform::WaitForTask(post);
    // Read from the request itself once the post has ended, so that a refusal's code and reason
    // reach Drain as well.
    outcome->code = www->responseCode();
    outcome->body = www->text();
    // Released once it has reported.
}

platform::FrameTask UploadFeedback::SendUnkept(FeedbackOutbox::Entry entry, Result result) {
    auto outcome = std::make_shared<Outcome>();
    co_await platform::WaitForTask(StartCoroutine(Post(entry, outcome)));
    Debug::Log(std::string("Status was: ") + Kest::ToString(outcome->status), this);
    Debug::Log("Data Was: " + outcome->answer, this);
    if (result)
        result(outcome->status == Kest::DownloadStatus::REMOTE_SUCCESS ? std::optional<std::string>(outcome->answer)
                                                                       : std::nullopt);
}

platform::FrameTask UploadFeedback::Drain() {
    // Oldest first, one at a time; a failure leaves it and everything after it for the next try.
    for (;;) {
        // Asked for again in each round, so a submission stored during the last post goes out in
        // this same run and need not wait for the timer.
        const std::optional<FeedbackOutbox::Stored> oldest = outbox_.Oldest();
        if (!oldest) break;
        const FeedbackOutbox::Stored next = *oldest;

        auto outcome = std::make_shared<Outcome>();
        co_await platform::WaitForTask(StartCoroutine(Post(next.entry, outcome)));
        const long code = outcome->code;
        const std::string refusal = outcome->body;

        Debug::Log(std::string("Status was: ") + Kest::ToString(outcome->status), this);
        Debug::Log("Data Was: " + outcome->answer, this);
        if (outcome->status == Kest::DownloadStatus::REMOTE_SUCCESS) {
            // Reported before the file is removed: the server has the answer, so the caller hears
            // of success even when the removal fails.
            Report(next.entry.id, outcome->answer);
            if (!outbox_.Remove(next)) {
                // It would be the oldest again and be sent again: the outbox waits for the next start.
                stalled_ = true;
                Debug::LogError("UploadFeedback: sent, but cannot remove " + next.path +
                                    "; the outbox is not sent again until the next start",
                                this);
                break;
            }
            continue;
        }
        // A 400 or 404 is set aside here, while 408, 429, 500 and 0 (no answer) go on to the
        // warning below and keep their place in the outbox.
        if (RefusedForGood(code)) {
            Debug::LogError("UploadFeedback: the server refused submission " + next.entry.id + " (" +
                                std::to_string(code) + " " + refusal + "); kept as " + next.path + RejectedSuffix,
                            this);
            Report(next.entry.id, std::nullopt);
            // "x.json" becomes "x.json.rejected". Under its old name the entry would be the oldest
            // again, and the loop would post it without end.
            if (std::string why; !platform::Files::Move(next.path, next.path + RejectedSuffix, &why)) {
                stalled_ = true;
                Debug::LogError("UploadFeedback: cannot move " + next.path + " aside (" + why +
                                    "); the outbox is not sent again until the next start",
                                this);
                break;
            }
            continue;
        }
        Debug::LogWarning("UploadFeedback: " + std::to_string(outbox_.PendingCount()) +
                              " submission(s) wait in the outbox for the next try",
                          this);
        break;
    }
    // Whatever was not sent in this round has failed for its caller; the outbox keeps it.
    std::map<std::string, Result> unsent;
    // Swapped into a local map first, because a callback may submit again and add to waiting_
    // while this loop is still going through the old ones.
    unsent.swap(waiting_);
    for (auto& [id, result] : unsent)
        if (result) result(std::nullopt);
}

}  // namespace app
