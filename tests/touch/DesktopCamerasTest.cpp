#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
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
    Key(KeyCode::W, true);
    Button(1, true, {10, 10});
    rt.StepFrames(10);
    EXPECT_EQ(g->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(DesktopCamerasTest, TheEditorCameraFliesWithTheRightButtonAndLooksWithAFinger) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<EditorCamera>();
    cam->dissableInbuild = false;
    rt.Step();
    ASSERT_TRUE(cam->enabled());
    Button(1, true, {100, 100});
    Key(KeyCode::W, true);
    rt.StepFrames(60);  // about a second at dragSpeed 5
    // Forward along its own axis: dragSpeed 5 a second, less the frames the press takes to arrive.
    EXPECT_GT(g->transform()->position().z, 4.0f);
    EXPECT_LT(g->transform()->position().z, 5.01f);
    Key(KeyCode::W, false);
    Button(1, false, {100, 100});
    rt.Step();
    FingerDown(0, {100, 100});
    rt.Step();
    const float yaw = cam->yaw;
    FingerMove(0, {140, 100});
    rt.Step();
    EXPECT_NEAR(cam->yaw - yaw, 2 * 0.25f * 40, 1e-3f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, cam->yaw, 0.1f);
}

TEST_F(DesktopCamerasTest, TheFirstPersonCameraStartsLockedAndWalksAtItsStartHeight) {
    GameObject* g = GameObject::Create("Cam");
    auto* cam = g->AddComponent<FPSCamera>();
    cam->startPosition = {1, 1.6f, 2};
    rt.Step();
    EXPECT_EQ(g->transform()->position(), Vector3(1, 1.6f, 2));
    Key(KeyCode::W, true);
    rt.StepFrames(30);
    EXPECT_EQ(g->transform()->position(), Vector3(1, 1.6f, 2));  // locked
    Button(2, true, {50, 50});
    rt.Step();
    Button(2, false, {50, 50});
    EXPECT_FALSE(cam->Locked);
    g->transform()->SetEulerAngles({-30, 0, 0});  // looking up: walking still keeps the height
    rt.StepFrames(60);
    EXPECT_FLOAT_EQ(g->transform()->position().y, 1.6f);
    EXPECT_GT(g->transform()->position().z, 2.5f);
}

class ThumbstickTest : public DesktopCamerasTest {
protected:
    ThumbstickTest() {
        MakeEventSystem();
        Canvas* c = MakeCanvas();
        RectTransform* r = MakeRect("Stick", c->gameObject(), {0, 0}, {200, 200});
        knob = MakeRect("Knob", r->gameObject(), {0, 0}, {50, 50});
        stick = r->gameObject()->AddComponent<VirtualThumbstick>();
        stick->movingBit = knob;
        stick->onDrag.AddListener([this](Vector2 v) { reported.push_back(v); });
        rt.Step();
    }
    VirtualThumbstick* stick = nullptr;
    RectTransform* knob = nullptr;
    std::vector<Vector2> reported;
};

TEST_F(ThumbstickTest, AFarDragReportsLengthOneAndHoldsTheKnobAtItsRange) {
    FingerDown(0, {200, 300});
    rt.Step();
    EXPECT_TRUE(stick->hold);
    FingerMove(0, {540, 300});
    rt.Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().magnitude(), 1, 1e-4f);
    EXPECT_NEAR(reported.back().x, 1, 1e-4f);
    EXPECT_NEAR(knob->localPosition().x, 250, 1e-3f);
    EXPECT_NEAR(knob->localPosition().y, 0, 1e-3f);
    FingerUp(0, {540, 300});
    rt.Step();
    EXPECT_EQ(reported.back(), Vector2(0, 0));
    EXPECT_FALSE(stick->hold);
    EXPECT_FALSE(stick->touching);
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
    EXPECT_EQ(reported.size(), before);
    EXPECT_EQ(stick->transform()->position(), at);
    EXPECT_EQ(stick->currentTouch.fingerId, 0);
}

}  // namespace
