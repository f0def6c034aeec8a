/*
 * Pins the order in which the runtime calls a component's lifecycle hooks and how creation,
 * activation, enabling, reparenting and destruction affect it. Recorder turns each hook into a
 * text such as "A.Awake" and appends it to the fixture's `calls` through a global pointer; a test
 * clears the list, acts or steps `rt`, and compares what arrived. Counting components check that
 * frame hooks keep running while components join, pause and leave. Small class hierarchies serve
 * the lookups by type, and Ref handles show when an object is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// Gives Recorders a way to the running fixture's list without handing it to each one; null while
// no fixture is alive.
std::vector<std::string>* g_calls = nullptr;

// Records every lifecycle call as "<object>.<call>".
class Recorder : public Component {
public:
    std::string label;
    // Kept apart from the log, so clearing `calls` between phases does not reset it.
    int updates = 0;

protected:
    void Say(const char* what) {
        if (g_calls) g_calls->push_back((label.empty() ? name() : label) + "." + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        ++updates;
        Say("Update");
    }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnEndOfFrame() override { Say("OnEndOfFrame"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

class LifecycleTest : public RuntimeTest {
protected:
    LifecycleTest() { g_calls = &calls; }
    // Runs before `calls` and the RuntimeTest base are destroyed, so a Recorder torn down later
    // finds null and stays silent instead of writing into a dead vector.
    ~LifecycleTest() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, FirstFrameRunsCallsInOrder) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    (void)a;
    // Both calls happen inside AddComponent; Start is left for the first frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    calls.clear();
    rt.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate", "A.OnEndOfFrame"}));
    calls.clear();
    rt.Step();
    // Start has been used up by the first frame and does not come again.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.OnEndOfFrame"}));
}

TEST_F(LifecycleTest, ConstructionScopeWakesInTheOrderAdded) {
    {
        // While this is open, added components are held back. Closing it wakes them in the order
        // they were added, not the order their objects were created, and each gets Awake and
        // OnEnable before the next one wakes.
        Runtime::ConstructionScope scope;
        GameObject* list = GameObject::Create("TrailList");
        GameObject* page = GameObject::Create("KidsPage");
        // Added in this order: the page's component first, then the list's.
        page->AddComponent<Recorder>();
        list->AddComponent<Recorder>();
        EXPECT_TRUE(calls.empty()) << "nothing wakes before the scope closes";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"KidsPage.Awake", "KidsPage.OnEnable", "TrailList.Awake",
                                               "TrailList.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationAndGetNoFrames) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C", parent);
    // The child's own flag is on, but its parent is off, so AddComponent neither wakes nor enables
    // the component.
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    rt.StepFrames(3);
    EXPECT_EQ(r->updates, 0);
    EXPECT_TRUE(calls.empty());

    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
    calls.clear();
    // Switching the parent reaches the child's component: off gives OnDisable, on gives OnEnable.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"C.OnDisable", "C.OnEnable"})) << "Awake runs only once";
    rt.Step();
    EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, DisabledComponentWaitsForStartUntilEnabled) {
    GameObject* g = GameObject::Create("G");
    Recorder* r;
    {
        Runtime::ConstructionScope scope;
        r = g->AddComponent<Recorder>();
        // Disabled before the scope closes and therefore before any hook has run. Awake still
        // comes at the close, but OnEnable and Start stay owed.
        r->SetEnabled(false);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"G.Awake"}));
    rt.Step();
    EXPECT_EQ(r->updates, 0);
    calls.clear();
    // Calls OnEnable; the owed Start then comes in the next frame, ahead of the first Update.
    r->SetEnabled(true);
    rt.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"G.OnEnable", "G.Start", "G.Update", "G.LateUpdate", "G.OnEndOfFrame"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndCallsOnDestroyOnce) {
    GameObject* g = GameObject::Create("G");
    GameObject* c = GameObject::Create("Child", g);
    c->AddComponent<Recorder>();
    g->AddComponent<Recorder>();
    rt.Step();
    calls.clear();
    // A Ref turns false once its object is destroyed, so it can be tested where a raw pointer
    // would dangle.
    Ref<GameObject> ref(g);
    Ref<GameObject> childRef(c);
    Object::Destroy(g);
    Object::Destroy(g);  // twice is harmless
    EXPECT_TRUE(ref) << "still there until the frame ends";
    rt.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    int destroys = 0;
    // Adds 1 for each match. Parent and child carry one Recorder each, so 2 is one call apiece and
    // the second Destroy added none.
    for (auto& s : calls) destroys += s.find("OnDestroy") != std::string::npos;
    EXPECT_EQ(destroys, 2);
    // The frame still ran for them, then every OnDisable preceded every OnDestroy.
    auto pos = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
    // `pos` gives calls.size() for a missing entry, so a missing left-hand call fails these
    // checks.
    EXPECT_LT(pos("G.Update"), pos("G.OnDisable"));
    // The last two checks cross the objects on purpose: disabling and destroying one object
    // completely before turning to the other would break one of them.
    EXPECT_LT(pos("Child.OnDisable"), pos("G.OnDestroy"));
    EXPECT_LT(pos("G.OnDisable"), pos("Child.OnDestroy"));
}

TEST_F(LifecycleTest, NeverAwokenComponentsGetNoOnDestroy) {
    GameObject* g = GameObject::Create("G");
    g->SetActive(false);
    g->AddComponent<Recorder>();
    // Works without a frame. The object was inactive before the component was added, so Awake
    // never ran and no closing call is due.
    Object::DestroyImmediate(g);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    class Spawner : public Component {
    public:
        Recorder* spawned = nullptr;

    protected:
        void Update() override {
            // Without this guard each frame would spawn another object and replace the one under
            // test.
            if (!spawned) {
                spawned = GameObject::Create("Spawned")->AddComponent<Recorder>();
            }
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Spawner>();
    rt.Step();
    ASSERT_NE(s->spawned, nullptr);
    // The spawned component joined while Update calls were under way and must sit out the rest of
    // that frame's updates.
    EXPECT_EQ(s->spawned->updates, 0);
    rt.Step();
    EXPECT_EQ(s->spawned->updates, 1);
}

// Kinds that override only some frame hooks, directly or through a base.
struct HookCounts {
    // The brace lists in the table below fill these in this order: update, late, end.
    int update = 0, late = 0, end = 0;
};
class NoHooks : public Component {};
class UpdateOnly : public Component {
public:
    HookCounts n;

protected:
    void Update() override { ++n.update; }
};
class LateOnly : public Component {
public:
    HookCounts n;

protected:
    void LateUpdate() override { ++n.late; }
};
class EndOnly : public Component {
public:
    HookCounts n;

protected:
    void OnEndOfFrame() override { ++n.end; }
};
// Overrides nothing itself. It would lose its frames if hooks were looked for in the most derived
// class alone.
class UpdateThroughBase : public UpdateOnly {};

TEST_F(LifecycleTest, EveryOverriddenFrameHookRunsEveryFrameBesideKindsWithoutHooks) {
    // Kinds without a hook sit between the others, so the lists have holes to close.
    GameObject::Create("None1")->AddComponent<NoHooks>();
    auto* u = GameObject::Create("U")->AddComponent<UpdateOnly>();
    GameObject::Create("None2")->AddComponent<NoHooks>();
    auto* l = GameObject::Create("L")->AddComponent<LateOnly>();
    auto* e = GameObject::Create("E")->AddComponent<EndOnly>();
    GameObject::Create("None3")->AddComponent<NoHooks>();
    auto* b = GameObject::Create("B")->AddComponent<UpdateThroughBase>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    // First of three runs, 3 + 2 + 2 = 7 frames in all. The expected counts below are the frames
    // each component was present and enabled for.
    rt.StepFrames(3);

    // One that joins later, and one that sits out two frames.
    auto* late = GameObject::Create("Late")->AddComponent<UpdateOnly>();
    // Costs two of the seven frames, leaving 5.
    l->SetEnabled(false);
    rt.StepFrames(2);
    l->SetEnabled(true);
    // Destroying one whose place moved when the holes closed must take that one out, not a neighbour.
    HookCounts uUntilDestroyed = u->n;
    Object::DestroyImmediate(u->gameObject());
    rt.StepFrames(2);

    struct Expect {
        const char* name;
        HookCounts got, want;
    } table[] = {
        {"update only, until destroyed", uUntilDestroyed, {5, 0, 0}},
        {"late update only, two frames disabled", l->n, {0, 5, 0}},
        {"end of frame only", e->n, {0, 0, 7}},
        {"update through a base", b->n, {7, 0, 0}},
        {"added after the first frames", late->n, {4, 0, 0}},
    };
    for (const auto& t : table) {
        EXPECT_EQ(t.got.update, t.want.update) << t.name;
        EXPECT_EQ(t.got.late, t.want.late) << t.name;
        EXPECT_EQ(t.got.end, t.want.end) << t.name;
    }
    EXPECT_EQ(r->updates, 7);
    int frames = 0;
    for (auto& c : calls) frames += c == "R.OnEndOfFrame";
    EXPECT_EQ(frames, 7) << "a kind with every hook gets each of them every frame";
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* g = GameObject::Create("G");
    g->AddComponent<Recorder>();
    calls.clear();
    // Moves an active object below an inactive one. Its own flag stays on, and just the state
    // derived from its parents turns off, which is enough to disable the component.
    g->SetParent(off);
    EXPECT_EQ(calls, (std::vector<std::string>{"G.OnDisable"}));
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_TRUE(g->activeSelf());
}

class Base : public Component {};
class Derived : public Base {};
// Has no tie to Component, so a lookup by this type has to go by what the object really is at run
// time.
struct IThing {
    virtual ~IThing() = default;
    virtual int Value() const = 0;
};
class Thing : public Component, public IThing {
public:
    int Value() const override { return 7; }
};

TEST_F(LifecycleTest, LookupsByKindExactKindAndInterface) {
    GameObject* g = GameObject::Create("G");
    // Added before the plain Base so that the two lookups differ: the kind-or-derived search stops
    // here, and the exact one has to pass over it.
    auto* d = g->AddComponent<Derived>();
    auto* b = g->AddComponent<Base>();
    auto* t = g->AddComponent<Thing>();
    EXPECT_EQ(g->GetComponent<Base>(), d) << "kind-or-derived finds the first match";
    EXPECT_EQ(g->GetComponentExact<Base>(), b) << "exact kind skips derived kinds";
    EXPECT_EQ(g->GetComponentExact<Derived>(), d);
    EXPECT_EQ(g->GetComponents<Base>().size(), 2u);
    ASSERT_NE(g->GetComponent<IThing>(), nullptr);
    EXPECT_EQ(g->GetComponent<IThing>()->Value(), 7);
    // The IThing part may lie at another address than the Thing around it, so the pointer is cast
    // back before it is compared.
    EXPECT_EQ(dynamic_cast<Thing*>(g->GetComponent<IThing>()), t);
}

TEST_F(LifecycleTest, ChildAndParentLookupsHonourActiveFlags) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root);
    GameObject* b = GameObject::Create("B", a);
    auto* rb = b->AddComponent<Base>();
    // Turns B off as well, through its parent. The default search then skips it, and passing true
    // includes inactive objects.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Base>(true), rb);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 1u);
    a->SetActive(true);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), rb);
    auto* top = root->AddComponent<Thing>();
    EXPECT_EQ(b->GetComponentInParent<Thing>(), top);
    // The path given to Find starts below the object it is called on, while GetPath begins with
    // the root's own name.
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(b->GetPath(), "Root/A/B");
    EXPECT_EQ(FindObjectOfType<Base>(), rb);
}

}  // namespace

namespace {

class SelfRemover : public Component {
protected:
    // Runs inside AddComponent, so the object and this component are destroyed while that call is
    // still in progress.
    void Awake() override { Object::DestroyImmediate(gameObject()); }
};

TEST_F(LifecycleTest, AnObjectDestroyedAtOnceInsideAwakeIsGoneSafely) {
    Ref<GameObject> g(GameObject::Create("Doomed"));
    // The returned pointer is left unused because its object is gone by then; the Ref is what can
    // still be asked.
    g->AddComponent<SelfRemover>();
    EXPECT_FALSE(g);
    // A further frame would trip over the component if the runtime still had it in a list.
    rt.Step();
}

}  // namespace
