/*
 * Pinches and twists a box at the world's origin with two fingers and compares scale, rotation,
 * progress and callbacks with values worked out by hand. The helpers place the fingers about the
 * box's screen point, and components read their starting state when the fingers land, so a test
 * sets scale and limits before that. Two tables run the scale limits and the rotation axes through
 * a shared body. Single tests cover switched-off components, a pinched toggle, targets that trail
 * behind, and the gesture emulated with mouse and control key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "TouchFixture.h"
#include "platform/core/Mathf.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KDTouchKToggle.h"
#include "toolkit/touch/KDTouchRotate.h"
#include "toolkit/touch/KDTouchScale.h"

using namespace platform;
using Kest::KDTouchKToggle;
using Kest::KDTouchRotate;
using Kest::KDTouchRotateMagnetic;
using Kest::KDTouchScale;
using Kest::KDTouchScaleMagnetic;
using Kest::rotationalPlane;
using Kest::Space;
using touch_test::TouchTest;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Gestures on an object at the world's origin, fingers about its screen point.
class GestureCaseTest : public TouchTest {
protected:
    // Asks for the projection of the origin, where the tests here put their box, so the fingers
    // hit it wherever the camera shows it.
    Vector2 Centre() const { return ScreenOf({0, 0, 0}); }
    // Finger 0 left of the centre, finger 1 right of it, `distance` apart.
    void Land(float distance) {
        Down(0, Centre() - Vector2(distance / 2, 0));
        Down(1, Centre() + Vector2(distance / 2, 0));
    }
    // Lifts at the positions read back from Input, so that lifting brings no further move.
    void LiftBoth() {
        Up(0, Input::GetTouch(0).position);
        Up(1, Input::GetTouch(1).position);
    }
    // Both fingers turn about the centre, every frame, by `degrees` in all.
    void Twist(float radius, float degrees, int frames) {
        // The fingers start opposite each other and stay so: after both have moved they are again
        // 2 x radius apart, and a scale on the same object ends where it began.
        Down(0, At(radius, 180));
        Down(1, At(radius, 0));
        for (int i = 1; i <= frames; ++i) {
            // A share of the whole angle, not an increment: 90 degrees in 12 frames gives 7.5, 15
            // and so on, and the last frame lands exactly on 90.
            float a = degrees * i / frames;
            MoveBoth(At(radius, 180 + a), At(radius, a));
        }
        Up(0, At(radius, 180 + degrees));
        Up(1, At(radius, degrees));
    }
    // Degrees count counter-clockwise from the right: 0 is right of the centre, 90 above it, 180
    // left.
    Vector2 At(float radius, float degrees) const {
        float r = degrees * Mathf::Deg2Rad;
        return Centre() + Vector2(std::cos(r), std::sin(r)) * radius;
    }
};

TEST_F(GestureCaseTest, TheScreenAngleCountsFromPlusXUpTo360) {
    struct Case {
        Vector2 q;
        float angle;
    };
    // Below the x axis the angle goes on past 180 instead of turning negative, so straight down is
    // 270. Two equal points have no direction and count as 0.
    const Case cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}, {{0, 0}, 0}};
    for (const Case& c : cases) EXPECT_NEAR(KDTouchRotate::Angle({0, 0}, c.q), c.angle, 1e-3f) << c.q.x << "," << c.q.y;
    EXPECT_NEAR(KDTouchRotate::Angle({5, 5}, {6, 6}), 45, 1e-3f);
}

// Spreads are distances from the landing point, not steps to be added: {25, 50, 100} ends 100
// pixels out. Progress is the position between minScale at 0 and maxScale at 1, before the easing
// curve is applied to the scale.
struct ScaleCase {
    const char* name;
    Vector3 startScale;
    Vector3 minScale, maxScale;
    std::vector<float> spreads;  // finger 1's moves outwards, pixels from where it landed
    float progress;
    float scale;  // every axis
};

// GoogleTest finds this through the argument's type and prints the name; without it a failing case
// would show as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

// The fixture already is a test, so the parameter comes in through the interface; TestWithParam
// would add a second Test base.
class ScaleTest : public GestureCaseTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTest, PinchesMoveTheScaleBetweenItsLimits) {
    const ScaleCase& c = GetParam();
    GameObject* g = Box("Picture", {0, 0, 0}, {3, 3, 3});
    // Set before the landing, which works the starting progress out of the current scale: 1.5
    // between 1 and 2 gives 0.5.
    g->transform()->SetLocalScale(c.startScale);
    auto* s = g->AddComponent<KDTouchScale>();
    s->minScale = c.minScale;
    s->maxScale = c.maxScale;
    int touched = 0, scaled = 0;
    s->onTouch.AddListener([&] { ++touched; });
    s->onScale = [&] { ++scaled; };
    Land(100);
    // Two fingers land, yet the touch is announced once, for the pair.
    EXPECT_EQ(touched, 1);
    EXPECT_FLOAT_EQ(s->distance, 100);
    // With equal limits a plain division by their difference would give no usable number here.
    EXPECT_FALSE(std::isnan(s->progress));
    // Finger 1 landed 50 pixels right of the centre and finger 0 stays put, so the distance
    // becomes 100 + spread.
    for (float spread : c.spreads) Move(1, Centre() + Vector2(50 + spread, 0));
    // Holds at the limits too: a move that can no longer change the scale still calls onScale.
    EXPECT_EQ(scaled, static_cast<int>(c.spreads.size()));
    EXPECT_NEAR(s->progress, c.progress, 1e-4f);
    ExpectNear(g->transform()->localScale(), Vector3::one() * c.scale);
}

// 100 pixels cover the whole range here. BackFromTheTop is held at 1 after 300 pixels, then goes
// back 50 from there, to 0.5. Curved starts at 0.5, reaches 0.75, and 3 x 0.75^2 - 2 x 0.75^3 =
// 0.84375. StartedAbove shows that landing does not cut the progress: from a cut value of 1, one
// pixel inwards would leave 0.99, not 1.
INSTANTIATE_TEST_SUITE_P(
    Limits, ScaleTest,
    ::testing::Values(
        ScaleCase{"Half", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {50}, 0.5f, 1.5f},
        ScaleCase{"Full", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {25, 50, 100}, 1, 2},
        ScaleCase{"PastTheTop", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {300}, 1, 2},
        // Reversing at the limit takes effect at once.
        ScaleCase{"BackFromTheTop", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {300, 250}, 0.5f, 1.5f},
        ScaleCase{"PastTheBottom", {1.5f, 1.5f, 1.5f}, {1, 1, 1}, {2, 2, 2}, {-90}, 0, 1},
        // Along the ease-in-out curve: 0.75 -> 0.84375.
        ScaleCase{"Curved", {1.5f, 1.5f, 1.5f}, {1, 1, 1}, {2, 2, 2}, {25}, 0.75f, 1.84375f},
        // Already outside the range: at the limit after the first move.
        ScaleCase{"StartedAbove", {3, 3, 3}, {1, 1, 1}, {2, 2, 2}, {-1}, 1, 2},
        ScaleCase{"StartedBelow", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {2, 2, 2}, {10}, 0, 1},
        // An empty range has no position along it: progress 0, not a division by zero.
        ScaleCase{"EmptyRange", {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {50}, 0.5f, 2}),
    [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

TEST_F(GestureCaseTest, AnEmptyRangeStartsAtProgressZero) {
    GameObject* g = Box("Picture", {0, 0, 0}, {3, 3, 3});
    auto* s = g->AddComponent<KDTouchScale>();
    s->minScale = s->maxScale = {2, 2, 2};
    // A value that landing has to overwrite; with the field left alone, a zero could simply have
    // been there before.
    s->progress = 0.7f;
    Land(100);
    EXPECT_EQ(s->progress, 0.0f);
}

TEST_F(GestureCaseTest, TheSecondGestureReadsTheScaleAgain) {
    GameObject* g = Box("Picture", {0, 0, 0}, {3, 3, 3});
    auto* s = g->AddComponent<KDTouchScale>();
    Land(100);
    Move(1, Centre() + Vector2(100, 0));
    LiftBoth();
    g->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});  // changed elsewhere
    Land(100);
    EXPECT_NEAR(s->progress, 0.5f, 1e-4f);
}

// Forward and up together pin down the whole orientation and avoid comparing Euler angles, which
// can describe one rotation in several ways.
struct TwistCase {
    const char* name;
    rotationalPlane axis;
    Space space;
    Vector3 startEuler;
    float speed;
    float degrees;  // counter-clockwise on screen
    Vector3 forward, up;  // where the object's axes point afterwards
};

void PrintTo(const TwistCase& c, std::ostream* os) { *os << c.name; }

class TwistTest : public GestureCaseTest, public ::testing::WithParamInterface<TwistCase> {};

TEST_P(TwistTest, TwoFingersTurnTheObjectAboutOneAxis) {
    const TwistCase& c = GetParam();
    GameObject* g = Box("Model", {0, 0, 0}, {3, 3, 3});
    g->transform()->SetEulerAngles(c.startEuler);
    auto* r = g->AddComponent<KDTouchRotate>();
    r->rotationAxis = c.axis;
    r->space = c.space;
    r->rotationSpeed = c.speed;
    int turns = 0;
    r->onRotate = [&] { ++turns; };
    Twist(120, c.degrees, 12);
    // 12 frames x 2 fingers = 24.
    EXPECT_EQ(turns, 24);  // once per moved finger
    ExpectNear(g->transform()->forward(), c.forward);
    ExpectNear(g->transform()->up(), c.up);
}

// Sine and cosine of 45 degrees, for the case in which 90 degrees at half speed turn the object by
// 45.
constexpr float kHalf = 0.70710678f;

// In the two tilted cases the roll of 90 has laid the object's up axis along -x. Turning about
// that axis leaves up where it is and takes forward from +z to -y. Turning about the world's y
// takes forward to -x and swings up from -x to -z.
INSTANTIATE_TEST_SUITE_P(
    Directions, TwistTest,
    ::testing::Values(
        // A counter-clockwise twist turns the object by minus the angle about Y:
        // its forward swings from +z to -x.
        TwistCase{"UpAxis", rotationalPlane::Y, Space::World, {}, 1, 90, {-1, 0, 0}, {0, 1, 0}},
        TwistCase{"UpAxisClockwise", rotationalPlane::Y, Space::World, {}, 1, -90, {1, 0, 0}, {0, 1, 0}},
        TwistCase{"UpAxisHalfSpeed", rotationalPlane::Y, Space::World, {}, 0.5f, 90, {-kHalf, 0, kHalf}, {0, 1, 0}},
        // About X by plus the angle: the forward axis dips.
        TwistCase{"RightAxis", rotationalPlane::X, Space::World, {}, 1, 90, {0, -1, 0}, {0, 0, 1}},
        // About Z by minus the angle: clockwise as the camera sees it.
        TwistCase{"ForwardAxis", rotationalPlane::Z, Space::World, {}, 1, 90, {0, 0, 1}, {1, 0, 0}},
        // A tilted object turns about its own up axis in self space, the world's otherwise.
        TwistCase{"OwnUpAxis", rotationalPlane::Y, Space::Self, {0, 0, 90}, 1, 90, {0, -1, 0}, {-1, 0, 0}},
        TwistCase{"WorldUpAxisTilted", rotationalPlane::Y, Space::World, {0, 0, 90}, 1, 90, {-1, 0, 0}, {0, 0, -1}}),
    [](const ::testing::TestParamInfo<TwistCase>& i) { return std::string(i.param.name); });

// The expected vectors above rest on this convention. If the sense of rotation ever changed, this
// would point to the cause behind the failing twist cases.
TEST_F(GestureCaseTest, TheWorldIsLeftHandedAsTheTwistTableAssumes) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
}

TEST_F(GestureCaseTest, NonInteractableScaleAndRotateIgnoreTheGesture) {
    GameObject* g = Box("Model", {0, 0, 0}, {3, 3, 3});
    auto* s = g->AddComponent<KDTouchScale>();
    auto* r = g->AddComponent<KDTouchRotate>();
    s->SetInteractable(false);
    r->SetInteractable(false);
    int events = 0;
    s->onTouch.AddListener([&] { ++events; });
    r->onTouch.AddListener([&] { ++events; });
    Twist(120, 90, 6);
    Land(100);
    Move(1, Centre() + Vector2(150, 0));
    // Not even the touch is announced, unlike the lasting effect a switched-off KDTouchKToggle has
    // in the next test.
    EXPECT_EQ(events, 0);
    ExpectNear(g->transform()->localScale(), {1, 1, 1});
    ExpectNear(g->transform()->forward(), {0, 0, 1});
}

TEST_F(GestureCaseTest, APinchOpensAndClosesAToggleAlsoWhenNotInteractable) {
    GameObject* g = Box("Drawer", {0, 0, 0}, {3, 3, 3});
    auto* toggle = g->AddComponent<KToggle>();
    auto* d = g->AddComponent<KDTouchKToggle>();
    d->tToggle = toggle;
    // Switching it off silences onTouch but does not stop the pinch from driving the toggle.
    d->SetInteractable(false);
    int touched = 0, shown = 0, hidden = 0;
    d->onTouch.AddListener([&] { ++touched; });
    toggle->onShow.AddListener([&] { ++shown; });
    toggle->onHide.AddListener([&] { ++hidden; });
    Land(100);
    EXPECT_FLOAT_EQ(d->distance, 100);
    Move(1, Centre() + Vector2(80, 0));  // +30 pixels: 0.3 of the way, without events
    // The toggle travels to its new progress over its own time; the extra 0.05 seconds let it
    // arrive.
    rt.StepSeconds(toggle->time + 0.05);
    EXPECT_NEAR(toggle->progress, 0.3f, 1e-3f);
    EXPECT_EQ(shown, 0);
    // The distance grows from 130 to 250, which adds 1.2 to the 0.3 and overshoots the end.
    Move(1, Centre() + Vector2(200, 0));  // well past 1: runs to the end and says so
    rt.StepSeconds(toggle->time + 0.05);
    EXPECT_FLOAT_EQ(toggle->progress, 1);
    EXPECT_EQ(shown, 1);
    // Finger 1 is now at the centre, 50 pixels from finger 0. That is 200 less than before, enough
    // to run past 0.
    Move(1, Centre() + Vector2(0, 0));  // pinched shut
    rt.StepSeconds(toggle->time + 0.05);
    EXPECT_FLOAT_EQ(toggle->progress, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(touched, 0);
    LiftBoth();
    d->SetInteractable(true);
    Land(100);
    EXPECT_EQ(touched, 1);
}

TEST_F(GestureCaseTest, MagneticTargetsTrailTheGestureObject) {
    GameObject* g = Box("Handle", {0, 0, 0}, {3, 3, 3});
    auto* s = g->AddComponent<KDTouchScaleMagnetic>();
    auto* r = g->AddComponent<KDTouchRotateMagnetic>();
    GameObject* shown = GameObject::Create("Shown");
    s->target = shown->transform();
    r->target = shown->transform();
    Land(100);
    // The finger moves out by 100 pixels, the full range, so the handle itself is at 2 straight
    // away.
    Move(1, Centre() + Vector2(150, 0));  // to the largest scale
    ExpectNear(g->transform()->localScale(), {2, 2, 2});
    // Read right after the move: the target has set off but must not have jumped to the end.
    float trailing = shown->transform()->localScale().x;
    EXPECT_GT(trailing, 1.0f);
    EXPECT_LT(trailing, 2.0f);
    LiftBoth();
    Twist(120, 60, 6);
    // Gives the smoothing time to settle; the comparison with the target is still looser than
    // elsewhere, 1e-2.
    rt.StepFrames(120);
    ExpectNear(shown->transform()->localScale(), {2, 2, 2}, 1e-2f);
    ExpectNear(shown->transform()->forward(), g->transform()->forward(), 1e-2f);
    // A counter-clockwise twist of 60 turns by -60 about y, which takes forward to (-0.866, 0,
    // 0.5).
    ExpectNear(g->transform()->forward(), {-std::sin(60 * Mathf::Deg2Rad), 0, std::cos(60 * Mathf::Deg2Rad)});
}

// The mouse with left control: moving up enlarges; circling turns.
TEST_F(GestureCaseTest, TheEmulatedGestureScalesWithMouseHeightAndTurnsAboutThePress) {
    GameObject* g = Box("Model", {0, 0, 0}, {3, 3, 3});
    auto* s = g->AddComponent<KDTouchScale>();
    g->AddComponent<KDTouchRotate>();
    s->scaleSpeed = 0.1f;  // 0.01 of progress per pixel of mouse height
    Vector2 press = Centre();
    MouseMoveTo(press);
    MouseDownAt(press);
    Key(KeyCode::LeftControl, true);
    // Without the emulated second finger the rest would test nothing, so the test stops here.
    ASSERT_TRUE(manager->isDoubleTouching);
    // 5 moves x 10 pixels x 0.01 = 0.5.
    for (int i = 1; i <= 5; ++i) MouseMoveTo(press + Vector2(0, 10.0f * i));
    EXPECT_NEAR(s->progress, 0.5f, 1e-4f);
    ExpectNear(g->transform()->forward(), {0, 0, 1});  // straight out from the press: no turn

    // Circling also changes the mouse's height, which would go on scaling the box while the turn
    // is measured.
    s->SetInteractable(false);
    // A quarter circle counter-clockwise about the press, 50 pixels out.
    float radius = 50;
    // Begins at 90 degrees, straight above the press and 50 pixels out, which is where the last
    // loop left the mouse, so there is no jump at the start.
    for (int i = 0; i <= 30; ++i) {
        float a = (90 + 90.0f * i / 30) * Mathf::Deg2Rad;
        MouseMoveTo(press + Vector2(std::cos(a), std::sin(a)) * radius);
    }
    // The sign is needed as well as the size: counter-clockwise on screen comes out negative about
    // the up axis.
    float turned = Vector3::SignedAngle(Vector3::forward(), g->transform()->forward(), Vector3::up());
    EXPECT_NEAR(turned, -90, 1.0f);
    Key(KeyCode::LeftControl, false);
    MouseUpAt(press);
    // Releasing key and button must leave neither the pressed finger nor the emulated one behind.
    EXPECT_TRUE(manager->managedTouches.empty());
}

}  // namespace
