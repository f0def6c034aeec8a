/*
 * Renders a small animated scene headless and checks its pixels against the clip's own arithmetic.
 * One clip slides a one-unit square across the view while a flip book changes its colour; the test
 * steps a fixed 1/60 s clock, draws to a texture, and Find turns that texture into a position and
 * a colour. Camera scale, clip keys and shot times are tied together, so a change to one moves the
 * expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"

using namespace platform;

namespace {

std::shared_ptr<Sprite> Square(Color32 c) {
    auto t = Texture2D::Create(100, 100);
    t->Fill(c);
    t->Apply();
    return Sprite::FromTexture(t, 100);  // one world unit
}

struct Seen {
    bool any = false;
    float centreX = 0;
    Color32 colour;
};

// Where the coloured square is on a black frame, and its colour.
Seen Find(const Texture2D& frame) {
    // With no pixel above the threshold, any stays false and centreX is 0, so callers must test
    // any first.
    Seen s;
    long sum = 0, n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            Color32 p = frame.GetPixel32(x, y);
            // Black sums to 0 and a full primary to 255, so 200 parts the square from the
            // background.
            if (p.r + p.g + p.b < 200) continue;
            sum += x;
            ++n;
            s.colour = p;
        }
    if (n) {
        s.any = true;
        // The half moves from pixel indices to pixel edges: columns 20 to 29 average 24.5, and
        // their true centre is 25.
        s.centreX = static_cast<float>(sum) / static_cast<float>(n) + 0.5f;
    }
    return s;
}

}  // namespace

// A walking figure, headless: the clip moves it across the view and flips its
// picture, and the frames drawn show both.
TEST(AnimatorScreenshotTest, AClipPlaysVisiblyInAHeadlessSequence) {
    testing_support::LogCapture log;
    Runtime rt;
    rt.UseFixedClock(1.0 / 60.0);
    testing_support::TempDir shots;
    auto* render = rt.AddSubsystem(RenderSystem::CreateHeadless(std::make_unique<SceneRenderer>(), 100, 100));

    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;  // 10 pixels a unit
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->transform()->SetPosition({0, 0, -10});

    std::vector<std::shared_ptr<Sprite>> book = {Square({255, 0, 0}), Square({0, 255, 0}), Square({0, 0, 255})};
    auto clip = AnimationClip::Create("walk");
    clip->SetLinearKeys("", TransformProperty::LocalPosition, {{0, {-3, 0, 0}}, {1, {3, 0, 0}}});
    clip->SetFlipBook("", book, 3);  // a picture every third of a second
    auto controller = AnimatorController::Create("figure");
    controller->AddState("Walk", clip);

    auto* figure = GameObject::Create("Figure");
    figure->AddComponent<SpriteRenderer>()->SetSprite(book[0]);
    figure->AddComponent<Animator>()->SetController(controller);

    std::vector<Color32> colours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int shot = 0; shot < 3; ++shot) {
        int frames = shot == 0 ? 5 : 20;  // frames 5, 25, 45
        // One step is held back so that the capture request is in place before the frame it should
        // record.
        for (int i = 0; i < frames - 1; ++i) rt.Step();
        std::string file = shots.File("walk_" + std::to_string(shot) + ".png");
        render->RequestCapture(file);
        rt.Step();
        ASSERT_TRUE(Files::Exists(file)) << file;
        auto frame = render->DrawToTexture();
        ASSERT_TRUE(frame);
        Seen s = Find(*frame);
        ASSERT_TRUE(s.any) << shot;
        int frameNo = 5 + 20 * shot;
        // Frame 5 gives -2.5 units, or pixel 25; frames 25 and 45 give pixels 45 and 65. At 3
        // pictures a second they lie 0.25, 1.25 and 2.25 pictures in, well clear of a change.
        float worldX = -3 + 6 * (frameNo / 60.0f);
        SCOPED_TRACE(shot);
        EXPECT_NEAR(s.centreX, 50 + worldX * 10, 1.5f);
        EXPECT_EQ(s.colour, colours[static_cast<size_t>(shot)]);
    }
}
