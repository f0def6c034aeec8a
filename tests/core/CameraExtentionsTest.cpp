/*
 * Checks the camera helpers for visibility, view ray and orthographic bounds against a camera
 * whose view is easy to work out by hand. The fixture fixes the screen at 1000 by 500 and the half
 * height at 5, and the expected numbers in the tests follow from those values. Screen size is
 * global state, so the fixture saves it and puts it back.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/core/CameraExtentions.h"

using namespace platform;
using Kest::CameraExtentions;

namespace {

class CameraExtentionsTest : public testing_support::RuntimeTest {
protected:
    CameraExtentionsTest() {
        rt.SetBuildList({{"View", [](Scene&) {}}});
        rt.LoadSceneNow(0);
        // The old size has to be read before SetResolution overwrites it, or the destructor would
        // restore the test's own size.
        previousW = Screen::width();
        previousH = Screen::height();
        Screen::SetResolution(1000, 500);
        auto* g = GameObject::Create("Camera");
        cam = g->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;  // 10 high, 20 wide on a 2:1 screen
    }
    ~CameraExtentionsTest() override { Screen::SetResolution(previousW, previousH); }
    Camera* cam = nullptr;
    int previousW = 0, previousH = 0;
};

TEST_F(CameraExtentionsTest, CanSeeAPointStrictlyInsideThePaddedView) {
    // Padding is a fraction of the view cut from each side. A point at x 9.5 lies at 0.5 + 9.5 /
    // 20 = 0.975 of the width: inside 1, but outside 0.9 once padding is 0.1. A padding of 0.5
    // leaves nothing, so even the centre fails.
    struct Case {
        Vector3 point;
        float padding;
        bool seen;
    } cases[] = {
        {{0, 0, 10}, 0, true},     {{9.5f, 0, 10}, 0, true},   {{9.5f, 0, 10}, 0.1f, false},
        {{10, 0, 10}, 0, false},   {{0, 4.9f, 10}, 0, true},   {{0, -5.5f, 10}, 0, false},
        {{0, 0, -1}, 0, false},    {{7, 3, 2}, 0.1f, true},    {{0, 0, 10}, 0.5f, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(CameraExtentions::CanSee(*cam, c.point, c.padding), c.seen)
            << c.point.x << "," << c.point.y << "," << c.point.z << " padding " << c.padding;
}

TEST_F(CameraExtentionsTest, CanSeeARendererByItsPosition) {
    auto* g = GameObject::Create("Sprite");
    auto* r = g->AddComponent<SpriteRenderer>();
    g->transform()->SetPosition({9.5f, 0, 10});
    EXPECT_TRUE(CameraExtentions::CanSee(*cam, *r));
    EXPECT_FALSE(CameraExtentions::CanSee(*cam, *r, 0.1f));
    cam->transform()->SetPosition({0, 0, 20});
    EXPECT_FALSE(CameraExtentions::CanSee(*cam, *r)) << "behind the camera";
}

TEST_F(CameraExtentionsTest, RayAndOrthographicBoundsFollowTheCamera) {
    cam->transform()->SetPosition({1, 2, 3});
    // A yaw of 90 degrees turns the forward axis from +z to +x, hence the expected ray direction.
    cam->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Ray ray = CameraExtentions::GetRay(*cam);
    EXPECT_NEAR((ray.origin - Vector3(1, 2, 3)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR((ray.direction - Vector3(1, 0, 0)).magnitude(), 0, 1e-5f);

    Bounds b = CameraExtentions::OrthographicBounds(*cam);
    EXPECT_NEAR((b.center - Vector3(1, 2, 3)).magnitude(), 0, 1e-5f);
    // The size stays in the camera's own terms: the yaw does not swap width and depth.
    EXPECT_FLOAT_EQ(b.size().x, 20);
    EXPECT_FLOAT_EQ(b.size().y, 10);
    EXPECT_FLOAT_EQ(b.size().z, 0);

    Screen::SetResolution(1080, 1920);  // portrait: narrower than high, not zero wide
    // The expected width is 5.625; dividing the two sizes as integers would give 0.
    EXPECT_NEAR(CameraExtentions::OrthographicBounds(*cam).size().x, 10 * 1080.0f / 1920.0f, 1e-4f);
}

}  // namespace
