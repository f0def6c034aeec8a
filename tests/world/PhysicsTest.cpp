/*
 * Checks ray casts, closest points and trigger calls for 3D and 2D colliders, on plain objects and
 * on UI images. Ray and point queries are asked directly after the colliders are placed. Trigger
 * calls instead come out of rt.Step(), which compares the overlaps with those known before, so the
 * tests move or switch something, step, and then read what a TriggerLog has collected. The last
 * test compares several hundred circles with a brute-force count of their overlaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/UiFixture.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Collider2D.h"
#include "platform/scene/world/Physics.h"

using namespace platform;
using testing_support::UiTest;

namespace {

class PhysicsTest : public UiTest {};

TEST_F(PhysicsTest, RaysHitTheNearestColliderAndSkipLayerTwo) {
    auto* far = GameObject::Create("Far")->AddComponent<BoxCollider>();
    far->transform()->SetPosition({0, 0, 10});
    auto* near = GameObject::Create("Near")->AddComponent<SphereCollider>();
    near->transform()->SetPosition({0, 0, 5});
    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, near);
    // The default sphere has radius 0.5, so its near side is at 5 - 0.5 = 4.5; the unit box
    // further on starts at 9.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 2u);
    // Far was created first, so finding it second shows that the hits are ordered by distance and
    // not by creation.
    EXPECT_EQ(all[1].collider, far);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);

    near->gameObject()->layer = kIgnoreRaycastLayer;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
    // The sphere is still skipped here, and the box's face at 9.5 lies past the limit of 9.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 9.0f));  // beyond the distance
    far->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

TEST_F(PhysicsTest, TurnedAndScaledBoxesAndClosestPoints) {
    auto* box = GameObject::Create("Box")->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    box->transform()->SetPosition({5, 0, 0});
    box->transform()->SetEulerAngles({0, 45, 0});
    // Scale and size multiply: the half extents become 2, 1 and 1 along the box's own axes.
    box->transform()->SetLocalScale({2, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit));
    // Its local x axis is turned 45° and 4 long, z 2 long: the nearest face along x.
    float halfDiag = 1.0f / std::sqrt(2.0f);
    Vector3 c(5, 0, 0);
    // The corner region: check the hit is on the box's surface.
    EXPECT_NEAR((box->ClosestPoint(hit.point) - hit.point).magnitude(), 0, 1e-3f);
    // The ray meets a long face, 1 from the centre and turned 45°, so the hit is √2 before the
    // centre, at about 3.59. The bound tested is looser, about 4.29.
    EXPECT_LT(hit.distance, 5 - halfDiag);
    EXPECT_TRUE(box->Contains(c));
    EXPECT_FALSE(box->Contains({5, 3, 0}));
    Vector3 above = box->ClosestPoint({5, 10, 0});
    EXPECT_NEAR(above.y, 1, 1e-4f);
    Bounds b = box->bounds();
    EXPECT_NEAR(b.extents.x, 2 * halfDiag + halfDiag, 1e-3f);  // (2 + 1) / sqrt 2
    EXPECT_NEAR(b.extents.y, 1, 1e-4f);
}

TEST_F(PhysicsTest, RayIntersectionWithTwoDimensionalColliders) {
    auto* box = GameObject::Create("Box2D")->AddComponent<BoxCollider2D>();
    box->size = {2, 2};
    box->transform()->SetPosition({0, 0, 3});
    auto* circle = GameObject::Create("Circle")->AddComponent<CircleCollider2D>();
    circle->radius = 1;
    circle->transform()->SetPosition({0.5f, 0, 1});
    // The ray starts at z = -10 and meets the circle's plane at z = 1 after 11 units, before the
    // box's plane at z = 3 after 13.
    RaycastHit2D hit = Physics2D::GetRayIntersection(Ray({0, 0, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, circle);  // nearer along the ray
    EXPECT_NEAR(hit.distance, 11, 1e-4f);
    // This point is about 1.66 from the circle's centre, outside its radius of 1, but within the
    // box's half size of 1.
    hit = Physics2D::GetRayIntersection(Ray({-0.9f, 0.9f, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, box);
    EXPECT_FALSE(Physics2D::GetRayIntersection(Ray({5, 5, -10}, {0, 0, 1})));
    // A cast within the plane takes no account of z: the box's left side at x = -1 comes before
    // the circle's at -0.5, although the circle has the smaller z.
    RaycastHit2D along = Physics2D::Raycast({-10, 0}, {1, 0});
    ASSERT_TRUE(along);
    EXPECT_EQ(along.collider, box);
    EXPECT_NEAR(along.distance, 9, 1e-4f);
    EXPECT_NEAR(along.normal.x, -1, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}), circle);
    EXPECT_EQ(circle->ClosestPoint({5, 0}), Vector2(1.5f, 0));
}

// Records trigger calls as "enter Other" / "exit Other".
class TriggerLog : public Component, public ITriggerHandler2D, public ITriggerHandler {
public:
    void OnTriggerEnter2D(Collider2D* other) override { calls.push_back("enter " + other->gameObject()->name()); }
    void OnTriggerExit2D(Collider2D* other) override { calls.push_back("exit " + other->gameObject()->name()); }
    // The 3 in the text keeps the calls for 3D colliders apart from the 2D ones in the same log.
    void OnTriggerEnter(Collider* other) override { calls.push_back("enter3 " + other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { calls.push_back("exit3 " + other->gameObject()->name()); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(PhysicsTest, UIStickersDraggedOverABinGetTriggerCalls) {
    // Two UI objects on a screen-space canvas: world units are screen pixels.
    Canvas* canvas = MakeCanvas();
    Image* bin = MakeImage("Bin", canvas->gameObject(), {300, -600}, {200, 200});
    auto* binCollider = bin->gameObject()->AddComponent<BoxCollider2D>();
    binCollider->size = {200, 200};
    // One trigger in the pair is enough: the sticker's collider stays solid, yet both objects get
    // the calls.
    binCollider->isTrigger = true;
    auto* binLog = bin->gameObject()->AddComponent<TriggerLog>();
    Image* sticker = MakeImage("Sticker", canvas->gameObject(), {-300, 0}, {150, 150});
    auto* stickerCollider = sticker->gameObject()->AddComponent<CircleCollider2D>();
    stickerCollider->radius = 75;
    auto* stickerLog = sticker->gameObject()->AddComponent<TriggerLog>();
    rt.Step();
    EXPECT_TRUE(binLog->calls.empty());

    // Dragged in screen space onto the bin: noticed before the next frame's updates.
    sticker->transform()->SetPosition(bin->transform()->position() + Vector3(20, 0, 0));
    // Moving the transform calls nothing by itself; the overlap is found in the next step.
    EXPECT_TRUE(stickerLog->calls.empty());
    rt.Step();
    EXPECT_EQ(binLog->calls, (Calls{"enter Sticker"}));
    EXPECT_EQ(stickerLog->calls, (Calls{"enter Bin"}));
    rt.Step();
    EXPECT_EQ(binLog->calls.size(), 1u);  // no repeats while it stays

    sticker->transform()->SetPosition({10, 10, 0});
    rt.Step();
    EXPECT_EQ(binLog->calls, (Calls{"enter Sticker", "exit Sticker"}));

    // Deactivating ends an overlap with an exit; destroying ends it quietly.
    sticker->transform()->SetPosition(bin->transform()->position());
    rt.Step();
    sticker->gameObject()->SetActive(false);
    rt.Step();
    EXPECT_EQ(binLog->calls.back(), "exit Sticker");
    // Coming back on top of the bin counts as a new overlap, so a second enter is expected.
    sticker->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_EQ(binLog->calls.back(), "enter Sticker");
    size_t before = binLog->calls.size();
    Object::Destroy(sticker->gameObject());
    // Two frames are run so that an exit arriving late would also be counted.
    rt.StepFrames(2);
    EXPECT_EQ(binLog->calls.size(), before);
}

TEST_F(PhysicsTest, TwoSolidCollidersWithoutATriggerGetNoCalls) {
    auto* a = GameObject::Create("A")->AddComponent<BoxCollider2D>();
    auto* b = GameObject::Create("B")->AddComponent<BoxCollider2D>();
    auto* log = a->gameObject()->AddComponent<TriggerLog>();
    rt.Step();
    EXPECT_TRUE(log->calls.empty());
    // Both boxes sit at the origin and have overlapped from the start, so turning one into a
    // trigger is enough for an enter without any movement.
    b->isTrigger = true;
    rt.Step();
    EXPECT_EQ(log->calls, (Calls{"enter B"}));
}

TEST_F(PhysicsTest, ThreeDimensionalTriggersOverlapByShape) {
    auto* zone = GameObject::Create("Zone")->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {2, 2, 2};
    zone->transform()->SetEulerAngles({0, 45, 0});
    auto* log = zone->gameObject()->AddComponent<TriggerLog>();
    auto* ball = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    ball->radius = 0.2f;
    // Inside the turned box's bounds but outside the box itself.
    ball->transform()->SetPosition({1.2f, 0, 1.2f});
    rt.Step();
    EXPECT_TRUE(log->calls.empty());
    ball->transform()->SetPosition({1.2f, 0, 0});
    rt.Step();
    EXPECT_EQ(log->calls, (Calls{"enter3 Ball"}));
    // Switching off the collider alone ends the overlap with an exit, as moving away would.
    ball->SetEnabled(false);
    rt.Step();
    EXPECT_EQ(log->calls, (Calls{"enter3 Ball", "exit3 Ball"}));
}

// Many triggers at once, in a column (where a sweep along x alone would meet them
// all) and scattered: the calls are exactly the overlapping pairs, entered once and
// left once, whatever their layout.
TEST_F(PhysicsTest, ManyTriggersGetExactlyTheirOverlaps) {
    struct Layout {
        const char* what;
        float spreadX, spreadY;
    };
    for (const Layout& layout : {Layout{"a column", 0.5f, 200}, Layout{"a row", 200, 0.5f}, Layout{"scattered", 40, 40}}) {
        SCOPED_TRACE(layout.what);
        const int n = 300;
        std::vector<CircleCollider2D*> circles;
        std::vector<TriggerLog*> logs;
        // The seed is set anew for each layout, so every run places the same circles and a failure
        // can be repeated.
        uint32_t seed = 12345;
        // Returns a number from 0 up to, but not including, range: the top 24 bits of the seed,
        // which a float holds exactly, divided by 2^24. The unsigned seed wraps on overflow by
        // definition.
        auto next = [&seed](float range) {
            seed = seed * 1664525u + 1013904223u;
            return range * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            auto* c = GameObject::Create("C" + std::to_string(i))->AddComponent<CircleCollider2D>();
            // Every third circle is solid, so the mix includes solid pairs, which must stay
            // silent.
            c->isTrigger = i % 3 != 0;
            c->radius = 0.3f + next(0.4f);
            c->transform()->SetPosition({next(layout.spreadX), next(layout.spreadY), 0});
            circles.push_back(c);
            logs.push_back(c->gameObject()->AddComponent<TriggerLog>());
        }
        // Works out the enters circle i should have by testing it against all the others; touching
        // counts as overlapping. It reads the circles' present positions, so it only describes the
        // layout until they are moved.
        auto expected = [&](int i) {
            Calls calls;
            for (int j = 0; j < n; ++j) {
                if (j == i || (!circles[i]->isTrigger && !circles[j]->isTrigger)) continue;
                float r = circles[i]->worldRadius() + circles[j]->worldRadius();
                if ((circles[i]->worldCenter() - circles[j]->worldCenter()).sqrMagnitude() <= r * r)
                    calls.push_back("enter C" + std::to_string(j));
            }
            return calls;
        };
        // The order of calls within a step is not part of the test, so both sides are sorted
        // before comparing.
        auto sorted = [](Calls c) {
            std::sort(c.begin(), c.end());
            return c;
        };
        rt.Step();
        int pairs = 0;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(sorted(logs[i]->calls), sorted(expected(i))) << "C" << i;
            pairs += static_cast<int>(logs[i]->calls.size());
        }
        // Each overlap is counted twice here, once in each circle's log.
        EXPECT_GT(pairs, n / 4) << "the layout should make overlaps";
        rt.Step();  // nothing moved: no new calls
        for (int i = 0; i < n; ++i) EXPECT_EQ(logs[i]->calls.size(), expected(i).size());
        // Far apart, every pair ends once.
        std::vector<Calls> exits(n);
        // Built before the circles move, while expected() still sees the old overlaps. Cutting the
        // five letters of "enter" turns "enter C7" into "exit C7".
        for (int i = 0; i < n; ++i)
            for (const auto& call : expected(i)) exits[i].push_back("exit" + call.substr(5));
        // Spaced 10 apart with radii below about 0.7, no two circles can touch.
        for (int i = 0; i < n; ++i) circles[i]->transform()->SetPosition({10000.0f + 10.0f * i, 0, 0});
        rt.Step();
        for (int i = 0; i < n; ++i) {
            // Each enter should be matched by one exit, so the log has doubled and its second half
            // holds the exits.
            Calls got(logs[i]->calls.begin() + static_cast<long>(logs[i]->calls.size() / 2), logs[i]->calls.end());
            EXPECT_EQ(sorted(got), sorted(exits[i])) << "C" << i;
        }
        // Removed at once so that the next layout does not meet these circles.
        for (auto* c : circles) GameObject::DestroyImmediate(c->gameObject());
    }
}

}  // namespace
