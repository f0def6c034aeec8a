/*
 * Checks that drawing into a texture stays in that texture. Clearing one render texture must leave
 * another as the active target, and a camera given a target must draw there instead of on the
 * screen. The camera test uses the UI fixture, which supplies the frame step that renders and the
 * screen picture compared at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/services/render/RenderTexture.h"
#include "platform/services/render/Sprite.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "ui/UiFixture.h"

using namespace platform;

namespace {

TEST(RenderTextureTest, ClearFillsTheColourAndGivesTheTargetBack) {
    auto a = RenderTexture::Create(8, 4);
    auto b = RenderTexture::Create(2, 2);
    RenderTexture::SetActive(b.get());
    // Taken before the clear, because the test only asks that the version grows, not by how much.
    const uint64_t before = a->version();
    a->Clear(Color(1, 0, 0, 1));
    EXPECT_EQ(RenderTexture::active(), b.get());
    EXPECT_GT(a->version(), before);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(a->GetPixel32(x, y), Color32(255, 0, 0, 255));
    // Unset before b is released, so the active target does not refer to a texture that is gone.
    RenderTexture::SetActive(nullptr);
    b.reset();
    EXPECT_EQ(RenderTexture::active(), nullptr);
}

class CameraTargetTest : public testing_support::UiTest {};

TEST_F(CameraTargetTest, ACameraWithATargetDrawsIntoItAndNotOnTheScreen) {
    auto target = RenderTexture::Create(64, 32);
    GameObject* camObject = GameObject::Create("Cam");
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    cam->backgroundColor = Color(0, 0, 1, 1);
    cam->targetTexture = target;
    camObject->transform()->SetPosition({0, 0, -5});
    EXPECT_EQ(cam->pixelWidth(), 64);
    // 64 / 32 = 2: the camera measures its target, not the screen.
    EXPECT_FLOAT_EQ(cam->aspect(), 2);

    // A white square in the middle of its view.
    auto tex = Texture2D::Create(4, 4);
    tex->Fill(Color32(255, 255, 255, 255));
    GameObject* g = GameObject::Create("Square");
    g->AddComponent<SpriteRenderer>()->SetSprite(Sprite::FromTexture(tex, 4));
    rt.Step();

    EXPECT_EQ(target->GetPixel32(32, 16), Color32(255, 255, 255, 255));
    EXPECT_EQ(target->GetPixel32(2, 2), Color32(0, 0, 255, 255));
    // The screen (black where nothing draws) has neither.
    auto screen = Draw();
    EXPECT_EQ(screen->GetPixel32(270, 480), Color32(0, 0, 0, 255));
}

}  // namespace
