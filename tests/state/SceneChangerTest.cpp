/*
 * Runs SceneChanger's static load calls on a runtime that the tests step by hand, and checks the
 * course of a scene change: the cover shows, the scene loads once the cover is up, and the cover
 * hides a short delay later. Time moves only through rt.Step, rt.StepSeconds or StepUntilLoaded,
 * so the checks after a request see its immediate effects until the next step. The later tests
 * take away one part, such as the template, the cover or the live changer, and check what then
 * becomes of the load.
 */
#include <gtest/gtest.h>

#include "ChangerFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using app::SceneChanger;
using platform::GameObject;
using platform::LogType;

namespace {

TEST_F(ChangerTest, FirstLoadMakesTheChangerFromTheTemplateThenCoversAndLoads) {
    // A changer already in the scene would be taken as it is, and the template would never be
    // used.
    ASSERT_EQ(platform::FindObjectOfType<SceneChanger>(), nullptr);

    SceneChanger::LoadScene(1);

    auto all = platform::FindObjectsOfType<SceneChanger>();
    ASSERT_EQ(all.size(), 1u);
    SceneChanger* changer = all[0];
    EXPECT_EQ(changer->gameObject()->name(), "(singleton) SceneChanger");
    EXPECT_EQ(changer->gameObject()->scene(), rt.DontDestroyScene());
    EXPECT_TRUE(changer->initialized);
    EXPECT_TRUE(log.Contains(LogType::Log, "ForceInitialize"));
    ASSERT_NE(changer->Cover.get(), nullptr);
    EXPECT_EQ(changer->Cover->gameObject()->name(), "Cover");
    // The cover started hidden and is now on its way up; the old scene is still there.
    EXPECT_FLOAT_EQ(changer->Cover->progress, 0.0f);
    EXPECT_TRUE(changer->Cover->isRunning());
    EXPECT_TRUE(changer->Cover->isOpen);
    rt.Step();
    EXPECT_GT(changer->Cover->progress, 0.0f);
    EXPECT_EQ(ActiveIndex(), 0);

    // Half the cover time is too short for a full show, so scene 0 must still be active.
    rt.StepSeconds(coverTime * 0.5);
    EXPECT_EQ(ActiveIndex(), 0) << "loads only once the cover is shown";
    ASSERT_TRUE(StepUntilLoaded(1));
    EXPECT_EQ(loads, std::vector<int>{1});
    // The same changer served, and survived the load.
    EXPECT_EQ(SceneChanger::Instance(), changer);
}

TEST_F(ChangerTest, ChangerFoundInTheSceneIsTakenAsItIs) {
    auto* holder = GameObject::Create("SceneOwnChanger");
    auto* own = holder->AddComponent<SceneChanger>();
    // Instance looks for an existing changer before it makes one, so the holder keeps its name and
    // no ForceInitialize is logged.
    EXPECT_EQ(SceneChanger::Instance(), own);
    EXPECT_EQ(holder->name(), "SceneOwnChanger");
    EXPECT_FALSE(log.Contains(LogType::Log, "ForceInitialize"));
}

TEST_F(ChangerTest, DuplicateInALoadedSceneRemovesItselfAndTheLiveOneKeepsServing) {
    // Puts a second changer into scene 1, so that it meets the live one when that scene loads.
    extra[1] = [] { GameObject::Create("SceneCanvas")->AddComponent<SceneChanger>(); };
    SceneChanger* live = SceneChanger::Instance();
    ASSERT_NE(live, nullptr);

    SceneChanger::LoadScene(1);
    ASSERT_TRUE(StepUntilLoaded(1));
    rt.Step();  // deferred destruction, if any, is over

    EXPECT_EQ(platform::FindObjectsOfType<SceneChanger>(true).size(), 1u);
    EXPECT_EQ(rt.activeScene().GetRootGameObjects().size(), 1u) << "only the marker remains";
    // The end of the live changer sets this flag, and Instance then gives null. The end of a
    // duplicate must leave it alone, or later loads would be dropped.
    EXPECT_FALSE(SceneChanger::applicationIsQuitting);
    EXPECT_EQ(SceneChanger::Instance(), live);

    // And it still serves the next load.
    SceneChanger::LoadScene(2);
    EXPECT_TRUE(StepUntilLoaded(2));
}

TEST_F(ChangerTest, CoverStartsHidingAQuarterSecondAfterTheSceneLoaded) {
    SceneChanger::LoadScene(1);
    KToggle* cover = Cover();
    ASSERT_NE(cover, nullptr);
    std::vector<double> preHideAt;
    // Listens before the load is over, so the start of the hiding cannot be missed.
    cover->onPreHide.AddListener([&] { preHideAt.push_back(platform::Time::time()); });
    ASSERT_TRUE(StepUntilLoaded(1));
    ASSERT_EQ(loadedAt.size(), 1u);
    EXPECT_FLOAT_EQ(cover->progress, 1.0f);

    // Under the cover for the first frames of the new scene.
    const double frame = rt.frameDuration();
    // The last step begins more than 1.5 frames before the delay is over and so ends more than
    // half a frame before it, which keeps each check in the loop clear of the hiding.
    while (platform::Time::time() < loadedAt[0] + SceneChanger::HideDelay - frame * 1.5) {
        rt.Step();
        EXPECT_FLOAT_EQ(cover->progress, 1.0f) << "at +" << platform::Time::time() - loadedAt[0];
    }
    // Three frames from there reach at least 1.5 frames past the delay, enough for a hide that
    // starts up to one frame late.
    rt.StepSeconds(frame * 3);
    ASSERT_EQ(preHideAt.size(), 1u);
    // Hiding can begin only on a frame, so it may be off by one frame; the extra hundredth allows
    // for rounding.
    EXPECT_NEAR(preHideAt[0] - loadedAt[0], SceneChanger::HideDelay, frame * 1.01);
    EXPECT_LT(cover->progress, 1.0f);
    rt.StepSeconds(coverTime + frame);
    EXPECT_FLOAT_EQ(cover->progress, 0.0f);
    EXPECT_FALSE(cover->isOpen);
}

TEST_F(ChangerTest, CurrentAndLastSceneFollowLoadsByIndexOnly) {
    SceneChanger* c = SceneChanger::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentScene, 0);
    EXPECT_EQ(c->lastScene, 0);

