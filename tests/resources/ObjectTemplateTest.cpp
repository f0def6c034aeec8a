/*
 * Checks object templates: a builder function registered under a name, which is run to make copies
 * of an object tree. The tests follow a copy from building to waking: references are wired first,
 * Awake comes after that, and Start waits for a frame step. Templates live in a registry shared by
 * the whole program, so the fixture notes the names it registers and removes them when a test
 * ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// Counts its wake-up calls, so a test can tell a missing call from a repeated one.
struct Cover : Component {
    int awakes = 0, starts = 0;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
};

// A root component wired to a component deeper in the same tree.
struct Changer : Component {
    Ref<Cover> cover;
    Ref<GameObject> label;
    bool coverSetAtAwake = false;
    // Noted during Awake, because looking at cover later could not tell whether it was set before
    // or after waking.
    void Awake() override { coverSetAtAwake = static_cast<bool>(cover); }
};

// The builder used by most tests. Label hangs under Panel, so its path from the root is
// Panel/Label, and both references point into the tree being built.
void BuildChanger(GameObject& root) {
    auto* changer = root.AddComponent<Changer>();
    GameObject* panel = GameObject::Create("Panel", &root);
    GameObject* label = GameObject::Create("Label", panel);
    changer->cover = panel->AddComponent<Cover>();
    changer->label = label;
    root.transform()->SetLocalPosition({1, 2, 3});
}

class ObjectTemplateTest : public RuntimeTest {
protected:
    ~ObjectTemplateTest() override {
        // A name may be listed twice or be gone already, as after RegisteringAgainReplaces, so the
        // result of Unregister is ignored.
        for (auto& n : names) ObjectTemplates::Unregister(n);
    }
    std::shared_ptr<ObjectTemplate> Register(std::string name, ObjectTemplate::Builder b, bool active = true) {
        // Copied before the next line moves the string away.
        names.push_back(name);
        return ObjectTemplates::Register(std::move(name), std::move(b), active);
    }
    std::vector<std::string> names;
};

}  // namespace

TEST_F(ObjectTemplateTest, CopiesAreIndependentWithReferencesIntoThemselves) {
    auto t = Register("Changer_T", BuildChanger);
    GameObject* a = t->Instantiate();
    GameObject* b = t->Instantiate();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Changer_T(Clone)");
    auto* ca = a->GetComponent<Changer>();
    auto* cb = b->GetComponent<Changer>();
    EXPECT_EQ(ca->cover->gameObject(), a->Find("Panel"));
    EXPECT_EQ(cb->cover->gameObject(), b->Find("Panel"));
    EXPECT_EQ(ca->label.get(), a->Find("Panel/Label"));
    EXPECT_NE(ca->cover.get(), cb->cover.get());
    EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
    // Wired before waking, as a stored object would be.
    EXPECT_TRUE(ca->coverSetAtAwake);
    EXPECT_EQ(ca->cover->awakes, 1);

    // A Ref taken before the destruction turns false afterwards, where a raw pointer would dangle;
    // the other copy keeps its own parts.
    Ref<Cover> coverA = ca->cover;
    Object::DestroyImmediate(a);
    EXPECT_FALSE(coverA);
    EXPECT_TRUE(cb->cover);
    EXPECT_EQ(cb->cover->gameObject()->parent(), b);
}

TEST_F(ObjectTemplateTest, CopyTakesTheTemplatesActiveStateAndWakesWhenActivated) {
    auto t = Register("Card_T", BuildChanger, /*activeSelf=*/false);
    GameObject* parent = GameObject::Create("List");
    auto* changer = t->Instantiate<Changer>(parent);
    ASSERT_TRUE(changer);
    GameObject* card = changer->gameObject();
    EXPECT_EQ(card->parent(), parent);
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(changer->cover->awakes, 0);
    // A frame passes while the card is inactive, to show that Start is held back too and not just
    // Awake.
    rt.Step();
    EXPECT_EQ(changer->cover->starts, 0);
    card->SetActive(true);
    EXPECT_EQ(changer->cover->awakes, 1);
    EXPECT_TRUE(changer->coverSetAtAwake);
    rt.Step();
    EXPECT_EQ(changer->cover->starts, 1);
}

TEST_F(ObjectTemplateTest, CopiesMadeInsideASceneBuilderWakeWithTheScene) {
    auto t = Register("Pin_T", BuildChanger);
    Changer* made = nullptr;
    {
        // While this scope is open new objects do not wake; they do when it closes, which is why
        // the count goes from 0 to 1 across the brace.
        Runtime::ConstructionScope scene;
        made = t->Instantiate<Changer>();
        EXPECT_EQ(made->cover->awakes, 0);
    }
    EXPECT_EQ(made->cover->awakes, 1);
}

TEST_F(ObjectTemplateTest, WorldPlacementAndTemplatesWithinTemplates) {
    auto leaf = Register("Leaf_T", [](GameObject& root) { root.AddComponent<Cover>(); });
    // The lambda captures leaf by value, so the shared pointer stays valid whenever the tree is
    // built.
    auto tree = Register("Tree_T", [leaf](GameObject& root) {
        leaf->Instantiate(&root);
        leaf->Instantiate(&root);
    });
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* g = tree->Instantiate(Vector3{0, 5, 0}, Quaternion::Euler(0, 90, 0), parent);
    EXPECT_EQ(g->parent(), parent);
    EXPECT_NEAR(g->transform()->position().y, 5.0f, 1e-4);
    EXPECT_NEAR(g->transform()->position().x, 0.0f, 1e-4);
    // The position given is in world space: under a parent at x = 10, world x 0 becomes local x 0
    // - 10 = -10.
    EXPECT_NEAR(g->transform()->localPosition().x, -10.0f, 1e-4);
    ASSERT_EQ(g->childCount(), 2);
    // Copies made inside another template's builder must still wake once, not once per level.
    for (auto* c : g->GetComponentsInChildren<Cover>()) EXPECT_EQ(c->awakes, 1);
}

TEST_F(ObjectTemplateTest, FoundByNameLikeAResource) {
    Register("SceneTransition_Canvas", BuildChanger);
    auto t = Resources::Load<ObjectTemplate>("SceneTransition_Canvas");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Instantiate<Changer>());
    EXPECT_FALSE(Resources::Load<ObjectTemplate>("NoSuchTemplate"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "no object template 'NoSuchTemplate'"));
}

TEST_F(ObjectTemplateTest, RegisteringAgainReplaces) {
    Register("Twice_T", [](GameObject& r) { r.AddComponent<Cover>(); });
    Register("Twice_T", [](GameObject& r) { r.AddComponent<Changer>(); });
    // Looked up by name, as the pointers returned by Register are not kept; the copy has the
    // second builder's component and not the first's.
    GameObject* g = ObjectTemplates::Find("Twice_T")->Instantiate();
    EXPECT_FALSE(g->GetComponent<Cover>());
    EXPECT_TRUE(g->GetComponent<Changer>());
    EXPECT_TRUE(ObjectTemplates::Unregister("Twice_T"));
    EXPECT_FALSE(ObjectTemplates::Find("Twice_T"));
}
