/*
 * Feeds keyboard, mouse and finger events to a flying editor camera, a first-person camera and an
 * on-screen thumbstick, then checks positions, angles and reported values. The helpers push events
 * on the input system and the components react when the runtime steps, so a test steps between an
 * event and the check of its effect. One test draws the sky instead and compares pixels. The
 * thumbstick tests add a canvas and an event system to the same fixture and collect what the stick
 * reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/world/Camera.h"
#include "toolkit/touch/DesktopCameras.h"
#include "ui/UiFixture.h"

using namespace platform;
using namespace Kest;

namespace {

class DesktopCamerasTest : public testing_support::UiTest {
protected:
    void Key(KeyCode k, bool down) {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        e.key = k;
        input->Push(e);
    }
    void MouseTo(Vector2 at) {
        InputEvent e;
        e.kind = InputEvent::Kind::MouseMove;
        e.position = at;
        input->Push(e);
    }
    // The position travels with the event, so a press needs no mouse move before it. Button 0 is
    // the left and 1 the right; 2 unlocks the first-person camera in the test below.
    void Button(int b, bool down, Vector2 at) {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
        e.id = b;
        e.position = at;
        input->Push(e);
    }
};

TEST_F(DesktopCamerasTest, TheEditorCameraSwitchesItselfOffByDefault) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<EditorCamera>();
    rt.Step();
    EXPECT_FALSE(cam->enabled());
    // These are the inputs that make an enabled editor camera fly, so ten frames at the origin
    // show that it really is off.
    Key(KeyCode::W, true);
    Button(1, true, {10, 10});
    rt.StepFrames(10);
    EXPECT_EQ(g->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(DesktopCamerasTest, TheEditorCameraFliesWithTheRightButtonAndLooksWithAFinger) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<EditorCamera>();
    // Has to be cleared before the first step, in which the camera would otherwise switch itself
    // off.
    cam->dissableInbuild = false;
    rt.Step();
    ASSERT_TRUE(cam->enabled());
    Button(1, true, {100, 100});
    Key(KeyCode::W, true);
    rt.StepFrames(60);  // about a second at dragSpeed 5
    // Forward along its own axis: dragSpeed 5 a second, less the frames the press takes to arrive.
    EXPECT_GT(g->transform()->position().z, 4.0f);
    EXPECT_LT(g->transform()->position().z, 5.01f);
    // Key and button are let go before the finger lands, so that flying does not mix with looking.
    Key(KeyCode::W, false);
    Button(1, false, {100, 100});
    rt.Step();
    FingerDown(0, {100, 100});
    rt.Step();
    // Taken after the landing has been handled, so the difference below is due to the finger's
    // move alone.
    const float yaw = cam->yaw;
    FingerMove(0, {140, 100});
    rt.Step();
    // 40 pixels sideways x 0.25 x 2 = 20 degrees.
    EXPECT_NEAR(cam->yaw - yaw, 2 * 0.25f * 40, 1e-3f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, cam->yaw, 0.1f);
}

TEST_F(DesktopCamerasTest, TheFirstPersonCameraStartsLockedAndWalksAtItsStartHeight) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<FPSCamera>();
    // Set before the first step, which is when the camera takes up this position.
    cam->startPosition = {1, 1.6f, 2};
    rt.Step();
    EXPECT_EQ(g->transform()->position(), Vector3(1, 1.6f, 2));
    Key(KeyCode::W, true);
    rt.StepFrames(30);
    EXPECT_EQ(g->transform()->position(), Vector3(1, 1.6f, 2));  // locked
    Button(2, true, {50, 50});
    rt.Step();
    Button(2, false, {50, 50});
    // No step has run since the release, so it is the press that unlocks the camera, not the full
    // click.
    EXPECT_FALSE(cam->Locked);
    g->transform()->SetEulerAngles({-30, 0, 0});  // looking up: walking still keeps the height
    rt.StepFrames(60);
    EXPECT_FLOAT_EQ(g->transform()->position().y, 1.6f);
    // Walking started from z = 2, so this asks for more than half a unit of headway.
    EXPECT_GT(g->transform()->position().z, 2.5f);
}

TEST_F(DesktopCamerasTest, TheEditorCameraLooksWithALeftDragAsWithAFinger) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<EditorCamera>();
    cam->dissableInbuild = false;
    rt.Step();
    Button(0, true, {100, 100});
    rt.Step();
    const float yaw = cam->yaw, pitch = cam->pitch;
    MouseTo({140, 120});
    rt.Step();
    EXPECT_NEAR(cam->yaw - yaw, 2 * 0.25f * 40, 1e-3f);
    // Moving 20 pixels up lowers the pitch by 2 x 0.25 x 20 = 10 degrees; a negative angle about x
    // looks up.
    EXPECT_NEAR(cam->pitch - pitch, -2 * 0.25f * 20, 1e-3f);
    Button(0, false, {140, 120});
    rt.Step();
    MouseTo({300, 300});  // moving without a button looks nowhere
    rt.StepFrames(2);
    EXPECT_NEAR(cam->yaw - yaw, 20, 1e-3f);
}

TEST_F(DesktopCamerasTest, TheCamerasStopAtTheWallsTheyAreGiven) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<EditorCamera>();
    cam->dissableInbuild = false;
    // The callback is given a position and returns the one allowed. Here z is cut at 1, well short
    // of the 4 units and more that the same 60 frames cover without a wall.
    cam->keepInside = [](Vector3 p) { return Vector3{p.x, p.y, std::min(p.z, 1.0f)}; };
    rt.Step();
    Button(1, true, {100, 100});
    Key(KeyCode::W, true);
    rt.StepFrames(60);
    EXPECT_FLOAT_EQ(g->transform()->position().z, 1.0f);
    // The editor camera is still in the scene and shares the input with the walker, so its key and
    // button are released first.
    Key(KeyCode::W, false);
    Button(1, false, {100, 100});

    GameObject* w = GameObject::Create("Walker");
    auto* fps = w->AddComponent<FPSCamera>();
    fps->keepInside = [](Vector3 p) { return Vector3{p.x, p.y, std::min(p.z, 0.5f)}; };
    rt.Step();
    fps->Locked = false;
    Key(KeyCode::W, true);
    rt.StepFrames(60);
    EXPECT_FLOAT_EQ(w->transform()->position().z, 0.5f);
}

// Unlocked, the mouse turns it: x about the world's up, y about its own right
// axis, each smoothed over three frames and the vertical look held to +-90.
TEST_F(DesktopCamerasTest, TheFirstPersonCameraLooksWithTheMouseAndClearsToTheSky) {
    GameObject* g = GameObject::Create("Cam");
    auto* camera = g->AddComponent<Camera>();
    auto* cam = g->AddComponent<FPSCamera>();
    // Gives the mouse a known place before the first step; the moves that follow are measured from
    // it.
    MouseTo({100, 100});
    rt.Step();
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Skybox);
    MouseTo({200, 100});  // locked: the mouse turns nothing
    rt.Step();
    EXPECT_EQ(g->transform()->eulerAngles(), Vector3(0, 0, 0));
    cam->Locked = false;
    // Counts from 200, not from 100: the stretch moved while locked is not made up, and the total
    // below comes to 60 rather than 120.
    MouseTo({300, 100});
    rt.Step();
    // 100 px = 10 units; x 2 x 3, blended by a third: 20 degrees.
    EXPECT_NEAR(cam->_mouseAbsolute.x, 20, 1e-3f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, 20, 0.05f);
    rt.Step();  // the smoothing carries on for a still mouse: 20 x 2/3 more
    EXPECT_NEAR(cam->_mouseAbsolute.x, 20 + 20 * 2.0f / 3, 1e-3f);
    // The smoothed steps form a series, 20 x (1 + 2/3 + 4/9 + ...) = 20 / (1 - 2/3) = 60. After 40
    // more frames what remains is far below the tolerance.
    for (int i = 0; i < 40; ++i) rt.Step();
    const float turned = cam->_mouseAbsolute.x;
    EXPECT_NEAR(turned, 60, 0.1f);  // the whole move: 10 x 2 x 3
    EXPECT_NEAR(g->transform()->eulerAngles().y, 60, 0.1f);
    // The mouse moved up (screen y grows upwards) looks up.
    MouseTo({300, 150});
    for (int i = 0; i < 40; ++i) rt.Step();
    // 50 pixels = 5 units, x 2 x 3 = 30 degrees.
    EXPECT_NEAR(cam->_mouseAbsolute.y, 30, 0.1f);
    // The sine of 30 degrees is 0.5, less a small margin.
    EXPECT_GT(g->transform()->forward().y, 0.45f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, 60, 0.1f);
    for (int i = 0; i < 10; ++i) {
        // Runs from 250 to 1150, 1000 pixels in all. Unchecked that would add 600 degrees to the
        // 30 already there, so the limit is certain to be reached.
        MouseTo({300, 150 + 100.0f * (i + 1)});
        rt.Step();
    }
    for (int i = 0; i < 40; ++i) rt.Step();
    EXPECT_NEAR(cam->_mouseAbsolute.y, 90, 1e-3f);
}

TEST_F(DesktopCamerasTest, TheSkyIsPaleAtTheHorizonAndDeepAboveIt) {
    GameObject* g = GameObject::Create("Cam");
    auto* camera = g->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::Skybox;
    rt.Step();
    auto level = Draw();
    const int w = level->width(), h = level->height();
    // Color32 holds bytes while Color runs from 0 to 1, hence the 255. A channel may be off by
    // less than 12 of those steps.
    auto near = [](Color32 a, Color c) {
        return std::abs(a.r - c.r * 255) < 12 && std::abs(a.g - c.g * 255) < 12 && std::abs(a.b - c.b * 255) < 12;
    };
    // The camera is not tilted yet, so the middle of the picture looks along the horizon.
    EXPECT_TRUE(near(level->GetPixel32(w / 2, h / 2), camera->horizonColor));
    // Row 0 is the bottom of the picture and h - 1 the top.
    Color32 top = level->GetPixel32(w / 2, h - 1), bottom = level->GetPixel32(w / 2, 0);
    EXPECT_GT(top.b - top.r, 40);  // bluer towards the top
    EXPECT_LT(bottom.b, top.b);    // and ground below
    g->transform()->SetEulerAngles({-80, 0, 0});  // looking nearly straight up
    auto up = Draw();
    // At 80 degrees up the view direction has a height of sin 80 = 0.985; its square root, about
    // 0.992, is the share of the sky colour in the blend.
    EXPECT_TRUE(near(up->GetPixel32(w / 2, h / 2), Color::Lerp(camera->horizonColor, camera->skyColor, std::sqrt(0.985f))));
}

class ThumbstickTest : public DesktopCamerasTest {
protected:
    ThumbstickTest() {
        MakeEventSystem();
        Canvas* c = MakeCanvas();
        RectTransform* r = MakeRect("Stick", c->gameObject(), {0, 0}, {200, 200});
        knob = MakeRect("Knob", r->gameObject(), {0, 0}, {50, 50});
        stick = r->gameObject()->AddComponent<VirtualThumbstick>();
        // Knob and listener are connected before the first step, so no report can be missed.
        stick->movingBit = knob;
        stick->onDrag.AddListener([this](Vector2 v) { reported.push_back(v); });
        rt.Step();
    }
    VirtualThumbstick* stick = nullptr;
    RectTransform* knob = nullptr;
    // What onDrag sent, oldest first; back() is the stick's latest word.
    std::vector<Vector2> reported;
};

TEST_F(ThumbstickTest, AFarDragReportsLengthOneAndHoldsTheKnobAtItsRange) {
    FingerDown(0, {200, 300});
    rt.Step();
    EXPECT_TRUE(stick->hold);
    // By the formula in the small-drag test, 340 pixels come to about 13 times full deflection, so
    // the length has to be cut to 1.
    FingerMove(0, {540, 300});
    rt.Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().magnitude(), 1, 1e-4f);
    EXPECT_NEAR(reported.back().x, 1, 1e-4f);
    EXPECT_NEAR(knob->localPosition().x, 250, 1e-3f);
    EXPECT_NEAR(knob->localPosition().y, 0, 1e-3f);
    FingerUp(0, {540, 300});
    rt.Step();
    // Letting go sends a closing zero; a listener that keeps the last value would otherwise go on
    // moving.
    EXPECT_EQ(reported.back(), Vector2(0, 0));
    EXPECT_FALSE(stick->hold);
    EXPECT_FALSE(stick->touching);
}

TEST_F(ThumbstickTest, TheMouseHoldsAndDragsTheStickAsAFingerDoes) {
    Button(0, true, {200, 300});
    rt.Step();
    EXPECT_TRUE(stick->hold);
    // The mouse passes as a touch with finger id -1, which no real finger in these tests uses.
    EXPECT_EQ(stick->currentTouch.fingerId, -1);
    MouseTo({540, 300});
    rt.Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().x, 1, 1e-4f);
    EXPECT_NEAR(knob->localPosition().x, 250, 1e-3f);
    Button(0, false, {540, 300});
    rt.Step();
    EXPECT_EQ(reported.back(), Vector2(0, 0));
    EXPECT_FALSE(stick->hold);
}

TEST_F(ThumbstickTest, ASmallDragIsPartialAndASecondFingerDoesNotMoveTheStick) {
    FingerDown(0, {200, 300});
    rt.Step();
    // 10 pixels on 540 x 960: 10 / (540 * 960) * 10000 / 0.5 = 0.386 of full deflection.
    FingerMove(0, {210, 300});
    rt.Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().x, 10.0f / (540 * 960) * 10000 / 0.5f, 1e-3f);
    const size_t before = reported.size();
    const Vector3 at = stick->transform()->position();
    FingerDown(1, {400, 600});
    rt.Step();
    FingerMove(1, {450, 650});
    rt.Step();
    // Finger 0 rests during these two steps, so this also shows that a finger held still sends no
    // repeats.
    EXPECT_EQ(reported.size(), before);
    EXPECT_EQ(stick->transform()->position(), at);
    EXPECT_EQ(stick->currentTouch.fingerId, 0);
}

}  // namespace