    SceneChanger::LoadScene(2);
    EXPECT_EQ(c->currentScene, 2) << "set on the request, before the load";
    EXPECT_EQ(c->lastScene, 0);
    ASSERT_TRUE(StepUntilLoaded(2));

    SceneChanger::LoadScene(1);
    ASSERT_TRUE(StepUntilLoaded(1));
    EXPECT_EQ(c->currentScene, 1);
    EXPECT_EQ(c->lastScene, 2);

    // A load by name leaves both fields alone: Scene0 becomes active while currentScene stays 1
    // and lastScene stays 2.
    SceneChanger::LoadScene(std::string("Scene0"));
    ASSERT_TRUE(StepUntilLoaded(0));
    EXPECT_EQ(c->currentScene, 1);
    EXPECT_EQ(c->lastScene, 2);

    // Goes to scene 1, the value of currentScene, although Scene0 is active. The old currentScene
    // moves into lastScene, which turns from 2 to 1.
    SceneChanger::ReloadScene();
    EXPECT_TRUE(StepUntilLoaded(1)) << "reloads the current scene by index";
    EXPECT_EQ(c->lastScene, 1);
}

TEST_F(ChangerTest, SecondRequestWhileCoveringReplacesTheFirstTarget) {
    SceneChanger::LoadScene(1);
    rt.StepSeconds(coverTime * 0.5);
    KToggle* cover = Cover();
    // The cover must be well on its way, or a value under 0.2 after the second request would not
    // prove a restart.
    ASSERT_GT(cover->progress, 0.2f);

    SceneChanger::LoadScene(2);
    EXPECT_LT(cover->progress, 0.2f) << "snapped back and showing again";
    ASSERT_TRUE(StepUntilLoaded(2));
    // Leaves time for the first request to load scene 1 if it were still pending.
    rt.StepSeconds(1.0);
    EXPECT_EQ(loads, std::vector<int>{2}) << "the first target never loads";
    // The show that the second request cut off must not be reported as one that ended without
    // finishing.
    EXPECT_FALSE(log.Contains(LogType::Warning, "SceneChanger"));
}

