/*
 * Checks how a camera converts between world, screen and viewport space, which bounds its frustum
 * lets through, how the main camera is picked and how renderers share materials. The camera tests
 * run on a fixture with a 540 by 960 screen and one tagged camera, and the expected pixel values
 * are worked out from that size. They also lean on engine defaults, such as a 60° vertical field
 * of view, so changing a default breaks them. The material test stands apart and starts its own
 * Runtime.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Material.h"
#include "platform/scene/world/SpriteRenderer.h"

using namespace platform;

namespace {

class CameraTest : public testing_support::RuntimeTest {
protected:
    CameraTest() {
        Screen::SetResolution(540, 960);
        GameObject* g = GameObject::Create("Camera");
        // Camera::main() finds the camera by this tag.
        g->tag = "MainCamera";
        cam = g->AddComponent<Camera>();
    }
    Camera* cam = nullptr;
};

// Compares each axis with an absolute tolerance, so one call can report up to three failures, each
// carrying the given text.
void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, PerspectiveMapsWorldScreenAndViewportBothWays) {
    cam->transform()->SetPosition({1, 2, -10});
    EXPECT_EQ(Camera::main(), cam);
    // Straight ahead lands in the middle of the screen, with its distance as z.
    ExpectNear(cam->WorldToScreenPoint({1, 2, 0}), {270, 480, 10}, 1e-3f, "centre");
    // At distance d the view is 2 d tan(30°) high.
    float halfHeight = 10 * std::tan(30 * Mathf::Deg2Rad);
    ExpectNear(cam->WorldToViewportPoint({1, 2 + halfHeight, 0}), {0.5f, 1, 10}, 1e-4f, "top edge");
    ExpectNear(cam->WorldToViewportPoint({1 - halfHeight * cam->aspect(), 2, 0}), {0, 0.5f, 10}, 1e-4f, "left edge");
    // Turning about two axes mixes the coordinates, so a swapped or dropped axis shows up in the
    // round trip.
    cam->transform()->SetEulerAngles({20, 30, 0});
    for (Vector3 p : {Vector3(3, 1, 5), Vector3(-2, 4, 8), Vector3(0, 0, 2)}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, "round trip " + p.ToString());
        Ray ray = cam->ScreenPointToRay(s);
        Vector3 toP = (p - ray.origin).normalized();
        // A dot product above 0.99999 lets the two unit vectors differ by about a quarter of a
        // degree.
        EXPECT_GT(Vector3::Dot(toP, ray.direction), 0.99999f) << "ray through " << p.ToString();
    }
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint(cam->transform()->position() - cam->transform()->forward()).z, 0);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    cam->orthographic = true;
    // The view is 9.6 units high on 960 pixels, which gives the 100 pixels per unit used below.
    cam->orthographicSize = 4.8f;
    cam->transform()->SetPosition({0, 0, -5});
    ExpectNear(cam->WorldToScreenPoint({1, 1, 0}), {270 + 100, 480 + 100, 5}, 1e-3f, "100 pixels per unit");
    Ray r = cam->ScreenPointToRay({370, 580, 0});
    ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "parallel rays");
    ExpectNear(r.origin, {1, 1, -5 + cam->nearClipPlane}, 1e-4f, "ray origin");
    // The z of a screen point is the distance ahead of the camera: 5 from z = -5 is world z = 0.
    ExpectNear(cam->ScreenToWorldPoint({370, 580, 5}), {1, 1, 0}, 1e-4f, "screen to world");
}

TEST_F(CameraTest, ViewportRectNarrowsTheScreenArea) {
    cam->rect = {0.5f, 0, 0.5f, 0.5f};
    EXPECT_EQ(cam->pixelRect(), Rect(270, 0, 270, 480));
    EXPECT_FLOAT_EQ(cam->aspect(), 270.0f / 480.0f);
    // The middle of the narrowed area is 270 + 270 / 2 = 405 across and 480 / 2 = 240 up.
    Vector3 s = cam->WorldToScreenPoint(cam->transform()->position() + Vector3(0, 0, 5));
    EXPECT_NEAR(s.x, 405, 1e-3f);
    EXPECT_NEAR(s.y, 240, 1e-3f);
}

TEST_F(CameraTest, FrustumPlanesTellWhatTheCameraSees) {
    cam->transform()->SetPosition({0, 0, -10});
    auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    struct Case {
        Bounds b;
        bool visible;
        const char* name;
    };
    // Bounds takes a centre and a full size: size 4 at x = 4 covers 2 to 6 and crosses the edge,
    // while at x = 5.5 it starts at 3.5. The edge moves outwards with depth, but only to about
    // 3.41 at the box's far side (z = 0.5).
    const Case cases[] = {
        {Bounds({0, 0, 0}, {1, 1, 1}), true, "ahead"},
        {Bounds({0, 0, -20}, {1, 1, 1}), false, "behind"},
        {Bounds({50, 0, 0}, {1, 1, 1}), false, "far right"},
        {Bounds({4, 0, 0}, {4, 1, 1}), true, "across the right edge (at x = 3.25)"},
        {Bounds({5.5f, 0, 0}, {4, 1, 1}), false, "just past the right edge"},
        {Bounds({0, 0, 2000}, {1, 1, 1}), false, "beyond the far plane"},
        {Bounds({0, 0, -9.8f}, {0.01f, 0.01f, 0.01f}), false, "before the near plane"},
    };
    for (const auto& c : cases) EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.b), c.visible) << c.name;
    // Inward normals: a point ahead is on the positive side of every plane.
    for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0, 0, 0}), 0);
    GameObject* g = GameObject::Create("Sprite");
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::FromTexture(Texture2D::Create(100, 100)));
    EXPECT_TRUE(sr->IsVisibleFrom(*cam));
    g->transform()->SetPosition({0, 0, -30});
    EXPECT_FALSE(sr->IsVisibleFrom(*cam));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    // With the tagged camera off there is no fallback to the untagged one, which is the single
    // camera still listed.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST(MaterialTest, PropertiesByNameAndIdAndPerRendererCopies) {
    testing_support::LogCapture log;
    Runtime rt;
    int id = Shader::PropertyToID("_Glow");
    EXPECT_EQ(Shader::PropertyToID("_Glow"), id);
    EXPECT_NE(Shader::PropertyToID("_Other"), id);
    EXPECT_EQ(Shader::PropertyName(id), "_Glow");
    auto shared = Material::Create("Shared");
    // Written by id here and read by name below: both lead to the same property.
    shared->SetFloat(id, 0.25f);
    shared->SetColor("_Tint", Color::red());
    EXPECT_FLOAT_EQ(shared->GetFloat("_Glow"), 0.25f);
    EXPECT_TRUE(shared->HasProperty("_Tint"));
    EXPECT_FALSE(shared->HasProperty("_Missing"));
    EXPECT_EQ(shared->GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(shared->color(), Color::white());

    auto* a = GameObject::Create("A")->AddComponent<SpriteRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<SpriteRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    a->sharedMaterial()->SetFloat(id, 0.5f);  // shows on both
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat(id), 0.5f);
    // The first call to material() copies the shared material and puts the copy in its place on
    // this renderer, so a's sharedMaterial() returns the copy too while b keeps the original.
    auto own = a->material();  // a's own copy from now on
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Shared (Instance)");
    own->SetFloat(id, 1.0f);
    EXPECT_FLOAT_EQ(shared->GetFloat(id), 0.5f);
    EXPECT_EQ(a->material(), own);  // made once
    EXPECT_EQ(a->sharedMaterial(), own);
    // Renderers without a material share the default one.
    auto* c = GameObject::Create("C")->AddComponent<SpriteRenderer>();
    EXPECT_EQ(c->sharedMaterial(), Material::Default());
}

}  // namespace
