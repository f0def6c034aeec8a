/*
 * Loads the splash scene inside the test process, as slot 0 of a two-slot build list, and checks
 * what a launch resets, how the opening lifts and which taps lead to slot 1. Time moves only when
 * a test steps the runtime, so a tap is pushed first and takes effect in the frames stepped after
 * it. The scene changer is made on demand and carries the cover across the change of scene. Paths,
 * screen size and several statics outlive a test, so the fixture sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/scenes/PlaceholderScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "app/state/SplashSCreen.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"
#include "toolkit/animation/KToggle.h"

using namespace platform;
using app::SceneChanger;

namespace {

// The guide's first two slots on the reference screen, with input and UI.
class SplashSceneTest : public testing_support::RuntimeTest {
protected:
    SplashSceneTest() {
        // A static that outlives the runtime, so it is cleared here and again after the shutdown.
        SceneChanger::applicationIsQuitting = false;
        previousContent = Application::contentPath();
        Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        Application::SetPersistentDataPath(dir.path);
        // Comes after the data path is set: the next Data() call then reads from the temporary
        // folder instead of keeping what an earlier test held.
        app::Data_Controller::ResetForTests();
        previousW = Screen::width();
        previousH = Screen::height();
        Screen::SetResolution(1080, 1920);
        input = rt.AddSubsystem(std::make_unique<InputSystem>());
        rt.AddSubsystem(std::make_unique<UISystem>());
        app::RegisterTemplates();
        // The position in this list is the build index the tests use: 0 for the splash page, 1 for
        // the main scene.
        rt.SetBuildList({{"Splash", app::BuildSplashScene}, {"Main", app::PlaceholderScene("Main")}});
    }
    ~SplashSceneTest() override {
        // Shut down first, while the template, the content path and the screen size that the
        // scenes were built with still stand.
        rt.Shutdown();
        SceneChanger::applicationIsQuitting = false;
        ObjectTemplates::Unregister(SceneChanger::TemplateName);
        app::Data_Controller::ResetForTests();
        Screen::SetResolution(previousW, previousH);
        Application::SetContentPath(previousContent);
        Resources::ClearCache();
    }

    // Gives -1 when the object or its CanvasGroup is missing, so a wrong path fails checks for
    // shown and for hidden alike.
    static float AlphaOf(const std::string& path) {
        GameObject* g = Find(path);
        auto* group = g ? g->GetComponent<CanvasGroup>() : nullptr;
        return group ? group->alpha() : -1;
    }
    // Splits at the first slash: "SplashCanvas/Trails/Audio trail" looks for a root named
    // SplashCanvas and asks it for "Trails/Audio trail". The first root of that name settles the
    // result, even when it has no such child.
    static GameObject* Find(const std::string& path) {
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (Scene* s : Runtime::Get().loadedScenes())
            for (GameObject* g : s->GetRootGameObjects())
                if (g->name() == root) return slash == std::string::npos ? g : g->Find(path.substr(slash + 1));
        return nullptr;
    }
    // Press and release share one position and are both pushed before the next step, so the caller
    // has to step the runtime for the tap to count.
    void Tap(Vector2 at) {
        InputEvent down;
        down.kind = InputEvent::Kind::FingerDown;
        down.position = at;
        input->Push(down);
        InputEvent up = down;
        up.kind = InputEvent::Kind::FingerUp;
        input->Push(up);
    }
    int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }

    testing_support::TempDir dir;
    InputSystem* input = nullptr;
    std::string previousContent;
    int previousW = 0, previousH = 0;
};

TEST_F(SplashSceneTest, EveryLaunchForgetsThePageToReopenAndWritesIt) {
    // A real page is saved first, so the -1 found later must come from the launch and not from a
    // default.
    app::AppData::Data().retutnFromPage = app::AVType::Collectable;
    ASSERT_TRUE(app::AppData::SaveData());
    app::Data_Controller::ResetForTests();  // a new launch reads the file

    ASSERT_TRUE(rt.LoadSceneNow(0));
    EXPECT_EQ(app::AppData::Data().retutnFromPage, app::AVType::NULL_);
    // The file is read as well, because the value in memory could be right without having been
    // saved.
    auto text = Files::ReadAllText(dir.File("UserProgress.json"));
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\"retutnFromPage\":-1"), std::string::npos);
}

TEST_F(SplashSceneTest, OpeningShowsAtOnceThenLifts) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    auto* splash = FindObjectOfType<app::SplashSCreen>();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->tMain.get(), nullptr);
    rt.Step();  // scene start: snapped shown, then the hide begins
    // Not exactly 1, since the hide has already begun within this step.
    EXPECT_GT(AlphaOf("SplashCanvas/Opening"), 0.9f);
    EXPECT_FALSE(splash->tMain->isOpen);
    rt.StepSeconds(splash->tMain->time + 0.05);
    EXPECT_FLOAT_EQ(AlphaOf("SplashCanvas/Opening"), 0.0f);
}

TEST_F(SplashSceneTest, TheChangerTemplateFadesItsCoverOverEverything) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    // Nothing has been tapped yet: asking for the instance is what makes the changer.
    SceneChanger* changer = SceneChanger::Instance();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->gameObject()->name(), "(singleton) SceneChanger");
    ASSERT_NE(changer->Cover.get(), nullptr);
    EXPECT_FLOAT_EQ(AlphaOf("(singleton) SceneChanger/Cover"), 0.0f);

    changer->Cover->QuickShow();
    EXPECT_FLOAT_EQ(AlphaOf("(singleton) SceneChanger/Cover"), 1.0f);
    changer->Cover->QuickHide();
}

TEST_F(SplashSceneTest, TappingStartGoesThroughTheCoverToTheMainScene) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    rt.StepSeconds(1.0);  // the opening has lifted
    GameObject* start = Find("SplashCanvas/StartButton");
    ASSERT_NE(start, nullptr);
    auto* rect = dynamic_cast<RectTransform*>(start->transform());
    ASSERT_NE(rect, nullptr);
    Vector3 centre = rect->worldCenter();  // overlay canvas: world units are screen pixels

    Tap({centre.x, centre.y});
    // Enough frames for the tap to be handled and the cover to start, but too few for the scene to
    // change.
    rt.StepFrames(3);
    SceneChanger* changer = SceneChanger::Instance();
    ASSERT_NE(changer, nullptr) << "the tap made the changer";
    // The changer names its target at once, while the active scene is still the old one.
    EXPECT_EQ(changer->currentScene, 1);
    EXPECT_EQ(ActiveIndex(), 0) << "still covering";
    EXPECT_GT(AlphaOf("(singleton) SceneChanger/Cover"), 0.0f);

    // Stops at the first frame in which the main scene is active, so the cover is looked at before
    // it begins to lift; 120 frames is the limit if the change never comes.
    for (int i = 0; i < 120 && ActiveIndex() != 1; ++i) rt.Step();
    ASSERT_EQ(ActiveIndex(), 1);
    EXPECT_NE(Find("MainCanvas/Title"), nullptr);
    EXPECT_FLOAT_EQ(AlphaOf("(singleton) SceneChanger/Cover"), 1.0f) << "covered while the scene starts";
    // The pointer was taken before the scene changed, so the changer has to outlive the splash
    // scene.
    rt.StepSeconds(SceneChanger::HideDelay + changer->Cover->time + 0.1);
    EXPECT_FLOAT_EQ(AlphaOf("(singleton) SceneChanger/Cover"), 0.0f);
}

TEST_F(SplashSceneTest, EachTrailsEmblemStartsTheTourOnThatTrail) {
    const char* emblems[] = {"Audio trail", "Panel trail", "Kids' trail"};
    for (int trail = 0; trail < 3; ++trail) {
        // No trail has the number -1, so the value checked below must have been set by this
        // round's tap.
        app::TapastryListCanvas::currentlySelectedTrail = -1;
        ASSERT_TRUE(rt.LoadSceneNow(0));
        rt.StepSeconds(1.0);
        GameObject* emblem = Find(std::string("SplashCanvas/Trails/") + emblems[trail]);
        ASSERT_NE(emblem, nullptr) << emblems[trail];
        Vector3 centre = dynamic_cast<RectTransform*>(emblem->transform())->worldCenter();
        Tap({centre.x, centre.y});
        rt.StepFrames(3);
        for (int i = 0; i < 120 && ActiveIndex() != 1; ++i) rt.Step();
        EXPECT_EQ(ActiveIndex(), 1) << emblems[trail];
        EXPECT_EQ(app::TapastryListCanvas::currentlySelectedTrail, trail);
        // Gives the cover time to lift before the next round loads the splash page again.
        rt.StepSeconds(1.0);
    }
    // A static, so it is not left on the last trail for later tests.
    app::TapastryListCanvas::currentlySelectedTrail = 0;
}

TEST_F(SplashSceneTest, ATapBesideTheStartControlStaysOnThePage) {
    ASSERT_TRUE(rt.LoadSceneNow(0));
    rt.StepSeconds(1.0);
    Tap({100, 1800});
    rt.StepSeconds(1.0);
    EXPECT_EQ(ActiveIndex(), 0);
    // Searched for rather than asked for through Instance(), which would make a changer and hide
    // the answer.
    EXPECT_EQ(FindObjectOfType<SceneChanger>(), nullptr);
}

}  // namespace
