/*
 * Checks how a transform combines with its parents, and what reparenting, aiming and sibling
 * changes do to it. Poses are set locally on a small tree and read back in world space, or the
 * other way round. Vectors are compared by distance, as rotations leave small rounding errors.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

class TransformTest : public RuntimeTest {};

::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    if (Vector3::Distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

TEST_F(TransformTest, WorldPoseComposesParents) {
    GameObject* p = GameObject::Create("P");
    p->transform()->SetLocalPosition({10, 0, 0});
    p->transform()->SetLocalEulerAngles({0, 90, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("C", p);
    c->transform()->SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0) and
    // moved by (10, 0, 0).
    EXPECT_TRUE(Near(c->transform()->position(), {12, 0, 0}));
    EXPECT_TRUE(Near(c->transform()->forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(c->transform()->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(p->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(p->transform()->TransformDirection({0, 0, 1}), {1, 0, 0}));
    c->transform()->SetPosition({10, 5, 0});
    // The world offset from the parent is (0, 5, 0); the yaw leaves it alone and the scale of 2
    // halves it.
    EXPECT_TRUE(Near(c->transform()->localPosition(), {0, 2.5f, 0}));
}

TEST_F(TransformTest, ReparentingKeepsOrDropsTheWorldPose) {
    GameObject* p = GameObject::Create("P");
    p->transform()->SetLocalPosition({5, 0, 0});
    p->transform()->SetLocalEulerAngles({0, 0, 90});
    GameObject* a = GameObject::Create("A");
    a->transform()->SetLocalPosition({1, 2, 3});
    a->SetParent(p, true);
    // Keeping the world pose rewrites the local one: the offset (-4, 2, 3), turned back by 90
    // degrees, is (2, 4, 3).
    EXPECT_TRUE(Near(a->transform()->position(), {1, 2, 3}));
    GameObject* b = GameObject::Create("B");
    b->transform()->SetLocalPosition({1, 0, 0});
    b->SetParent(p, false);
    EXPECT_TRUE(Near(b->transform()->localPosition(), {1, 0, 0}));
    // With the local pose kept, (1, 0, 0) turns to (0, 1, 0) and is then moved by (5, 0, 0).
    EXPECT_TRUE(Near(b->transform()->position(), {5, 1, 0}));
    a->SetParent(nullptr, true);
    EXPECT_TRUE(Near(a->transform()->position(), {1, 2, 3}));
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(TransformTest, CannotParentUnderOwnDescendant) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p);
    p->SetParent(c);
    // The refused call leaves the old parent, here none, in place; accepting it would close a
    // loop.
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "descendant"));
}

TEST_F(TransformTest, LookAtAndSiblingOrder) {
    GameObject* g = GameObject::Create("G");
    g->transform()->LookAt({0, 0, -5});
    EXPECT_TRUE(Near(g->transform()->forward(), {0, 0, -1}));
    GameObject* p = GameObject::Create("P");
    GameObject* a = GameObject::Create("A", p);
    GameObject* b = GameObject::Create("B", p);
    b->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
}

}  // namespace