TEST_F(ChangerTest, PreLoadHookRunsOnceTheCoverIsShown) {
    SceneChanger* c = SceneChanger::Instance();
    // Neither value can be -1 in a real run, so the checks below fail if the hook is not called.
    float coverAtHook = -1;
    int hookActive = -1;
    c->OnScenePreLoad = [&] {
        coverAtHook = c->Cover->progress;
        hookActive = ActiveIndex();
    };
    SceneChanger::LoadScene(1);
    ASSERT_TRUE(StepUntilLoaded(1));
    EXPECT_FLOAT_EQ(coverAtHook, 1.0f);
    EXPECT_EQ(hookActive, 0);
}

// A load whose cover cannot do its part goes ahead at once, with a warning.
TEST_F(ChangerTest, LoadsAtOnceWithoutACover) {
    // Has to come before the first LoadScene, which makes the changer from the template.
    RegisterCoverTemplate(false);
    SceneChanger::LoadScene(1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no cover"));
    rt.Step();
    EXPECT_EQ(ActiveIndex(), 1);
    rt.StepSeconds(1.0);  // the scene-loaded notice finds no cover to hide
    EXPECT_EQ(loads, std::vector<int>{1});
}

TEST_F(ChangerTest, LoadsAtOnceWhenTheTemplateIsMissing) {
    platform::ObjectTemplates::Unregister(SceneChanger::TemplateName);
    SceneChanger::LoadScene(2);
    EXPECT_TRUE(log.Contains(LogType::Error, "no 'SceneTransition_Canvas' template"));
    ASSERT_NE(SceneChanger::Instance(), nullptr);
    EXPECT_EQ(SceneChanger::Instance()->gameObject()->name(), "(singleton) SceneChanger");
    rt.Step();
    EXPECT_EQ(ActiveIndex(), 2);
}

TEST_F(ChangerTest, LoadsAtOnceWhenTheCoverRefusesToShow) {
    ASSERT_NE(Cover(), nullptr);
    // An inactive cover cannot start to show at all; in the next test the show starts and is then
    // broken off.
    Cover()->gameObject()->SetActive(false);
    SceneChanger::LoadScene(1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "refused"));
    rt.Step();
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(ChangerTest, LoadsWhenTheCoversShowIsCutShort) {
    SceneChanger::LoadScene(1);
    rt.StepSeconds(coverTime * 0.3);
    // Deactivating the cover ends its show without its end callback.
    Cover()->gameObject()->SetActive(false);
    EXPECT_TRUE(StepUntilLoaded(1, 5));
    EXPECT_TRUE(log.Contains(LogType::Warning, "ended without finishing"));
}

TEST_F(ChangerTest, UnknownIndexUncoversAgainAndKeepsTheScenes) {
    SceneChanger* c = SceneChanger::Instance();
    SceneChanger::LoadScene(2);
    ASSERT_TRUE(StepUntilLoaded(2));
    rt.StepSeconds(1.0);

    SceneChanger::LoadScene(7);
    rt.StepSeconds(coverTime + 0.1);
    EXPECT_TRUE(log.Contains(LogType::Error, "build index 7"));
    // The request sets currentScene at once, which would leave 7 and 2 here. The failed load has
    // to put both fields back to 2 and 0.
    EXPECT_EQ(c->currentScene, 2);
    EXPECT_EQ(c->lastScene, 0);
    rt.StepSeconds(coverTime + 0.1);
    EXPECT_FLOAT_EQ(c->Cover->progress, 0.0f) << "not left covering the screen";
    EXPECT_EQ(ActiveIndex(), 2);
}

TEST_F(ChangerTest, DestroyingTheLiveChangerEndsAllLoads) {
    SceneChanger* c = SceneChanger::Instance();
    ASSERT_NE(c, nullptr);
    platform::Object::DestroyImmediate(c->gameObject());
    EXPECT_TRUE(SceneChanger::applicationIsQuitting);
    EXPECT_EQ(SceneChanger::Instance(), nullptr);

    // With the flag set, a request is dropped without an error instead of making a new changer.
    SceneChanger::LoadScene(1);
    rt.StepSeconds(1.0);
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_TRUE(platform::FindObjectsOfType<SceneChanger>(true).empty()) << "no new changer is made";
}

}  // namespace
