/*
 * Builds the survey from the questions JSON on waking and carries its answers to the progress
 * record and the uploader. Each question that can be shown gets an entry in dataResults and a card
 * at the same index in boxes_, and its answer boxes write through SetAnswer with that index.
 * Submit copies dataResults into the record and saves it, then either marks the open questions or
 * posts the JSON and shows the submitted notice. The station's button sets stationSubmitAction
 * first, so the same path ends in a change of scene.
 */
#include "app/feedback/FeedbackController.h"

#include "app/feedback/UploadFeedback.h"
#include "app/scenes/GuideScenes.h"
#include "app/scenes/StationScenes.h"
#include "app/state/ContentLimits.h"
#include "app/state/SceneChanger.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/services/render/TextLayout.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

using platform::Debug;

namespace {

// Short scales get a spacer after their boxes, so two or three answers do not stretch over the row.
constexpr size_t kSpacerUpTo = 3;

// An answer's object is named by its text; a path separator in it would split the name.
std::string PathSafe(std::string name) {
    // An answer "Yes/No" names its object "Yes-No"; the stored answer keeps the slash.
    for (char& c : name)
        if (c == '/') c = '-';
    return name;
}

}  // namespace

void FeedbackController::Awake() { BuildSurvey(); }

void FeedbackController::BuildSurvey() {
    std::string error;
    const std::string text = feedbackJson ? feedbackJson->text() : std::string();
    // The size is checked before the text is parsed. A failure is logged without leaving the
    // method, so the steps below still run and the submit container is hidden when no question
    // came through.
    if (!feedbackJson)
        Debug::LogError("FeedbackController: there is no questions text", this);
    else if (std::string why = ContentLimits::Load().Refusal(text.size()); !why.empty())
        Debug::LogError("FeedbackController: the questions text " + feedbackJson->name() + " is not read: " + why, this);
    else if (!platform::Json::FromJsonOverwrite(text, _FeedbackData, &error))
        Debug::LogError("FeedbackController: bad questions text " + feedbackJson->name() + ": " + error, this);

    platform::RectTransform* parent = feedbackBoxParent.get();
    feedbackBoxPool = Kest::KPool<FeedbackBox>(feedbackBoxPref, parent, 0);
    tickBoxPool = Kest::KPool<TickBox>(tickBoxPref, 0);
    dummyBoxPool = Kest::KPool<DummyBox>(dummyBoxPref, 0);

    // Both lists are emptied together, because an index must mean the same question in each.
    dataResults.clear();
    boxes_.clear();
    for (const Feedback& question : _FeedbackData.data) {
        // A question nobody could answer would hold back every submission: it is left out.
        if (!_FeedbackData.OptionsFor(question.feedbackType)) {
            Debug::LogError("FeedbackController: question " + std::to_string(question.id) + " has the unknown type " +
                                std::to_string(static_cast<int32_t>(question.feedbackType)) +
                                " and is left out of the survey",
                            this);
            continue;
        }
        Result result;
        result.id = question.id;
        result.question = question.question;
        FeedbackBox* box = GetFeedbackBox();
        if (!box) break;  // no template: logged by the pool
        // Named for scripted visits and the log: "Question 3".
        box->gameObject()->SetName("Question " + std::to_string(question.id));
        // The index is the place in dataResults, not in the questions text: with ids 1, 2 and 3,
        // where 2 has an unknown type, question 3 gets index 1. The entry is pushed before the
        // answer boxes are made, so the index they capture already exists.
        const size_t index = dataResults.size();
        dataResults.push_back(result);
        boxes_.emplace_back(box);
        if (platform::GameObject* mark = box->needsAnswerMark.get()) mark->SetActive(false);
        box->SetData(question, CreateTickBoxes(question, box, index));
        box->gameObject()->SetActive(true);
    }

    if (dataResults.empty())
        Debug::LogError("FeedbackController: no question of the survey can be shown; the survey sends nothing", this);
    if (platform::GameObject* submit = submitContainer.get()) {
        if (parent) {
            submit->SetParent(parent->gameObject(), false);
            submit->SetAsLastSibling();
        }
        submit->SetActive(!dataResults.empty());
    }
    if (Kest::KUI_ContentResize* resize = contentResize.get()) resize->InitAtEndOfFrame();

    AppData::Data().retutnFromPage = AVType::NULL_;
    AppData::SaveData();
}

