#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

class Marker : public Component {};

// An object owned only by shared pointers, as textures and clips are.
class Asset : public Object {
public:
    const std::string& name() const override { return name_; }

private:
    std::string name_ = "asset";
};

using RefTest = RuntimeTest;

TEST_F(RefTest, AReusedSlotDoesNotBringAnOldReferenceBack) {
    // Destroy objects until one's slot is handed to a newcomer; the old
    // reference must still read as none, the new one must see the newcomer.
    Ref<GameObject> old(GameObject::Create("Old"));
    Object::DestroyImmediate(old.get());
    ASSERT_FALSE(old);
    size_t before = ObjectSlots::inUse();
    Ref<GameObject> fresh(GameObject::Create("Fresh"));
    EXPECT_EQ(ObjectSlots::inUse(), before + 1) << "the freed slot is taken again";
    EXPECT_FALSE(old) << "the old generation is gone";
    EXPECT_EQ(old.get(), nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), "Fresh");
}

TEST_F(RefTest, SlotsAreReusedSoManyShortLivesDoNotGrowTheTable) {
    size_t before = ObjectSlots::inUse();
    for (int i = 0; i < 1000; ++i) {
        Ref<GameObject> r(GameObject::Create("Brief"));
        Ref<Marker> m(r->AddComponent<Marker>());
        Object::Destroy(r.get());
        rt.Step();
        EXPECT_FALSE(r);
        EXPECT_FALSE(m);
    }
    EXPECT_EQ(ObjectSlots::inUse(), before);
}

TEST_F(RefTest, AnAssetReadsAsNoneOnceItsLastOwnerLetsGo) {
    auto asset = std::make_shared<Asset>();
    Ref<Asset> r(asset.get());
    Ref<Object> base(r);
    ASSERT_TRUE(r);
    EXPECT_EQ(base.get(), asset.get());
    asset.reset();
    EXPECT_FALSE(r);
    EXPECT_FALSE(base);
}

TEST_F(RefTest, CopiesAndConversionsFollowTheTarget) {
    GameObject* g = GameObject::Create("G");
    Marker* marker = g->AddComponent<Marker>();
    Ref<Marker> r(marker);
    Ref<Marker> copy = r;
    Ref<Component> asComponent(r);
    auto keep = marker->shared_from_this();  // the memory outlives the destruction
    EXPECT_TRUE(copy == r);
    EXPECT_EQ(asComponent.get(), static_cast<Component*>(marker));
    Object::DestroyImmediate(marker);
    EXPECT_FALSE(r);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(asComponent);
    EXPECT_TRUE(copy == nullptr);
    // A reference taken to an already destroyed target is none from the start.
    Ref<Marker> late(marker);
    EXPECT_FALSE(late);
    EXPECT_FALSE(g->IsDestroyed()) << "only the component went";
}

}  // namespace
