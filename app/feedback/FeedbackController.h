#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/feedback/FeedbackBox.h"
#include "app/feedback/FeedbackData.h"
#include "app/feedback/TickBox.h"
#include "app/state/AppData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "toolkit/core/KPool.h"

class KToggle;

namespace platform {
class GameObject;
class ObjectTemplate;
class RectTransform;
class TextAsset;
class VerticalLayoutGroup;
}  // namespace platform

namespace Kest {
class KUI_ContentResize;
class KUI_RadioButton;
class KUI_TButton;
}  // namespace Kest

namespace app {

class UploadFeedback;

// The feedback survey: one question box per question of the questions text,
// each with a row of answer boxes of its scale. Submit stores the answers in
// the progress record and, when every question has one, posts them.
class FeedbackController : public platform::Component {
public:
    using Action = std::function<void()>;
    using Result = AppData::FeedbackDataResult;
    using Buttons = std::vector<platform::Ref<Kest::KUI_RadioButton>>;

    std::shared_ptr<const platform::TextAsset> feedbackJson;
    FeedbackData _FeedbackData;

    std::shared_ptr<const platform::ObjectTemplate> feedbackBoxPref;
    platform::Ref<platform::RectTransform> feedbackBoxParent;
    Kest::KPool<FeedbackBox> feedbackBoxPool;
    std::shared_ptr<const platform::ObjectTemplate> tickBoxPref;
    Kest::KPool<TickBox> tickBoxPool;
    std::shared_ptr<const platform::ObjectTemplate> dummyBoxPref;
    Kest::KPool<DummyBox> dummyBoxPool;

    platform::Ref<platform::VerticalLayoutGroup> vLayoutGroup;
    // Optional: the list's own layout runs before every frame is drawn.
    platform::Ref<Kest::KUI_ContentResize> contentResize;
    // One per question shown, in question order.
    std::vector<Result> dataResults;

    platform::Ref<platform::GameObject> submitContainer;
    platform::Ref<Kest::KUI_TButton> submitButton;
    std::string myFeedbackData;
    platform::Ref<UploadFeedback> feedbackUploader;
    bool allAnswered = false;
    std::string data_source;
    platform::Ref<KToggle> notAnsweredKtoggle;
    // The notice's line that says how many questions are left, and the first.
    platform::Ref<platform::RichTextLabel> notAnsweredText;
    platform::Ref<KToggle> submittedPromptToggle;
    // Seconds the submitted notice stays up once shown.
    float submittedPromptTime = 3;
    // Set by SubmitAndReloadScene: what follows a complete submission in the station.
    Action stationSubmitAction;

    // Bound to the submit button in the guide.
    void Submit();
    // Bound to the submit button in the station: a complete submission ends on the splash page.
    void SubmitAndReloadScene();
    void FeedbackStationSubmit();
    void GoBackToApp();
    void NotFullyAnsweredPormpt();
    // What the not-answered notice says: how many are left and the first of them.
    std::string UnansweredText() const;
    void CloseNotAnsPropmt();
    void ShowSubmittedPrompt(Action callback);

    FeedbackBox* GetFeedbackBox() { return feedbackBoxPool.GetInactiveObject(); }
    TickBox* GetTickBox() { return tickBoxPool.GetInactiveObject(); }
    DummyBox* GetDummyBox() { return dummyBoxPool.GetInactiveObject(); }

    // The answer boxes of the question whose answer is dataResults[resultIndex].
    Buttons CreateTickBoxes(const Feedback& data, FeedbackBox* box, size_t resultIndex);
    Buttons GenerateRateBoxes(platform::RectTransform* parent, const FeedbackOptions& options, size_t resultIndex,
                              FeedbackBox* feedbackBox);

    // The payload of the last complete submission, as posted.
    static std::string Payload(const AppData::FeedbackDataResults& results);

protected:
    void Awake() override;

private:
    void BuildSurvey();
    void SetAnswer(size_t resultIndex, std::string answer);
    std::vector<platform::Ref<FeedbackBox>> boxes_;  // beside dataResults, one a question
};

}  // namespace app