FeedbackController::Buttons FeedbackController::CreateTickBoxes(const Feedback& data, FeedbackBox* box,
                                                                size_t resultIndex) {
    const FeedbackOptions* options = _FeedbackData.OptionsFor(data.feedbackType);
    if (!options || !box) return {};
    return GenerateRateBoxes(box->tickBoxParent.get(), *options, resultIndex, box);
}

FeedbackController::Buttons FeedbackController::GenerateRateBoxes(platform::RectTransform* parent,
                                                                  const FeedbackOptions& options, size_t resultIndex,
                                                                  FeedbackBox* feedbackBox) {
    Buttons buttons;
    platform::GameObject* row = parent ? parent->gameObject() : nullptr;
    // The callbacks outlive this call, so they hold a checked reference to the controller, and an
    // index instead of a pointer: dataResults may move its elements as later questions are added.
    platform::Ref<FeedbackController> self(this);
    const auto& texts = options.feedbackOptions;
    for (size_t k = 0; k < texts.size(); ++k) {
        TickBox* tick = GetTickBox();
        if (!tick) break;
        platform::GameObject* g = tick->gameObject();
        g->SetName(PathSafe(texts[k]));
        if (row) g->SetParent(row, false);
        g->transform()->SetLocalScale({1, 1, 1});
        std::string answer = texts[k];
        // The first callback stores the answer's text; the second stores an empty one, which makes
        // the question count as unanswered again.
        tick->SetData(
            static_cast<int>(k), texts,
            [self, resultIndex, answer] {
                if (FeedbackController* me = self.get()) me->SetAnswer(resultIndex, answer);
            },
            [self, resultIndex] {
                if (FeedbackController* me = self.get()) me->SetAnswer(resultIndex, "");
            },
            feedbackBox);
        g->SetActive(true);
        buttons.emplace_back(tick->radioButton.get());
    }
    // A short scale stands in the middle of its card: a spacer on either side.
    if (texts.size() <= kSpacerUpTo)
        for (bool before : {true, false})
            if (DummyBox* spacer = GetDummyBox()) {
                // Three answers give spacer, three boxes, spacer; four answers get no spacer.
                if (row) spacer->gameObject()->SetParent(row, false);
                if (before) spacer->gameObject()->SetAsFirstSibling();
                else spacer->gameObject()->SetAsLastSibling();
                spacer->gameObject()->SetActive(true);
            }
    return buttons;
}

void FeedbackController::SetAnswer(size_t resultIndex, std::string answer) {
    if (resultIndex >= dataResults.size()) return;
    // An answered question's "needs an answer" mark fades, keeping its room so
    // the list does not move under the visitor's finger.
    if (!answer.empty() && resultIndex < boxes_.size())
        if (FeedbackBox* box = boxes_[resultIndex].get()) box->ShowNeedsAnswer(false);
    // An empty answer reopens the question without bringing its mark back; that waits for the next
    // incomplete submission.
    dataResults[resultIndex].answer = std::move(answer);
}

std::string FeedbackController::UnansweredText() const {
    // The pointers hold because nothing changes dataResults during this call. With the second and
    // fourth of five questions open, the text is given the count 2 and the second question.
    std::vector<const Result*> open;
    for (const Result& r : dataResults)
        if (r.answer.empty()) open.push_back(&r);
    if (open.empty()) return "";
    const std::string first = "\u201c" + platform::TextLayout::EscapeRichText(open.front()->question) + "\u201d";
    if (open.size() == 1) return Tr("survey.oneOpen", {first});
    return Tr("survey.manyOpen", {std::to_string(open.size()), first});
}

std::string FeedbackController::Payload(const AppData::FeedbackDataResults& results) {
    return platform::Json::ToJson(results);
}

