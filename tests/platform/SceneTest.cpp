/*
 * Checks that a requested scene load takes effect only when the runtime steps, and that references
 * to the outgoing scene's objects then read as none. The fixture's constructor registers three
 * scenes and loads the first at once, so every test starts with one root that carries a Marker.
 * Several tests request a load, confirm that nothing has changed yet, call rt.Step() and look
 * again. A tree passed to DontDestroyOnLoad is the exception and outlives the loads.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

class Marker : public Component {
public:
    bool awoken = false;

protected:
    void Awake() override { awoken = true; }
};

class SceneTest : public RuntimeTest {
protected:
    SceneTest() {
        // The position in this list is the build index. Index 2 has a name but a null builder, so
        // it is in range and still cannot be loaded.
        rt.SetBuildList({
            {"First", [](Scene&) { GameObject::Create("FirstRoot")->AddComponent<Marker>(); }},
            {"Second", [](Scene&) { GameObject::Create("SecondRoot")->AddComponent<Marker>(); }},
            {"Missing", nullptr},
        });
        rt.LoadSceneNow(0);
    }
};

TEST_F(SceneTest, LoadAppearsOnALaterFrameAndReplacesTheScene) {
    Ref<GameObject> first(SceneManager::GetActiveScene().GetRootGameObjects().at(0));
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_TRUE(first);
    rt.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_FALSE(first) << "objects of the old scene read as none";
    auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "SecondRoot");
}

TEST_F(SceneTest, KeptObjectsSurviveLoads) {
    GameObject* keep = GameObject::Create("Keeper");
    GameObject* child = GameObject::Create("Child", keep);
    DontDestroyOnLoad(child);  // takes the whole tree from its root
    Ref<GameObject> ref(keep);
    SceneManager::LoadScene(1);
    rt.Step();
    SceneManager::LoadScene(0);
    rt.Step();
    EXPECT_TRUE(ref);
    EXPECT_EQ(keep->scene(), rt.DontDestroyScene());
    // The Keeper tree has no Marker, so one found here belongs to the scene loaded last.
    EXPECT_NE(FindObjectOfType<Marker>(), nullptr);
}

TEST_F(SceneTest, LoadedNotificationFiresOnceTheNewObjectsExist) {
    int seen = -1;
    bool markerAwake = false;
    auto id = SceneManager::sceneLoaded().AddListener([&](Scene* s) {
        seen = s->buildIndex();
        auto* m = FindObjectOfType<Marker>();
        // Both scenes hold a Marker, so the root's name is what shows that the new one was found.
        markerAwake = m && m->awoken && m->gameObject()->name() == "SecondRoot";
    });
    SceneManager::LoadScene(1);
    EXPECT_EQ(seen, -1);
    rt.Step();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(markerAwake);
    // The listener captures locals by reference, so it has to be removed before they go out of
    // scope.
    SceneManager::sceneLoaded().RemoveListener(id);
}

TEST_F(SceneTest, UnknownOrMissingScenesAreReportedByTheLoader) {
    // Index 7 is past the three entries. A refused load returns null instead of an operation, so
    // callers must test the result.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "build index 7"));
    EXPECT_EQ(SceneManager::LoadSceneAsync(2), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Missing"));
    rt.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
}

TEST_F(SceneTest, ReferencesToComponentsReadAsNoneAfterTheirSceneGoes) {
    Ref<Marker> m(FindObjectOfType<Marker>());
    ASSERT_TRUE(m);
    SceneManager::LoadScene(1);
    rt.Step();
    EXPECT_FALSE(m);
    EXPECT_EQ(m.get(), nullptr);
}

TEST_F(SceneTest, DestroyingAComponentAloneLeavesItsObject) {
    GameObject* g = GameObject::Create("G");
    Ref<Marker> m(g->AddComponent<Marker>());
    Object::Destroy(m.get());
    rt.Step();
    EXPECT_FALSE(m);
    EXPECT_EQ(g->GetComponent<Marker>(), nullptr);
    EXPECT_FALSE(g->IsDestroyed());
}

}  // namespace
