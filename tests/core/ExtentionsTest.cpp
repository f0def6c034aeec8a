/*
 * Covers the small toolkit helpers: looped and weighted picks, array edits that return a new
 * vector, angle and colour conversions, string trimming and operations on child objects. Most
 * tests are plain input and output checks that need no runtime. The random ones seed the shared
 * generator first, so their counts repeat from run to run, and only the child object test uses the
 * runtime fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Random.h"
#include "toolkit/core/ArrayExtention.h"
#include "toolkit/core/Extentions.h"
#include "toolkit/core/KMath.h"

using namespace platform;
using Kest::ArrayExtention;
using Kest::Extentions;
using Kest::KMath;

namespace {

TEST(KMath, GetNextLoopedWrapsAtTheLength) {
    struct Case {
        // A sum equal to the length already wraps: 3 + 2 with length 5 gives 0. With length 1 the
        // only possible result is 0.
        int val, len, inc, expected;
    } cases[] = {{4, 5, 1, 0}, {3, 5, 1, 4}, {0, 5, 2, 2}, {3, 5, 2, 0}, {0, 1, 1, 0}};
    for (auto& c : cases) EXPECT_EQ(KMath::GetNextLooped(c.val, c.len, c.inc), c.expected) << c.val << "+" << c.inc;
}

TEST(KMath, WeightedRandomFollowsTheThresholds) {
    Random::InitState(11);
    int counts[3] = {0, 0, 0};
    const int n = 20000;
    // The thresholds are cumulative, so each index is as likely as the gap below its threshold:
    // 0.2, then 0.7 - 0.2 = 0.5, then 1.0 - 0.7 = 0.3.
    for (int i = 0; i < n; ++i) ++counts[KMath::GetWeightedRandom({0.2f, 0.7f, 1.0f})];
    // For 20000 draws the standard deviation of a share is at most about 0.0035, so 0.015 leaves
    // over four of them as margin.
    EXPECT_NEAR(counts[0] / double(n), 0.2, 0.015);
    EXPECT_NEAR(counts[1] / double(n), 0.5, 0.015);
    EXPECT_NEAR(counts[2] / double(n), 0.3, 0.015);
}

TEST(KMath, ClosestPointOnEdgeClampsToTheSegment) {
    EXPECT_EQ(KMath::GetClosestPointOnEdge({5, 5, 0}, {0, 0, 0}, {10, 0, 0}), Vector3(5, 0, 0));
    EXPECT_EQ(KMath::GetClosestPointOnEdge({-5, 5, 0}, {0, 0, 0}, {10, 0, 0}), Vector3(0, 0, 0));
    // Both ends coincide here, so projecting onto the edge would divide by a zero length; the
    // shared end point is the answer.
    EXPECT_EQ(KMath::GetClosestPointOnEdge({1, 1, 1}, {2, 2, 2}, {2, 2, 2}), Vector3(2, 2, 2));
}

TEST(Arrays, RemoveOutsideTheArrayReturnsTheSameElements) {
    std::vector<int> v{1, 2, 3};
    EXPECT_EQ(ArrayExtention::Remove(v, -1), v);
    EXPECT_EQ(ArrayExtention::Remove(v, 3), v);
    EXPECT_EQ(ArrayExtention::Remove(v, 1), (std::vector<int>{1, 3}));
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3})) << "the given array is unchanged";
    EXPECT_EQ(ArrayExtention::RemoveValue(v, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(ArrayExtention::RemoveValue(v, 9), v);
}

TEST(Arrays, AddAndInject) {
    std::vector<int> none, two{1, 2};
    EXPECT_EQ(ArrayExtention::Add(none, two), two);
    EXPECT_EQ(ArrayExtention::Add(two, two), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(ArrayExtention::Add(two, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ArrayExtention::AddEmpty(two), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ArrayExtention::Inject(two, 9, 1), (std::vector<int>{1, 9, 2}));
    // Index 5 lies past the end of a two-element array, so nothing is inserted and the elements
    // come back as they were.
    EXPECT_EQ(ArrayExtention::Inject(two, 9, 5), two);
    EXPECT_EQ(ArrayExtention::IndexOf(two, 2), 1);
    EXPECT_EQ(ArrayExtention::IndexOf(two, 7), -1);
}

TEST(Arrays, SortByIsAnInnerJoinInKeyOrder) {
    struct Item {
        int key;
        char name;
    };
    std::vector<Item> items{{2, 'b'}, {1, 'a'}, {3, 'c'}, {2, 'B'}};
    // Key 2 takes both of its items in their original order, key 1 takes one, key 9 matches
    // nothing, and the item with key 3 is dropped because no key asks for it.
    auto sorted = ArrayExtention::SortBy(items, std::vector<int>{2, 1, 9}, [](const Item& i) { return i.key; });
    std::string names;
    for (auto& i : sorted) names += i.name;
    EXPECT_EQ(names, "bBa");
}

TEST(Angles, Clamp180) {
    struct Case {
        // Values above 180 lose a full turn, so 270 becomes -90, while exactly 180 keeps its sign.
        // The unsigned result is the size of the signed one.
        float value, signedResult, unsignedResult;
    } cases[] = {{270, -90, 90}, {180, 180, 180}, {90, 90, 90}, {350, -10, 10}, {-30, -30, 30}};
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(Extentions::Clamp180Signed(c.value), c.signedResult);
        EXPECT_FLOAT_EQ(Extentions::Clamp180Unsigned(c.value), c.unsignedResult);
    }
    // Only the part along the line counts: 15 / 10 = 1.5, and the sideways offset of 3 has no
    // effect.
    EXPECT_FLOAT_EQ(Extentions::InverseLerp(Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(15, 3, 0)), 1.5f)
        << "the vector form is not clamped";
}

TEST(Angles, RotationSmoothingReachesTheTargetTheShortWay) {
    // 350 to 20 degrees is 30 degrees forward across 0; the long way round
    // passes 180, which is 160 degrees from the target.
    Quaternion current = Quaternion::Euler(0, 350, 0), target = Quaternion::Euler(0, 20, 0);
    // SmoothDamp carries its speed from frame to frame in this variable, so it must outlive the
    // loop body.
    Vector3 velocity;
    float farthest = 0, last = Quaternion::Angle(current, target);
    bool closerEveryFrame = true;
    // 240 frames of 1/60 second make 4 seconds, twenty times the smoothing time, which is ample
    // for settling within 0.1 degrees.
    for (int i = 0; i < 240; ++i) {
        current = Extentions::SmoothDamp(current, target, velocity, 0.2f, Mathf::Infinity, 1 / 60.0f);
        float away = Quaternion::Angle(current, target);
        farthest = std::max(farthest, away);
        // The small allowance absorbs float rounding once the angle is almost zero.
        closerEveryFrame = closerEveryFrame && away <= last + 1e-3f;
        last = away;
    }
    EXPECT_LT(Quaternion::Angle(current, target), 0.1f);
    EXPECT_LE(farthest, 30.01f) << "it turned away from the target";
    EXPECT_TRUE(closerEveryFrame);
}

// Three items have six orders; a fair shuffle makes each about a sixth of the time.
TEST(Arrays, ShuffleMakesEveryOrderEquallyLikely) {
    Random::InitState(21);
    std::map<std::vector<int>, int> seen;
    const int rounds = 60000;
    for (int i = 0; i < rounds; ++i) {
        std::vector<int> v{0, 1, 2};
        ArrayExtention::Shuffle(v);
        ++seen[v];
    }
    // An order that never came up would have no entry in the map, so the loop below could not
    // notice it; the size check does.
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        // Each order is expected 10000 times with a standard deviation of about 91, so a margin of
        // 500 rarely trips a fair shuffle yet catches a clearly biased one.
        EXPECT_GT(count, rounds / 6 - 500) << order[0] << order[1] << order[2];
        EXPECT_LT(count, rounds / 6 + 500) << order[0] << order[1] << order[2];
    }
    std::vector<int> none, one{7};
    ArrayExtention::Shuffle(none);
    ArrayExtention::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(Texts, CutOffAndNewLines) {
    EXPECT_EQ(Extentions::CutOffBegining("aab-rest", 2), "b-rest");
    EXPECT_EQ(Extentions::CutOffBegining("xyz", 0), "xyz");
    EXPECT_EQ(Extentions::NewLineSanitize("one|two|three", '|'), "one\ntwo\nthree");
    Vector4 hsv = Extentions::GetHSV(Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(hsv.x, 0);
    EXPECT_FLOAT_EQ(hsv.y, 1);
    EXPECT_FLOAT_EQ(hsv.z, 1);
    EXPECT_FLOAT_EQ(hsv.w, 0.5f);
    // The colour channels come from the second argument and the alpha from the first.
    EXPECT_EQ(Extentions::SwapRGB(Color(0, 0, 0, 0.3f), Color(1, 1, 1, 1)), Color(1, 1, 1, 0.3f));
}

class TreeTest : public testing_support::RuntimeTest {};

TEST_F(TreeTest, ChildrenHelpers) {
    GameObject* p = GameObject::Create("P");
    GameObject::Create("A", p);
    GameObject::Create("B", p);
    Kest::TreeExtentions::EnableChildren(p, false);
    EXPECT_FALSE(p->GetChild(0)->activeSelf());
    EXPECT_FALSE(p->GetChild(1)->activeSelf());
    Kest::TreeExtentions::DestroyChildren(p);
    // The children are counted only after a frame step, so the test does not require them to
    // vanish during the call itself.
    rt.Step();
    EXPECT_EQ(p->childCount(), 0);
    GameObject* g = GameObject::Create("G");
    g->transform()->SetPosition({0, 0, 0});
    // The target's height is ignored, so pitch stays 0; equal x and z offsets give a yaw of 45
    // degrees.
    Kest::TreeExtentions::LookAtFlatXZ(g->transform(), {5, 5, 5});
    EXPECT_NEAR(g->transform()->eulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, 45, 1e-3f);
}

}  // namespace
