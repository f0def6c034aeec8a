/*
 * Checks how a pool hands out components: a copy whose object is inactive is given again, and a
 * new one is made from the template when no copy qualifies. The runtime has one empty scene
 * loaded, so whatever a pool leaves at the scene root can be counted. The copies carry an Item,
 * whose counter shows when an initialiser ran. The single-template pool comes first, with added,
 * destroyed and failed copies; the multi-template pool, which picks by name or position and makes
 * a new copy on each request, follows.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "toolkit/core/KPool.h"

using namespace platform;
using Kest::KPool;
using Kest::KPoolMulti;

namespace {

struct Item : Component {
    int initialised = 0;
};

class KPoolTest : public testing_support::RuntimeTest {
protected:
    KPoolTest() {
        // The scene's builder does nothing, so scene 0 loads without root objects and a test may
        // expect a root count of zero.
        rt.SetBuildList({{"Pool", [](Scene&) {}}});
        rt.LoadSceneNow(0);
    }
    static std::shared_ptr<ObjectTemplate> Template(const std::string& name, bool active = true) {
        return std::make_shared<ObjectTemplate>(
            name,
            [](GameObject& root) {
                root.AddComponent<Item>();
                GameObject::Create("Label", &root);
            },
            active);
    }
};

TEST_F(KPoolTest, SecondRequestBeforeActivationGivesTheSameCopy) {
    KPool<Item> pool(Template("Card"), 0);
    Item* a = pool.GetInactiveObject();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.pool.size(), 1u);
    EXPECT_EQ(a->gameObject()->name(), "Card(Clone)");
    EXPECT_EQ(a->gameObject()->parent(), nullptr) << "no parent: the scene root";

    // The copy came out active, like its template, so it has to be switched off before the pool
    // sees it as free. The pool goes by this flag alone and does not remember what it has handed
    // out.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(pool.GetInactiveObject(), a);
    EXPECT_EQ(pool.GetInactiveObject(), a) << "still inactive, so handed out again";
    EXPECT_EQ(pool.pool.size(), 1u);

    a->gameObject()->SetActive(true);
    // The only copy is active again, so none is free and the pool grows from 1 to 2.
    Item* b = pool.GetInactiveObject();
    EXPECT_NE(b, a);
    EXPECT_EQ(pool.pool.size(), 2u);
}

TEST_F(KPoolTest, InitializerRunsOnNewCopiesOnly) {
    KPool<Item> pool(Template("Card", false), 0);
    auto init = [](Item* i) { ++i->initialised; };
    Item* a = pool.GetInactiveObject(init);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "copies keep the template's state";
    EXPECT_EQ(a->initialised, 1);
    // The copy came out inactive and is therefore still free: the second request finds it, makes
    // nothing, and leaves the counter at 1.
    EXPECT_EQ(pool.GetInactiveObject(init), a);
    EXPECT_EQ(a->initialised, 1);
}

TEST_F(KPoolTest, StartingCountMakesCopiesUnderTheParentOnlyWithAParent) {
    auto* parent = GameObject::Create("List");
    KPool<Item> filled(Template("Row", false), parent->transform(), 3);
    ASSERT_EQ(filled.pool.size(), 3u);
    for (auto& r : filled.pool) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->gameObject()->parent(), parent);
        EXPECT_FALSE(r->gameObject()->activeSelf());
    }
    // Without a parent the count has no effect.
    KPool<Item> empty(Template("Row"), 5);
    EXPECT_TRUE(empty.pool.empty());
}

TEST_F(KPoolTest, ReuseGoesInTheOrderOfMaking) {
    KPool<Item> pool(Template("Pin"), 0);
    Item* a = pool.GetInactiveObject();
    // Get reuses only a copy that the predicate accepts, so refusing them all forces a new one.
    // The pool then holds a, b, c in that order.
    Item* b = pool.Get([](Item*) { return false; });
    Item* c = pool.Get([](Item*) { return false; });
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.GetActiveCount(), 3);
    // Switched off in reverse, c before b, so getting b below shows that the scan follows the
    // pool's order and not the order of release.
    c->gameObject()->SetActive(false);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(pool.GetInactiveObject(), b);
    // Only a is counted: GetInactiveObject returned b without switching it on.
    EXPECT_EQ(pool.GetActiveCount(), 1);
    pool.DissableAll();
    EXPECT_EQ(pool.GetActiveCount(), 0);
    EXPECT_EQ(pool.GetInactiveObject(), a);
}

TEST_F(KPoolTest, ActiveMeansTheObjectsOwnFlag) {
    auto* parent = GameObject::Create("Hidden");
    parent->SetActive(false);
    KPool<Item> pool(Template("Card"), parent->transform(), 1);
    ASSERT_EQ(pool.pool.size(), 1u);
    // The copy is hidden through its parent only. Its own flag is still on, so it counts as active
    // and is not free for reuse.
    EXPECT_FALSE(pool.pool[0]->gameObject()->activeInHierarchy());
    EXPECT_EQ(pool.GetActiveCount(), 1);
    EXPECT_EQ(pool.TryGet([](Item* i) { return !i->gameObject()->activeSelf(); }), nullptr);
}

TEST_F(KPoolTest, TryGetOnAnEmptyPoolMakesNothing) {
    KPool<Item> pool(Template("Card"), 0);
    // The predicate accepts anything, so the null can only mean that there was nothing to offer.
    EXPECT_EQ(pool.TryGet([](Item*) { return true; }), nullptr);
    EXPECT_TRUE(pool.pool.empty());
    EXPECT_EQ(FindObjectsOfType<Item>(true).size(), 0u);
}

TEST_F(KPoolTest, DestroyRemovesTheComponentsAndEmptiesThePool) {
    KPool<Item> pool(Template("Card"), 0);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i) {
        Item* it = pool.Get([](Item*) { return false; });
        // The objects are noted before Destroy, because afterwards there is no Item left to reach
        // them through.
        objects.push_back(it->gameObject());
    }
    pool.Destroy();
    EXPECT_TRUE(pool.pool.empty());
    rt.Step();
    // These raw pointers stay usable only because Destroy takes off the Item and leaves its object
    // standing. The multi-template pool does the opposite and removes the objects.
    for (GameObject* g : objects) {
        EXPECT_FALSE(g->IsDestroyed()) << "the objects stay";
        EXPECT_EQ(g->GetComponent<Item>(), nullptr);
    }
    Item* fresh = pool.GetInactiveObject();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pool.pool.size(), 1u);
}

TEST_F(KPoolTest, CopiesDestroyedElsewhereDropOutOfTheScans) {
    KPool<Item> pool(Template("Card"), 0);
    Item* a = pool.GetInactiveObject();
    a->gameObject()->SetActive(false);
    // The pool is not told of this, so its entry outlives the object. The copy was inactive, so a
    // scan that did not check for destroyed entries would hand it out.
    Object::DestroyImmediate(a->gameObject());
    EXPECT_EQ(pool.GetActiveCount(), 0);
    Item* b = pool.GetInactiveObject();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsDestroyed());
    pool.DissableAll();  // the dead entry is skipped
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(KPoolTest, AddedInstancesAreReusedInOrder) {
    KPool<Item> pool(Template("Card"), 0);
    auto* g1 = GameObject::Create("Placed1");
    auto* g2 = GameObject::Create("Placed2");
    Item* i1 = g1->AddComponent<Item>();
    Item* i2 = g2->AddComponent<Item>();
    pool.Add(std::vector<Item*>{i1, i2});
    g2->SetActive(false);
    // i1 stands earlier in the pool but is still active, so the scan passes over it.
    EXPECT_EQ(pool.GetInactiveObject(), i2);
    g1->SetActive(false);
    // Both are off now, and i1 wins because it was added first, although i2 was freed earlier.
    EXPECT_EQ(pool.GetInactiveObject(), i1);
}

TEST_F(KPoolTest, CopyWithoutTheComponentIsAnErrorAndLeavesNothing) {
    auto bare = std::make_shared<ObjectTemplate>("Bare", [](GameObject&) {});
    KPool<Item> pool(bare, 0);
    EXPECT_EQ(pool.GetInactiveObject(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "a copy of 'Bare' has no"));
    EXPECT_TRUE(pool.pool.empty());
    // The faulty copy is gone without a step in between, so the failed request leaves no stray
    // object in the scene.
    EXPECT_EQ(rt.activeScene().GetRootGameObjects().size(), 0u);

    // A default-made pool has no template; a request logs an error and gives null.
    KPool<Item> none;
    EXPECT_EQ(none.GetInactiveObject(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "no template to copy"));
}

TEST_F(KPoolTest, MultiMakesCopiesByNameAndNeverReuses) {
    auto* parent = GameObject::Create("Answers");
    KPoolMulti<Item> pool({Template("YesNo"), Template("Rating")}, parent->transform());
    Item* a = pool.AddNewByName("Rating");
    Item* b = pool.AddNewByName("Rating");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // A copy made by name takes the template's plain name, while SetNew by position, below, keeps
    // the "(Clone)" ending.
    EXPECT_EQ(a->gameObject()->name(), "Rating");
    EXPECT_EQ(b->gameObject()->name(), "Rating");
    EXPECT_EQ(a->gameObject()->parent(), parent);
    EXPECT_EQ(pool.pool.size(), 2u);

    int inits = 0;
    Item* c = pool.SetNewByName("YesNo", [&](Item* i) {
        ++inits;
        EXPECT_EQ(pool.pool.size(), 2u) << "initialised before it joins the pool";
        i->initialised = 7;
    });
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(c->initialised, 7);

    // Position 0 is the first template in the list, YesNo.
    Item* d = pool.SetNew(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->gameObject()->name(), "YesNo(Clone)");
    // Two added by name, one set by name and one set by position: 2 + 1 + 1 = 4.
    EXPECT_EQ(pool.pool.size(), 4u);
}

TEST_F(KPoolTest, MultiRefusesUnknownNamesAndPositions) {
    KPoolMulti<Item> pool({Template("YesNo")});
    EXPECT_EQ(pool.AddNewByName("yesno"), nullptr) << "names compare exactly";
    EXPECT_TRUE(log.Contains(LogType::Error, "no template named yesno"));
    // With one template, 0 is the only valid position: 1 is just past the end and -1 lies before
    // the start.
    EXPECT_EQ(pool.SetNew(1), nullptr);
    EXPECT_EQ(pool.SetNew(-1), nullptr);
    EXPECT_TRUE(pool.pool.empty());
    EXPECT_EQ(rt.activeScene().GetRootGameObjects().size(), 0u);
}

TEST_F(KPoolTest, MultiDestroyRemovesTheObjects) {
    KPoolMulti<Item> pool({Template("YesNo")});
    Item* a = pool.AddNewByName("YesNo");
    // A Ref turns false once its object is destroyed, so it can still be asked after the step,
    // when the raw pointer a must not be used.
    Ref<GameObject> g(a->gameObject());
    pool.Destroy();
    EXPECT_TRUE(pool.pool.empty());
    rt.Step();
    EXPECT_FALSE(g);
}

}  // namespace
