/*
 * Checks how a touch camera zooms, pans, twists and tilts over a bounded map, and when it asks for
 * the panel numbers. Each scene is built in code: loading it runs Build, which makes the map, the
 * camera and a screen that counts calls. Fingers are sent either as input events spread over
 * frames, or as direct calls to the camera where a test needs exact deltas. Targets such as
 * Target_Zoom and targetPosition can be checked at once, while the camera's own position needs
 * frames to catch up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/services/input/Input.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Physics.h"
#include "toolkit/touch/OrbitCamera.h"

namespace {

using Kest::OrbitCamera;
using Kest::OrbitCameraConstraints;
using platform::GameObject;
using platform::InputEvent;
using platform::Vector2;
using platform::Vector3;

// Notes every show or hide of the panel numbers.
class RecordingMap : public Kest::KMapScreen {
public:
    int shows = 0, hides = 0;
    void ShowPanelNumbers(bool show) override { show ? ++shows : ++hides; }
};

// A camera over a 100 x 10 map with its box at the origin's right, on the reference screen.
class OrbitCameraTest : public testing_support::RuntimeTest {
protected:
    // The old resolution is noted before it is changed. The build list only stores the function,
    // so Build runs at each load and not here, which leaves a test time to set its switches.
    OrbitCameraTest() {
        previousW = platform::Screen::width();
        previousH = platform::Screen::height();
        platform::Screen::SetResolution(1080, 1920);
        input = rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        rt.SetBuildList({{"Map", [this](platform::Scene&) { Build(); }}});
    }
    // The runtime is shut down first, while the fixture that the build function points to still
    // exists. The resolution is static and outlives the test, so it is put back for the next one.
    ~OrbitCameraTest() override {
        rt.Shutdown();
        platform::Screen::SetResolution(previousW, previousH);
    }

    void Build() {
        GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
        GameObject* m = GameObject::Create("Map");
        map = m->AddComponent<OrbitCameraConstraints>();
        auto* box = m->AddComponent<platform::BoxCollider>();
        // Centred at 50 with a width of 100, the box spans x from 0 to 100 and z from -5 to 5. The
        // pan test expects the focus to stop at exactly these edges.
        box->center = {50, 0, 0};
        box->size = {100, 0.01f, 10};
        map->collider = box;
        map->OriginPos = {10, 0, 0};
        map->zoomMinMax = {8, 30};
        map->pitchMinMax = {40, 70};
        map->minMaxSpeed = {0.3f, 1.2f};
        map->zoomSpeed = 0.05f;
        map->rotationSpeed = 1;
        map->velocitySpeed = 0.1f;
        map->CameraPlanes = {0.5f, 200};
        // A straight curve from (0, 0) to (1, 1) hands its input on unchanged, so the pitch limits
        // of 40 and 70 are met exactly at the two ends of the zoom.
        map->pitchCurve = platform::AnimationCurve::Linear(0, 0, 1, 1);
        GameObject* c = GameObject::Create("Camera");
        c->tag = "MainCamera";
        auto* cam = c->AddComponent<platform::Camera>();
        camera = c->AddComponent<OrbitCamera>();
        camera->Cam = cam;
        screen = GameObject::Create("Screen")->AddComponent<RecordingMap>();
        camera->tapestryListCanvas = screen;
        // The threshold of 15 lies between the zoom limits 8 and 30, so a move from one limit to
        // the other must cross it.
        camera->panelZoomValue = 15;
        if (withMap) camera->SetMap(map);
        // The panel fills the whole canvas, so with the interface on, a touch anywhere on the
        // screen begins over it.
        if (withUI) {
            GameObject* canvas = platform::CreateUIObject("Canvas")->gameObject();
            canvas->AddComponent<platform::Canvas>();
            canvas->AddComponent<platform::GraphicRaycaster>();
            platform::RectTransform* panel = platform::CreateUIObject("Panel", canvas);
            panel->StretchToParent();
            panel->gameObject()->AddComponent<platform::Image>();
        }
    }
    void Load() {
        ASSERT_TRUE(rt.LoadSceneNow(0));
        rt.StepFrames(1);
    }
    void Finger(InputEvent::Kind kind, int id, Vector2 at) {
        InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        input->Push(e);
    }
    // Fingers on a horizontal line through the middle of the screen.
    void Pinch(float from, float to, int frames, int fingers = 2) {
        // The fingers are spaced evenly about x 540. Two at a distance of 100 stand at 490 and
        // 590; three stand at 440, 540 and 640.
        auto at = [&](int f, float d) { return Vector2{540 + (f - (fingers - 1) * 0.5f) * d, 960}; };
        for (int f = 0; f < fingers; ++f) Finger(InputEvent::Kind::FingerDown, f, at(f, from));
        // The touches get a frame to begin before they move, so each later frame holds one step of
        // the movement.
        rt.StepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            for (int f = 0; f < fingers; ++f)
                Finger(InputEvent::Kind::FingerMove, f, at(f, from + (to - from) * float(i) / float(frames)));
            rt.StepFrames(1);
        }
        for (int f = 0; f < fingers; ++f) Finger(InputEvent::Kind::FingerUp, f, at(f, to));
        rt.StepFrames(3);
    }
    // The path is cut into equal steps, one a frame: 600 pixels in 20 frames is 30 pixels each.
    // The last step lands on b, so lifting the finger adds no movement.
    void Drag(Vector2 a, Vector2 b, int frames) {
        Finger(InputEvent::Kind::FingerDown, 0, a);
        rt.StepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            Finger(InputEvent::Kind::FingerMove, 0, a + (b - a) * (float(i) / frames));
            rt.StepFrames(1);
        }
        Finger(InputEvent::Kind::FingerUp, 0, b);
        rt.StepFrames(3);
    }
    // Makes a touch by hand for calls straight to TouchRotatezoom, past the input queue.
    static platform::Touch Moving(int id, Vector2 at, Vector2 delta) {
        platform::Touch t;
        t.fingerId = id;
        t.position = at;
        t.deltaPosition = delta;
        t.phase = platform::TouchPhase::Moved;
        return t;
    }

    // Build reads both switches, so they have to be set before Load; a later change waits for the
    // next load.
    bool withMap = true;
    bool withUI = false;
    OrbitCameraConstraints* map = nullptr;
    OrbitCamera* camera = nullptr;
    RecordingMap* screen = nullptr;
    platform::InputSystem* input = nullptr;
    int previousW = 0, previousH = 0;
};

TEST_F(OrbitCameraTest, SettingTheMapTakesOverItsValuesAndStartsAtTheFarthestZoom) {
    Load();
    EXPECT_EQ(camera->zoomMinMax, (Vector2{8, 30}));
    EXPECT_EQ(camera->Target_Zoom, 30);
    EXPECT_EQ(camera->zoomRange, 1);
    EXPECT_EQ(camera->targetRotation.x, 70);
    EXPECT_FLOAT_EQ(camera->Cam->nearClipPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera->Cam->farClipPlane, 200);
    EXPECT_EQ(camera->targetPosition, (Vector3{10, 0, 0}));
    // The bounds never catch a touch.
    EXPECT_EQ(map->gameObject()->layer, platform::kIgnoreRaycastLayer);
    // The camera circles its focus at the zoom distance, looking at it.
    rt.StepFrames(60);
    // The distance is compared with Current_Zoom and not with the limit of 30, so the check holds
    // even while the zoom is still settling.
    Vector3 toFocus = camera->LastWorldpos - camera->transform()->position();
    EXPECT_NEAR(toFocus.magnitude(), camera->Current_Zoom, 1e-3);
    EXPECT_NEAR(Vector3::Angle(toFocus, camera->transform()->forward()), 0, 0.1);
    EXPECT_NEAR(camera->transform()->eulerAngles().x, 70, 0.1);
}

TEST_F(OrbitCameraTest, WithoutAMapItSaysSoAndTakesNoTouches) {
    Load();
    // The scene was loaded with a map, so this takes a working one away. The camera must then stay
    // exactly where it was.
    camera->SetMap(nullptr);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "ERROR. NO Map"));
    EXPECT_FALSE(camera->Interactable);
    EXPECT_EQ(camera->CurrentMap.get(), nullptr);
    const Vector3 before = camera->transform()->position();
    rt.StepFrames(10);
    EXPECT_EQ(camera->transform()->position(), before);
}

TEST_F(OrbitCameraTest, PinchingBeyondTheLimitsStopsAtThemWithThePitchAtItsEnd) {
    struct Case {
        bool map;
        float from, to;
        float zoom, pitch;
    };
    // Spreading the fingers brings the camera closer.
    const Case cases[] = {{true, 100, 1000, 8, 40},
                          {true, 1000, 100, 30, 70},
                          {false, 100, 1000, 90, 35},
                          {false, 1000, 100, 600, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map ? "the map's limits" : "the camera's own limits");
        // Every case loads the scene again, because the map is attached in Build and the zoom left
        // by the last case must not carry over.
        withMap = c.map;
        Load();
        // Without a map the limits expected are 90 and 600. Starting at 300 leaves room to travel
        // either way, so reaching a limit is the work of the pinch.
        if (!c.map) camera->Target_Zoom = camera->Current_Zoom = 300;
        Pinch(c.from, c.to, 30);
        EXPECT_FLOAT_EQ(camera->Target_Zoom, c.zoom);
        EXPECT_FLOAT_EQ(camera->targetRotation.x, c.pitch);
        // zoomRange is the place between the limits: 0 at the nearest zoom and 1 at the farthest.
        EXPECT_FLOAT_EQ(camera->zoomRange, c.zoom == camera->zoomMinMax.x ? 0 : 1);
    }
}

TEST_F(OrbitCameraTest, APanStopsAtTheEdgeOfTheMap) {
    Load();
    // The map follows the finger: dragging to the right moves the focus left.
    Drag({900, 960}, {300, 960}, 20);
    EXPECT_GT(camera->targetPosition.x, 10);
    // Translated takes the way the focus moves, which is opposite to the finger: positive values
    // raise x and z here. The huge steps overshoot the box many times, so the result is the edge
    // itself, 50 + 50 = 100 in x and 10 / 2 = 5 in z.
    for (int i = 0; i < 30; ++i) camera->Translated({20000, 20000});
    EXPECT_FLOAT_EQ(camera->targetPosition.x, 100);
    EXPECT_FLOAT_EQ(camera->targetPosition.z, 5);
    for (int i = 0; i < 30; ++i) camera->Translated({-20000, -20000});
    EXPECT_FLOAT_EQ(camera->targetPosition.x, 0);
    EXPECT_FLOAT_EQ(camera->targetPosition.z, -5);
    // targetPosition is held at the edge at once, but LastWorldpos follows it over the frames and
    // needs time to arrive.
    rt.StepFrames(120);
    EXPECT_NEAR(camera->LastWorldpos.x, 0, 1e-3);
}

// After a twist the map still follows the finger: a pan moves the focus the
// same way across the screen whatever the camera's yaw.
TEST_F(OrbitCameraTest, APanAfterATwistMovesTheFocusAlongTheScreen) {
    Load();
    platform::Camera* cam = camera->Cam.get();
    ASSERT_NE(cam, nullptr);
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 45.0f}) {
        SCOPED_TRACE(yaw);
        // The middle of the map leaves room on all sides, so no pan is cut short by an edge and
        // bent off its direction.
        camera->targetPosition = {50, 0, 0};
        camera->targetRotation.y = yaw;
        rt.StepFrames(300);  // the camera turns and settles
        // DeltaAngle measures the short way round, so a yaw of 359.9 counts as 0.1 away from 0.
        ASSERT_NEAR(platform::Mathf::DeltaAngle(camera->transform()->eulerAngles().y, yaw), 0, 0.5f);
        struct Pan {
            Vector2 delta;
            float dx, dy;  // the focus's way across the screen
        };
        for (const Pan& pan : {Pan{{60, 0}, 1, 0}, Pan{{-60, 0}, -1, 0}, Pan{{0, 60}, 0, 1}}) {
            const Vector3 before = camera->targetPosition;
            camera->Translated(pan.delta);
            const Vector3 after = camera->targetPosition;
            // The focus must really have moved, since the direction is found below by dividing by
            // the length of its movement.
            ASSERT_GT(Vector3::Distance(before, after), 0.1f);
            // No frame runs between the two positions, so both are projected through the same view
            // and the difference is due to the pan alone.
            const Vector3 a = cam->WorldToScreenPoint(before), b = cam->WorldToScreenPoint(after);
            Vector2 way{b.x - a.x, b.y - a.y};
            way = way * (1.0f / way.magnitude());
            // Both directions have length 1, so the sum is the cosine of the angle between them;
            // 0.9 allows about 26 degrees.
            EXPECT_GT(way.x * pan.dx + way.y * pan.dy, 0.9f)
                << "pan " << pan.delta.ToString() << " moved the focus " << way.ToString() << " on the screen";
            camera->targetPosition = before;
        }
    }
}

TEST_F(OrbitCameraTest, AThirdFingerStopsPanAndPinch) {
    Load();
    const Vector3 at = camera->targetPosition;
    // Spreading the fingers would bring the camera closer, and it starts at the farthest zoom of
    // 30, so a pinch that got through would show as a smaller value.
    Pinch(100, 800, 20, 3);
    EXPECT_EQ(camera->Target_Zoom, 30);
    EXPECT_EQ(camera->targetPosition, at);
}

TEST_F(OrbitCameraTest, ATouchThatBeginsOverTheInterfaceNeverPansTheMap) {
    withUI = true;
    Load();
    const Vector3 at = camera->targetPosition;
    // This is the same drag that moves the focus in the pan test; only the panel under the finger
    // differs.
    Drag({900, 960}, {300, 960}, 20);
    EXPECT_EQ(camera->targetPosition, at);
    EXPECT_FALSE(camera->TouchDetected);
}

TEST_F(OrbitCameraTest, PanelNumbersShowOnceGoingInAndHideOnceComingOut) {
    Load();
    rt.StepFrames(30);
    EXPECT_EQ(screen->shows + screen->hides, 0);
    // The zoom runs from 30 past 15 down to 8 and then stays there for many frames, so a count of
    // one shows that the call comes with the crossing and is not repeated each frame.
    camera->GoTo(8.0f);
    rt.StepFrames(90);
    EXPECT_EQ(screen->shows, 1);
    EXPECT_EQ(screen->hides, 0);
    EXPECT_TRUE(camera->hasPanelShown);
    camera->GoTo(30.0f);
    rt.StepFrames(90);
    EXPECT_EQ(screen->shows, 1);
    EXPECT_EQ(screen->hides, 1);
    EXPECT_FALSE(camera->hasPanelShown);
}

TEST_F(OrbitCameraTest, TheYawStaysWithinAFullTurnAfterEveryTwist) {
    Load();
    rt.StepFrames(1);
    float last = -1;
    int rotations = 0;
    camera->OnCameraRotate.AddListener([&](float v) {
        last = v;
        ++rotations;
    });
    // Each step turns the line between the fingers by `degrees` about the screen's middle.
    const float steps[] = {170, 170, 170, -170, -170, -170, -170, 90, 179, 179};
    for (float degrees : steps) {
        const float r = 200, a0 = 30 * platform::Mathf::Deg2Rad, a1 = (30 + degrees) * platform::Mathf::Deg2Rad;
        const Vector2 c{540, 960};
        // The two fingers stay opposite each other, 400 pixels apart, so the step is a pure twist
        // without a pinch. q1 and q2 are where they stood before, and the differences become the
        // touches' deltas.
        const Vector2 p1 = c - Vector2{std::cos(a1), std::sin(a1)} * r, p2 = c + Vector2{std::cos(a1), std::sin(a1)} * r;
        const Vector2 q1 = c - Vector2{std::cos(a0), std::sin(a0)} * r, q2 = c + Vector2{std::cos(a0), std::sin(a0)} * r;
        camera->TouchRotatezoom(Moving(0, p1, p1 - q1), Moving(1, p2, p2 - q2));
        EXPECT_GE(camera->targetRotation.y, 0) << degrees;
        EXPECT_LE(camera->targetRotation.y, 360) << degrees;
        EXPECT_FLOAT_EQ(last, camera->targetRotation.y / 360) << degrees;
    }
    EXPECT_EQ(rotations, 10);
    // Still fingers turn nothing.
    platform::Touch still = Moving(0, {100, 100}, {0, 0});
    still.phase = platform::TouchPhase::Stationary;
    camera->TouchRotatezoom(still, still);
    EXPECT_EQ(rotations, 10);
}

// A plain arctangent gives -90 for a vector straight down, where 270 is wanted here, and 315 for
// (1, -1). Two equal points have no direction and must give 0.
TEST(OrbitCameraAngles, TheScreenAngleOfAVectorCountsFromTheRightAxisUpToAFullTurn) {
    struct Case {
        Vector2 q;
        float angle;
    };
    const Case cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}, {{0, 0}, 0}};
    for (const Case& c : cases) EXPECT_NEAR(OrbitCamera::ScreenAngle({0, 0}, c.q), c.angle, 1e-3) << c.q.x << "," << c.q.y;
}

}  // namespace