void FeedbackController::Submit() {
    // Nothing to ask, nothing to send: an empty list is no survey.
    if (dataResults.empty()) {
        Debug::LogError("FeedbackController: the survey has no questions; nothing is sent", this);
        return;
    }
    // Cleared by an empty answer, but the loop goes on, so the record holds every question shown,
    // open ones included.
    allAnswered = true;
    AppData::FeedbackDataResults& stored = AppData::Data().dataResults;
    // The record is rewritten, not added to, so a second attempt replaces the first.
    stored.data.clear();
    stored.data_source = data_source;
    for (const Result& r : dataResults) {
        if (r.answer.empty()) allAnswered = false;
        stored.data.push_back(r);
    }
    // Kept whether or not the survey is complete.
    AppData::SaveData();

    if (!allAnswered) {
        NotFullyAnsweredPormpt();
        return;
    }
    // Made from the record just saved, so the posted answers match the stored ones.
    myFeedbackData = Payload(AppData::Data().dataResults);
    usage::SurveySent(static_cast<int>(dataResults.size()));
    if (!myFeedbackData.empty()) {
        if (UploadFeedback* uploader = feedbackUploader.get())
            uploader->SubmitFeedback(myFeedbackData, data_source, [](const std::optional<std::string>& answer) {
                Debug::Log("Data submitted: " + answer.value_or(""));
            });
        else
            Debug::LogError("FeedbackController: no uploader; the answers stay in the progress record only", this);
    }
    // Neither branch looks at the upload's outcome; its callback only logs the answer.
    if (stationSubmitAction) {
        stationSubmitAction();
    } else {
        ShowSubmittedPrompt(nullptr);
        Debug::Log("Callback is null");
    }
}

void FeedbackController::SubmitAndReloadScene() {
    platform::Ref<FeedbackController> self(this);
    // Set before Submit, which reads it at its end. An incomplete survey returns before that
    // point, so the scene stays and the visitor can finish and press again.
    stationSubmitAction = [self] {
        if (FeedbackController* me = self.get()) me->FeedbackStationSubmit();
    };
    Submit();
}

void FeedbackController::FeedbackStationSubmit() {
    // The scene loads from the notice's callback, after the notice has been shown; with no notice
    // set it loads at once.
    ShowSubmittedPrompt([] { SceneChanger::LoadScene(StationScene::StationSplash); });
}

void FeedbackController::GoBackToApp() { SceneChanger::LoadScene(GuideScene::Main); }

void FeedbackController::NotFullyAnsweredPormpt() {
    Debug::Log("Not fully answered");
    // Marks are set both ways, so one left from an earlier attempt fades if its question has been
    // answered since.
    for (size_t i = 0; i < dataResults.size() && i < boxes_.size(); ++i)
        if (FeedbackBox* box = boxes_[i].get()) box->ShowNeedsAnswer(dataResults[i].answer.empty());
    if (platform::RichTextLabel* which = notAnsweredText.get()) which->SetText(UnansweredText());
    if (KToggle* notice = notAnsweredKtoggle.get()) {
        notice->gameObject()->SetActive(true);
        notice->Show();
    }
}

void FeedbackController::CloseNotAnsPropmt() {
    KToggle* notice = notAnsweredKtoggle.get();
    if (!notice) return;
    platform::Ref<KToggle> ref(notice);
    // Switched off in the callback, not right here, so that Hide can finish first. The notice may
    // be gone by then, hence the checked reference.
    notice->Hide([ref] {
        if (KToggle* n = ref.get()) n->gameObject()->SetActive(false);
    });
}

void FeedbackController::ShowSubmittedPrompt(Action callback) {
    // The button is off while the notice runs, so a second press cannot send the same answers
    // again; done turns it back on.
    if (Kest::KUI_TButton* button = submitButton.get()) button->SetInteractable(false);
    KToggle* notice = submittedPromptToggle.get();
    platform::Ref<FeedbackController> self(this);
    auto done = [self, callback] {
        // The callback may change the scene, so the controller is looked up through its reference
        // only afterwards.
        if (callback) callback();
        if (FeedbackController* me = self.get())
            if (Kest::KUI_TButton* button = me->submitButton.get()) button->SetInteractable(true);
    };
    if (!notice) {
        done();
        return;
    }
    notice->gameObject()->SetActive(true);
    platform::Ref<KToggle> ref(notice);
    const float hold = submittedPromptTime;
    notice->Show([ref, hold, done] {
        KToggle* n = ref.get();
        if (!n) return;
        n->Hide(
            [ref, done] {
                // Switched off before done runs, since done may load another scene.
                if (KToggle* shown = ref.get()) shown->gameObject()->SetActive(false);
                done();
            },
            hold);
    });
}

}  // namespace app
