/*
 * Checks which sprite a flip-book clip shows at a given time, once in free playback on a
 * SpriteRenderer and once scrubbed on an Image in a child. Frames makes distinct sprites, and the
 * tests identify the shown one by pointer, so the vector must outlive the comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/Animator.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/world/SpriteRenderer.h"

using namespace platform;

namespace {

std::vector<std::shared_ptr<Sprite>> Frames(int n) {
    std::vector<std::shared_ptr<Sprite>> out;
    for (int i = 0; i < n; ++i) {
        auto t = Texture2D::Create(4, 4, "frame" + std::to_string(i));
        out.push_back(Sprite::FromTexture(t));
    }
    return out;
}

class FlipBookTest : public testing_support::RuntimeTest {};

}  // namespace

TEST_F(FlipBookTest, FramesFollowTheClipTime) {
    auto frames = Frames(4);
    auto clip = AnimationClip::Create("flap");
    clip->loop = true;
    clip->SetFlipBook("", frames, 10);  // 0.4 s a loop
    EXPECT_FLOAT_EQ(clip->length(), 0.4f);
    auto c = AnimatorController::Create("bird");
    c->AddState("Flap", clip);
    auto* g = GameObject::Create("Bird");
    auto* r = g->AddComponent<SpriteRenderer>();
    g->AddComponent<Animator>()->SetController(c);
    // At 60 fps each frame of the book lasts 6 frames.
    std::vector<int> shown;
    for (int i = 0; i < 30; ++i) {
        rt.Step();
        // A sprite from outside the book adds nothing, so the size check below proves one match
        // for each step.
        for (int k = 0; k < 4; ++k)
            if (r->sprite() == frames[static_cast<size_t>(k)].get()) shown.push_back(k);
    }
    ASSERT_EQ(shown.size(), 30u);
    std::vector<int> expected;
    // Starts at 1 because the first step already shows time 1/60 s: i = 5 gives picture 0, i = 6
    // gives 1, and i = 24 wraps to 0 again.
    for (int i = 1; i <= 30; ++i) expected.push_back((i * 10 / 60) % 4);
    EXPECT_EQ(shown, expected);
}

TEST_F(FlipBookTest, ScrubbingAtANormalisedTimePicksTheFrame) {
    auto frames = Frames(5);
    auto clip = AnimationClip::Create("open");
    clip->SetFlipBook("Icon", frames, 5);
    auto c = AnimatorController::Create("c");
    c->AddState("Open", clip);
    auto* root = GameObject::Create("Button");
    auto* icon = GameObject::Create("Icon", root)->AddComponent<Image>();
    auto* a = root->AddComponent<Animator>();
    a->SetController(c);
    for (float t : {0.0f, 0.25f, 0.5f, 0.99f, 1.0f}) {
        a->Play("Open", -1, t);
        rt.Step();
        // 0.99 x 5 = 4.95 gives picture 4; 1.0 gives 5, one past the end, so it is held at 4.
        size_t expect = std::min<size_t>(4, static_cast<size_t>(t * 5));
        EXPECT_EQ(icon->sprite(), frames[expect].get()) << t;
    }
}
