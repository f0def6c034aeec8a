/*
 * Sets up the shared ground for the feedback tests: a temporary content folder, a temporary data
 * folder, a 1080 by 1920 screen and the input and UI subsystems. A test picks a build list with
 * UseGuide or UseStation, opens the survey by its index in that list, and then acts through Tap or
 * Finger, which queue input events that take effect as frames are stepped. Results are read back
 * from the scene objects, the progress file or the outbox folder. Much of what is touched here is
 * static state of the process, so the constructor sets it and the destructor puts it back for the
 * next test.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/feedback/FeedbackController.h"
#include "app/feedback/FeedbackOutbox.h"
#include "app/scenes/FeedbackItems.h"
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/PlaceholderScene.h"
#include "app/scenes/Templates.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/input/InputSystem.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"

namespace feedback_test {

// Two builds on the reference screen with input and UI: the guide's list (the
// survey at 4, placeholders before it) or the station's (splash 0, survey 1).
// The content is the sample exhibition's pictures, fonts and words with questions and
// settings of the test's own.
class FeedbackTest : public testing_support::RuntimeTest {
protected:
    FeedbackTest() {
        app::SceneChanger::applicationIsQuitting = false;
        previousContent = platform::Application::contentPath();
        namespace fs = std::filesystem;
        const fs::path sample = fs::path(QM_SOURCE_DIR) / "content";
        // These folders are linked because tests only read them. Questions.json and settings.json
        // are written as real files instead, so that SetQuestions and SetSettings change the
        // temporary copy and leave the sample content as it is.
        for (const char* folder : {"UI", "Fonts", "Strings"}) fs::create_directory_symlink(sample / folder, fs::path(content.path) / folder);
        platform::Files::CreateDirectories(content.File("Feedback"));
        SetQuestions(platform::Files::ReadAllText((sample / "Feedback" / "Questions.json").string()).value_or(""));
        SetSettings(R"({"feedbackURL": "http://127.0.0.1:9/api/feedback", "stationIdleTime": 60,
                        "feedbackResendInterval": 0})");
        platform::Application::SetContentPath(content.path);
        platform::Application::SetPersistentDataPath(data.path);
        app::Data_Controller::ResetForTests();
        // The old size has to be read before SetResolution overwrites it, since the destructor
        // restores the screen from these two values.
        previousW = platform::Screen::width();
        previousH = platform::Screen::height();
        platform::Screen::SetResolution(1080, 1920);
        // The runtime takes ownership of the subsystem; the plain pointer is kept only so that
        // Finger can push events into it.
        input = rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        app::RegisterTemplates();
    }
    ~FeedbackTest() override {
        // The runtime goes down first, while the templates, content path and resource cache its
        // objects may use are still in place.
        rt.Shutdown();
        app::SceneChanger::applicationIsQuitting = false;
        for (const std::string* name : {&app::SceneChanger::TemplateName, &app::kFeedbackBoxTemplate,
                                        &app::kTickBoxTemplate, &app::kDummyBoxTemplate, &app::kRateBoxTemplate})
            platform::ObjectTemplates::Unregister(*name);
        app::Data_Controller::ResetForTests();
        platform::Screen::SetResolution(previousW, previousH);
        platform::Application::SetContentPath(previousContent);
        platform::Resources::ClearCache();
    }

    // The cache is cleared after the write so that a questions file loaded earlier is not served
    // again. Call this before opening the survey.
    void SetQuestions(const std::string& json) {
        ASSERT_TRUE(platform::Files::WriteAllText(content.File("Feedback/Questions.json"), json));
        platform::Resources::ClearCache();
    }
    // Replaces the whole file: a test that passes only stationIdleTime also drops feedbackURL and
    // feedbackResendInterval.
    void SetSettings(const std::string& json) {
        ASSERT_TRUE(platform::Files::WriteAllText(content.File("settings.json"), json));
    }

    // A scene's position here is its build index, the number OpenSurvey and ActiveIndex deal in.
    // An entry added before "Feedback" would shift it from 4 and break the tests that open it by
    // number.
    void UseGuide() {
        rt.SetBuildList({{"Splash", app::PlaceholderScene("Splash")},
                         {"Main", app::PlaceholderScene("Main")},
                         {"CameraCode", app::PlaceholderScene("CameraCode")},
                         {"StickerCamera", app::PlaceholderScene("StickerCamera")},
                         {"Feedback", app::BuildFeedbackScene}});
    }
    void UseStation() {
        rt.SetBuildList({{"StationSplash", app::BuildStationSplashScene}, {"Survey", app::BuildStationSurveyScene}});
    }
    // Loads the survey and lets its first frames run.
    app::FeedbackController* OpenSurvey(int index) {
        // A fatal ASSERT needs a void function, so a failed load is only recorded here. Callers
        // check the returned pointer for null themselves.
        EXPECT_TRUE(rt.LoadSceneNow(index));
        rt.StepFrames(2);
        return platform::FindObjectOfType<app::FeedbackController>();
    }

    static platform::GameObject* Find(const std::string& path) {
        // The part before the first slash names a root object and the rest is looked up below it:
        // "FeedbackCanvas/Submitted" searches for "Submitted" under the root "FeedbackCanvas".
        // Without a slash the root itself is the result.
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        // The first root with the right name decides. If the rest of the path is not below it, the
        // result is null even if a later root shares the name.
        for (platform::Scene* s : platform::Runtime::Get().loadedScenes())
            for (platform::GameObject* g : s->GetRootGameObjects())
                if (g->name() == root) return slash == std::string::npos ? g : g->Find(path.substr(slash + 1));
        return nullptr;
    }
    static std::string Answer(int question, const std::string& answer) {
        return "FeedbackCanvas/Scroll/Viewport/Questions/Question " + std::to_string(question) + "/Answers/" + answer;
    }
    static std::string SubmitPath() { return "FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit"; }

    void Finger(platform::InputEvent::Kind kind, platform::Vector2 at) {
        platform::InputEvent e;
        e.kind = kind;
        // The id stays 0 so that a down and the following up belong to the same finger.
        e.id = 0;
        e.position = at;
        input->Push(e);
    }
    // A tap on an object on the screen; the frames after it are stepped.
    void Tap(const std::string& path) {
        platform::GameObject* g = Find(path);
        ASSERT_NE(g, nullptr) << path;
        std::string why;
        auto at = platform::ScriptPlayer::ScreenCentreOf(g, &why);
        ASSERT_TRUE(at.has_value()) << path << ": " << why;
        // Both events are queued before a frame runs, so the whole tap is waiting when the first
        // of the three frames is stepped.
        Finger(platform::InputEvent::Kind::FingerDown, *at);
        Finger(platform::InputEvent::Kind::FingerUp, *at);
        rt.StepFrames(3);
    }
    int ActiveIndex() { return platform::SceneManager::GetActiveScene().buildIndex(); }
    std::string ProgressFile() const {
        return platform::Files::ReadAllText(data.File("UserProgress.json")).value_or("<no file>");
    }
    // Built anew on each call over the folder in the data directory, so it reports what has been
    // stored on disk.
    app::FeedbackOutbox Outbox() const { return app::FeedbackOutbox(data.File(app::FeedbackOutbox::FolderName)); }

    // Members are destroyed after the destructor's body, so both directories still exist while the
    // runtime shuts down.
    testing_support::TempDir content;
    testing_support::TempDir data;
    platform::InputSystem* input = nullptr;
    std::string previousContent;
    int previousW = 0, previousH = 0;
};

}  // namespace feedback_test
