/*
 * Checks what a deep copy makes anew and what it shares. A record lists its members through a
 * Fields template, which hands each name and member to a visitor. Records held by pointer get new
 * instances, while runtime objects, held by Ref or raw pointer, stay the same object. A null
 * inside a record stays null, but a null passed in as the whole value is refused with an
 * exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "toolkit/core/ReflectionHelper.h"

using namespace platform;
using Kest::ReflectionHelper;

namespace {

struct Leaf {
    int value = 0;
    template <class F> void Fields(F& f) { f("value", value); }
};

struct Record {
    std::string title;
    std::vector<std::shared_ptr<Leaf>> leaves;
    std::shared_ptr<Leaf> one;
    std::optional<std::shared_ptr<Leaf>> maybe;
    Ref<GameObject> owner;  // a runtime object: shared
    int unlisted = 0;       // not in Fields: copied as the type copies it
    template <class F> void Fields(F& f) {
        f("title", title);
        f("leaves", leaves);
        f("one", one);
        f("maybe", maybe);
        f("owner", owner);
    }
};

TEST(ReflectionHelper, RecordsHeldByPointerAreMadeAnew) {
    Record r;
    r.title = "Panel";
    r.leaves = {std::make_shared<Leaf>(Leaf{1}), std::make_shared<Leaf>(Leaf{2}), nullptr};
    r.one = std::make_shared<Leaf>(Leaf{3});
    r.maybe = std::make_shared<Leaf>(Leaf{4});
    r.unlisted = 9;

    Record c = ReflectionHelper::DeepCopy(r);
    EXPECT_EQ(c.title, "Panel");
    EXPECT_EQ(c.unlisted, 9);
    ASSERT_EQ(c.leaves.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        // The pointers must differ while the values agree: entry 0 holds 1 and entry 1 holds 2,
        // hence i + 1.
        EXPECT_NE(c.leaves[size_t(i)], r.leaves[size_t(i)]);
        EXPECT_EQ(c.leaves[size_t(i)]->value, i + 1);
    }
    EXPECT_EQ(c.leaves[2], nullptr) << "a none inside stays none";
    EXPECT_NE(c.one, r.one);
    ASSERT_TRUE(c.maybe.has_value());
    EXPECT_NE(*c.maybe, *r.maybe);

    c.one->value = 30;
    c.leaves[0]->value = 10;
    EXPECT_EQ(r.one->value, 3) << "changing the copy leaves the original alone";
    EXPECT_EQ(r.leaves[0]->value, 1);
}

TEST(ReflectionHelper, RuntimeObjectsAreShared) {
    testing_support::LogCapture log;
    Runtime rt;
    rt.SetBuildList({{"S", [](Scene&) {}}});
    rt.LoadSceneNow(0);
    Record r;
    r.owner = GameObject::Create("Owner");
    Record c = ReflectionHelper::DeepCopy(r);
    EXPECT_EQ(c.owner.get(), r.owner.get());
    std::vector<GameObject*> raw{r.owner.get()};
    // The copied list is a new one, but its entry points at the same object, as with the Ref.
    EXPECT_EQ(ReflectionHelper::DeepCopy(raw)[0], r.owner.get());
}

TEST(ReflectionHelper, NoneAtTheTopIsRefused) {
    std::shared_ptr<Record> none;
    try {
        ReflectionHelper::DeepCopy(none);
        FAIL() << "expected a refusal";
    } catch (const std::invalid_argument& e) {
        // The whole text is compared, so rewording the helper's message breaks this test.
        EXPECT_STREQ(e.what(), "Object cannot be null");
    }
    auto some = std::make_shared<Record>();
    some->title = "x";
    auto copy = ReflectionHelper::DeepCopy(some);
    EXPECT_NE(copy, some);
    EXPECT_EQ(copy->title, "x");
}

}  // namespace
