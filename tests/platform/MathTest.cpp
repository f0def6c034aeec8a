/*
 * Checks the maths types against hand-worked numbers, known properties or a second, plain
 * implementation. Curves get the most cases: PlainCurve evaluates sorted keys by a linear scan and
 * serves as the reference that AnimationCurve must match, including for ends, duplicate times and
 * missing keys. Damping, rotations, matrices, geometry, random ranges, gradients and colours
 * follow. Rounded results are compared with a tolerance, and exact comparison is used where a
 * result must be exact. The random generator is shared state, so its test seeds it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Geometry.h"
#include "platform/core/Mathf.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"

using namespace platform;

namespace {

TEST(Math, LerpAndInverseLerpClampAndHandleEqualEnds) {
    struct Case {
        // `t` is used twice, as the parameter of Lerp and as the value given to InverseLerp. In
        // the last row Lerp gives 10 - 0.25 * 10 = 7.5, while InverseLerp asks where 0.25 lies on
        // the way from 10 to 0: (0.25 - 10) / (0 - 10) = 0.975.
        float a, b, t, lerp, inv;
    } cases[] = {
        {0, 10, 0.5f, 5, 0.05f}, {0, 10, -1, 0, 0}, {0, 10, 2, 10, 0.2f}, {10, 0, 0.25f, 7.5f, 0.975f},
    };
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.t), c.inv) << c.a << " " << c.b << " " << c.t;
    }
    // Equal ends leave no length to divide by; the result is 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 100), 0.0f);
    EXPECT_EQ(Mathf::Lerp(1, 2, 1), 2.0f) << "the end is exact";
}

TEST(Math, DefaultCurveIsSmoothStepAndHoldsItsEnds) {
    AnimationCurve c;
    // Smooth step is 3t² - 2t³, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 0.84375f);
    EXPECT_EQ(c.Evaluate(-3), 0.0f);
    EXPECT_EQ(c.Evaluate(4), 1.0f);
}

TEST(Math, CurveKeysWithTangentsCanOvershoot) {
    // The first key leaves with slope 4, which makes the curve 2s³ - 5s² + 4s. It peaks at s = 2/3
    // with about 1.037, above both keys, so Evaluate must not clamp to their values.
    AnimationCurve c({{0, 0, 0, 4}, {1, 1, 0, 0}});
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, c.Evaluate(i / 100.0f));
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f);
}

TEST(Math, CurveKeysAddedOneByOneStaySortedPastTwoKeys) {
    // Two keys sit inside the curve and more move out; both must read the same.
    AnimationCurve added(std::vector<Keyframe>{});
    EXPECT_EQ(added.Evaluate(0.3f), 0.0f) << "no keys";
    // AddKey returns the index where the key lands: with keys at 0 and 1 present, 0.5 goes in at
    // 1, and 0.75 then follows it at 2.
    EXPECT_EQ(added.AddKey(1, 1), 0);
    EXPECT_EQ(added.AddKey(0, 0), 0) << "an earlier key goes first";
    EXPECT_EQ(added.AddKey(0.5f, 1.2f), 1);
    EXPECT_EQ(added.AddKey(0.75f, 0.4f), 2);
    // Given out of order, so the constructor has to sort before the two curves can match.
    AnimationCurve built({{0.75f, 0.4f, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 1.2f, 0, 0}});
    ASSERT_EQ(added.length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(added.keys()[i].time, built.keys()[i].time);
    for (float t : {-1.0f, 0.1f, 0.5f, 0.6f, 0.9f, 2.0f}) EXPECT_EQ(added.Evaluate(t), built.Evaluate(t)) << t;
    EXPECT_FLOAT_EQ(added.Evaluate(0.5f), 1.2f);
    AnimationCurve copy = added;
    EXPECT_EQ(copy.Evaluate(0.6f), added.Evaluate(0.6f));
}

// The curve's evaluation written out plainly: find the segment by a linear
// scan, then the cubic Hermite of its two keys.
float PlainCurve(const std::vector<Keyframe>& sorted, float t) {
    if (sorted.empty()) return 0;
    // Outside the keys the end values hold. Both comparisons are false for a NaN, which therefore
    // goes on to the scan.
    if (t <= sorted.front().time) return sorted.front().value;
    if (t >= sorted.back().time) return sorted.back().value;
    // Starts at 1 so that sorted[i - 1] exists. The scan passes a key whose time equals `t`, so a
    // time on a key belongs to the segment that starts there, and a NaN passes every key.
    size_t i = 1;
    while (i < sorted.size() && !(t < sorted[i].time)) ++i;
    if (i == sorted.size()) return t;  // NaN only
    const Keyframe& a = sorted[i - 1];
    const Keyframe& b = sorted[i];
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, while `s` runs from 0 to 1 across the segment; the
    // factor `dt` converts between the two.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

TEST(Math, CurvesOfEveryShapeEvaluateAsThePlainHermiteScan) {
    struct Case {
        const char* name;
        std::vector<Keyframe> keys;  // sorted
        bool defaultCurve = false;   // made by the default constructor instead
        bool constant = false;       // holds one value whatever the input, a NaN too
    } cases[] = {
        {"default", {{0, 0, 0, 0}, {1, 1, 0, 0}}, true},
        {"default keys given", {{0, 0, 0, 0}, {1, 1, 0, 0}}},
        {"linear with slopes", {{0, 0, 2, 2}, {2, 4, 2, 2}}},
        {"overshooting", {{0, 0, 0, 4}, {1, 1, 0, 0}}},
        {"falling, shifted", {{0.25f, 1, -1, -1}, {0.75f, 0, -3, 0}}},
        {"one key", {{0.5f, 0.3f, 0, 0}}},
        {"no keys", {}, false, true},
        {"three keys", {{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}}},
        {"five keys with tangents", {{0, 0, 1, 1}, {0.2f, 0.5f, -2, 3}, {0.4f, 0.1f, 0, 0}, {0.7f, 0.9f, 1, -1}, {1, 1, 0, 0}}},
        {"two keys at one time", {{0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}}, false, true},
    };
    // Falls before, on, between and after the keys used above, including the places where the
    // segment changes.
    const float ts[] = {-1, 0, 0.05f, 0.2f, 0.25f, 1.0f / 3, 0.4f, 0.5f, 0.61f, 0.75f, 0.999f, 1, 1.5f};
    for (const Case& c : cases) {
        AnimationCurve curve = c.defaultCurve ? AnimationCurve() : AnimationCurve(c.keys);
        ASSERT_EQ(curve.length(), static_cast<int>(c.keys.size())) << c.name;
        for (float t : ts) EXPECT_FLOAT_EQ(curve.Evaluate(t), PlainCurve(c.keys, t)) << c.name << " at " << t;
        // A NaN passes every comparison with the keys; it must not read past them (the sanitizers see that).
        float atNaN = curve.Evaluate(std::nanf(""));
        // A curve without keys or without any length has no segment to carry the NaN through, so
        // those cases are left out.
        if (!c.constant) {
            EXPECT_TRUE(std::isnan(atNaN)) << c.name << ": NaN in, NaN out";
        }
    }
}

TEST(Math, CopiesShareKeysButAddingToOneLeavesTheOthersAlone) {
    AnimationCurve original({{0, 0, 0, 0}, {0.5f, 0.8f, 0, 0}, {1, 1, 0, 0}});
    AnimationCurve copy = original;
    AnimationCurve defaulted;
    AnimationCurve fromDefault = defaulted;
    // Has to part from the shared keys before it changes them, or the original would gain the new
    // key too.
    copy.AddKey(0.25f, 2);
    fromDefault.AddKey(0.5f, -1);
    EXPECT_EQ(original.length(), 3);
    // A key leaked from the copy would make this 2.
    EXPECT_FLOAT_EQ(original.Evaluate(0.25f), PlainCurve({{0, 0, 0, 0}, {0.5f, 0.8f, 0, 0}, {1, 1, 0, 0}}, 0.25f));
    EXPECT_EQ(copy.length(), 4);
    EXPECT_FLOAT_EQ(copy.Evaluate(0.25f), 2.0f);
    EXPECT_EQ(defaulted.length(), 2);
    EXPECT_FLOAT_EQ(defaulted.Evaluate(0.5f), 0.5f) << "every default curve reads one table; it must not change";
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(fromDefault.Evaluate(0.5f), -1.0f);

    // A moved-from curve is the default curve, not one without keys.
    AnimationCurve moved = std::move(copy);
    EXPECT_EQ(moved.length(), 4);
    EXPECT_FLOAT_EQ(moved.Evaluate(0.25f), 2.0f);
    EXPECT_EQ(copy.length(), 2);  // NOLINT(bugprone-use-after-move): the state after a move is the point
    EXPECT_FLOAT_EQ(copy.Evaluate(0.25f), 0.15625f);
    // A moved-from curve can be assigned to again and takes over the keys.
    copy = std::move(moved);
    EXPECT_FLOAT_EQ(copy.Evaluate(0.25f), 2.0f);
    copy = original;
    EXPECT_EQ(copy.length(), 3);
}

TEST(Math, GradientClampsItsParameter) {
    // Colour and alpha have separate key lists. Here colour rises from 0 to 1 while alpha falls
    // from 1 to 0, so each channel meets at 0.5 in the middle.
    Gradient g({{Color::black(), 0}, {Color::white(), 1}}, {{1, 0}, {0, 1}});
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(-1), Color(0, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(7), Color(1, 1, 1, 0));
}

struct DampCase {
    float from, to, smoothTime, maxSpeed;
};

class SmoothDampTest : public ::testing::TestWithParam<DampCase> {};

TEST_P(SmoothDampTest, ConvergesWithoutOvershoot) {
    auto c = GetParam();
    float v = 0, x = c.from;
    // Lets one pair of checks serve both directions. Falling from 10 to -5 gives -1, so at x = -6
    // the product (-6 + 5) * -1 = 1 is positive and counts as overshoot.
    float dir = c.to > c.from ? 1.0f : -1.0f;
    float prev = x;
    for (int i = 0; i < 600; ++i) {
        // `v` is updated by the call and must be passed back unchanged next time, since it carries
        // the motion from frame to frame.
        x = Mathf::SmoothDamp(x, c.to, v, c.smoothTime, c.maxSpeed, 1.0f / 60.0f);
        EXPECT_LE((x - c.to) * dir, 1e-5f) << "overshoot at frame " << i;
        EXPECT_GE((x - prev) * dir, -1e-6f) << "moved backwards at frame " << i;
        if (c.maxSpeed < Mathf::Infinity) {
            // The capped case allows 40 / 60, about 0.667, per frame, plus a little for rounding.
            EXPECT_LE(std::fabs(x - prev), c.maxSpeed / 60.0f + 1e-4f);
        }
        prev = x;
    }
    EXPECT_NEAR(x, c.to, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothDampTest,
                         ::testing::Values(DampCase{0, 10, 0.3f, Mathf::Infinity}, DampCase{10, -5, 0.1f, Mathf::Infinity},
                                           DampCase{0, 100, 1.0f, 40.0f}, DampCase{5, 5.001f, 0.5f, Mathf::Infinity}));

TEST(Math, SmoothDampAngleTakesTheShortWay) {
    float v = 0, a = 350;
    // The short way from 350 to 10 is 20 degrees upwards. The angle is not wrapped on the way, so
    // it settles near 370 and has to be compared through DeltaAngle.
    for (int i = 0; i < 300; ++i) a = Mathf::SmoothDampAngle(a, 10, v, 0.2f, 1.0f / 60.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10), 0, 1e-2f);
    EXPECT_GT(a, 350.0f) << "went up through 360, not down through 180";
    Vector3 vel;
    Vector3 p = Vector3::SmoothDamp({0, 0, 0}, {3, 4, 0}, vel, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    EXPECT_GT(p.x, 0);
    // Equal proportions mean that the point moves straight towards (3, 4, 0); the check before it
    // keeps the division valid.
    EXPECT_NEAR(p.y / p.x, 4.0f / 3.0f, 1e-4f);
}

TEST(Math, EulerAnglesUseZThenXThenYAndReadBackIn0To360) {
    struct Case {
        Vector3 e;
    } cases[] = {{{30, 0, 0}}, {{0, 45, 0}}, {{0, 0, 60}}, {{10, 20, 30}}, {{-20, 200, 5}}, {{80, 300, 359}}};
    for (auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.e);
        Vector3 back = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compares rotations and not angles, because different triples can describe the same one;
        // an input of -20, for example, has to come back in the 0 to 360 range.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), q), 0.05f) << c.e.ToString() << " -> " << back.ToString();
    }
    // Z first, then X, then Y: forward after pitch then yaw.
    Vector3 f = Quaternion::Euler(90, 90, 0) * Vector3::forward();
    // Pitch turns forward to straight down, and yaw about the vertical leaves that as it is. Yaw
    // first would give +x, which the pitch would not change, and y would be 0.
    EXPECT_NEAR(f.y, -1, 1e-5f);
    Vector3 r = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(r.x, 1, 1e-5f);
    Vector3 z = Quaternion::Euler(0, 90, 90) * Vector3::right();
    EXPECT_NEAR(z.y, 1, 1e-5f) << "roll is applied before yaw";
}

TEST(Math, LookRotationAndMatrices) {
    // The direction has length √2; turning forward by the result still gives a unit vector, hence
    // √0.5 for x.
    Quaternion q = Quaternion::LookRotation({1, 0, 1});
    Vector3 f = q * Vector3::forward();
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR((q * Vector3::up()).y, 1, 1e-5f);
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Vector3 p{4, -1, 0.5f};
    Vector3 back = m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p));
    EXPECT_NEAR(Vector3::Distance(back, p), 0, 1e-4f);
    Matrix4x4 proj = Matrix4x4::Perspective(60, 1, 0.3f, 100);
    // The near distance maps to -1 and the far one to 1, with depth counted along positive z.
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.3f}).z, -1, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 100}).z, 1, 1e-4f);
}

TEST(Math, PlanesRaysAndBounds) {
    Plane ground(Vector3::up(), Vector3::zero());
    auto hit = ground.Raycast(Ray({0, 10, 0}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(*hit, 10);
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, {0, 1, 0})));
    // Centre and full size, so the box reaches from -1 to 1 on each axis. The ray from x = -5
    // enters at x = -1 after 4 units, and the one at y = 3 passes above.
    Bounds b({0, 0, 0}, {2, 2, 2});
    auto d = b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(*d, 4);
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 3, 0}, {1, 0, 0})));
    // Each axis is clamped on its own: 5 to 1, 0.5 unchanged, -9 to -1.
    EXPECT_EQ(b.ClosestPoint({5, 0.5f, -9}), Vector3(1, 0.5f, -1));
}

TEST(Math, RandomIntegerRangesExcludeTheUpperBound) {
    // Makes the draws repeatable, so the check for a drawn 3 cannot fail by chance from run to
    // run.
    Random::InitState(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 6);
        sawLow |= v == 3;
        float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        // The float range may return its upper end, unlike the integer one.
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty range gives back its lower end.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(Math, ColorHex) {
    // The leading # is optional, and six or eight digits are accepted. Five digits or a letter
    // beyond F give no colour.
    EXPECT_EQ(Color::FromHex("#FF8000")->ToHexRGB(), "FF8000");
    EXPECT_EQ(Color::FromHex("11223344")->ToHexRGBA(), "11223344");
    EXPECT_FALSE(Color::FromHex("#12345"));
    EXPECT_FALSE(Color::FromHex("#GG0000"));
}

}  // namespace
