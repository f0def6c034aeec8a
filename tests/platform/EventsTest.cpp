/*
 * Checks the order in which an Event calls its listeners and what changes to the list do,
 * including changes made by a listener while Invoke is running. Most tests record the calls in a
 * vector or counter and compare it after each Invoke. One needs the runtime fixture, because it
 * ties a listener to a GameObject and destroys that object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

TEST(Events, PersistentListenersRunFirstAndSurviveRemoveAll) {
    KestIntEvent e;
    std::vector<std::string> calls;
    e.AddListener([&](int v) { calls.push_back("run time " + std::to_string(v)); });
    // Added second yet expected first: the kind of listener decides the order here, not the time
    // of adding.
    e.AddPersistentListener([&](int v) { calls.push_back("editor " + std::to_string(v)); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"editor 1", "run time 1"}));
    e.RemoveAllListeners();
    calls.clear();
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"editor 2"}));
    EXPECT_EQ(e.GetPersistentEventCount(), 1);
    EXPECT_EQ(e.GetRuntimeListenerCount(), 0);
}

TEST(Events, ChangingListenersWhileFiringIsSafe) {
    Event<> e;
    std::vector<std::string> calls;
    // Captured by reference, because the id is known only once the second listener is added, after
    // this lambda is made.
    ListenerId second = 0;
    e.AddListener([&] {
        calls.push_back("first");
        e.RemoveListener(second);                          // removed: not called now
        e.AddListener([&] { calls.push_back("added"); });  // added: from the next time
    });
    second = e.AddListener([&] { calls.push_back("second"); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // This round registers another "added" listener, but just the one from the first round is
    // called, so the list has two entries and not three.
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, RemoveAllFromInsideAListener) {
    Event<std::string> e;
    int after = 0;
    e.AddListener([&](std::string) { e.RemoveAllListeners(); });
    e.AddListener([&](std::string) { ++after; });
    e.Invoke("x");
    EXPECT_EQ(after, 0);
}

class EventOwnerTest : public RuntimeTest {};

TEST_F(EventOwnerTest, ListenersOfDestroyedOwnersAreSkipped) {
    KestFloatEvent e;
    GameObject* owner = GameObject::Create("Owner");
    float got = 0;
    // The second argument ties the listener to owner. Once owner is destroyed, the 0.9 is not
    // delivered and got stays at 0.5.
    e.AddListener([&](float v) { got = v; }, owner);
    e.Invoke(0.5f);
    EXPECT_EQ(got, 0.5f);
    Object::DestroyImmediate(owner);
    e.Invoke(0.9f);
    EXPECT_EQ(got, 0.5f);
}

}  // namespace

namespace {

TEST(Events, ACopyHasListenersOfItsOwn) {
    Event<> original;
    int calls = 0;
    ListenerId id = original.AddListener([&] { ++calls; });
    Event<> copy = original;
    // The id handed out by the original also works in the copy. A shared list would give 0 calls,
    // and an id unknown to the copy would give 2.
    copy.RemoveListener(id);
    original.Invoke();
    copy.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
