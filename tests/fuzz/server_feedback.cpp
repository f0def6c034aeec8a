// The exhibition server's feedback form: what a guide, a station or anyone on
// the museum's network may post to /api/feedback.
#include "FuzzSupport.h"
#include "tools/server/FeedbackStore.h"
#include "tools/server/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qmserver::Limits limits;
    try {
        qmserver::FeedbackSubmission s = qmserver::ParseFeedbackForm(fuzz::Text(data, size), limits);
        // What is stored is plain text within the limits.
        fuzz::Check(!s.answers.empty() && s.answers.size() <= limits.answersPerSubmission, "answer count");
        fuzz::Check(qmserver::IsPlainText(s.dataSource) && s.dataSource.size() <= limits.nameChars, "data source");
        fuzz::Check(qmserver::IsUtf8(s.payload), "payload UTF-8");
        for (const auto& a : s.answers) {
            fuzz::Check(qmserver::IsPlainText(a.question) && a.question.size() <= limits.textChars, "question");
            fuzz::Check(qmserver::IsPlainText(a.answer) && a.answer.size() <= limits.textChars, "answer");
            fuzz::Check(a.id >= INT32_MIN && a.id <= INT32_MAX, "id range");
        }
    } catch (const qmserver::Rejection& r) {
        fuzz::Check(r.status >= 400 && r.status < 500, "a refusal is a 4xx");
    }
    return 0;
}
