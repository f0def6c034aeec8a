/*
 * Checks the toggle modules that drive an audio source's volume and play position and an
 * animator's state time. The modules are added to a toggle, linked so that they find their target,
 * and then run either directly through Execute or by moving the toggle. Playback and animation
 * also depend on time, so those tests step a runtime with a fixed clock of 0.1 s per frame between
 * the checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/scene/anim/AnimationClip.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/anim/AnimatorController.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Anim.h"
#include "toolkit/animation/TM_Audio.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

AnimationCurve Linear() { return AnimationCurve::Linear(0, 0, 1, 1); }

// A toggle whose child holds an audio source with a 10 s clip.
class AudioModuleTest : public RuntimeTest {
protected:
    AudioModuleTest() {
        rt.UseFixedClock(0.1);
        rt.Step();
        GameObject* speaker = GameObject::Create("Speaker", host);
        source = speaker->AddComponent<AudioSource>();
        std::vector<float> samples(1000 * 10, 0.0f);
        source->SetClip(AudioClip::Create("narration", 1000, 1, samples));
    }
    // These initialisers run before the constructor body, so the host already exists when the
    // speaker is made its child.
    GameObject* host = GameObject::Create("Panel");
    KToggle* toggle = host->AddComponent<KToggle>();
    AudioSource* source = nullptr;
};

TEST_F(AudioModuleTest, VolumeFollowsTheToggle) {
    auto* m = toggle->AddModule(std::make_unique<TM_Au_Volume>());
    m->curve = Linear();
    m->volumeOff = 0.2f;
    m->volumeOn = 1;
    EXPECT_TRUE(m->Link(toggle));
    EXPECT_EQ(m->auSrc.get(), source) << "the first source on the host or below";
    EXPECT_EQ(m->mono.get(), toggle);
    m->Execute(0.5f);
    // From 0.2 to 1 at half way: 0.2 + 0.8 * 0.5 = 0.6.
    EXPECT_NEAR(source->volume(), 0.6f, 1e-5f);
    m->enabled = false;
    m->Execute(1);
    EXPECT_NEAR(source->volume(), 0.6f, 1e-5f) << "a disabled module leaves it";
}

TEST_F(AudioModuleTest, ScrubbingPlaysFromTheMatchingPositionAndPausesWhenTheToggleRests) {
    auto* m = toggle->AddModule(std::make_unique<TM_Au_Time>());
    m->curve = Linear();
    m->timeOff = 0;
    m->timeOn = 10;
    m->autoPauseTime = 0.3f;
    m->Link(toggle);

    m->Execute(0.2f);
    EXPECT_FALSE(source->isPlaying()) << "the first call never starts playback";
    EXPECT_NEAR(source->time(), 2.0f, 1e-3f);

    toggle->progress = 0.2f;
    // The toggle covers 0.6 in 3 frames, 0.2 each. The first move happens inside this call, which
    // is why the source already stands at 4 s (progress 0.4) before any step.
    toggle->GoToNoCallbacks(0.8f, 0, 0.3f);  // moves over 3 frames
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 4.0f, 1e-3f);
    rt.StepFrames(2);
    EXPECT_NEAR(source->time(), 8.0f, 1e-2f);
    // Two frames at rest are 0.2 s, under the limit of 0.3 s; the next two bring it to 0.4 s and
    // the source pauses.
    rt.StepFrames(2);
    EXPECT_TRUE(source->isPlaying()) << "less than autoPauseTime since the last move";
    rt.StepFrames(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->state(), PlayState::Paused);
}

TEST_F(AudioModuleTest, TinyMovesDoNotStartPlayback) {
    auto* m = toggle->AddModule(std::make_unique<TM_Au_Time>());
    m->timeOn = 10;
    m->Link(toggle);
    // The first call only sets the position, so it takes later calls to test the trigger: a move
    // of 0.0005 is ignored, one of about 0.01 starts playback.
    m->Execute(0.5f);
    m->Execute(0.5005f);  // below the trigger
    EXPECT_FALSE(source->isPlaying());
    m->Execute(0.51f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioModuleTest, WithoutASourceTheModuleIsReported) {
    auto* m = toggle->AddModule(std::make_unique<TM_Au_Time>());
    // Link is not called, so the module has no source even though the speaker exists. Two calls
    // give a single error, so the report is not repeated.
    m->Execute(0.5f);
    m->Execute(0.6f);
    EXPECT_TRUE(log.Contains(LogType::Error, "TM_Au_Time on Panel has no target"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

// Moves x evenly from 0 to 10 over the given time, so x / 10 is the normalised time whatever the
// length of the clip.
std::shared_ptr<AnimationClip> Slide(float seconds) {
    auto clip = AnimationClip::Create("open");
    clip->SetLinearKeys("", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {seconds, {10, 0, 0}}});
    return clip;
}

TEST_F(AudioModuleTest, AnimatorStateIsHeldAtTheToggledNormalisedTime) {
    auto controller = AnimatorController::Create("door");
    // Idle has no clip, so movement can only come from the module putting the animator into Open.
    controller->AddState("Idle", nullptr);
    controller->AddState("Open", Slide(2));
    Animator* animator = host->AddComponent<Animator>();
    animator->SetController(controller);

    auto* m = toggle->AddModule(std::make_unique<TM_Anim_NormalizedTime>());
    m->curve = Linear();
    m->moveOff = 0;
    m->moveOn = 1;
    m->currentAnimationName = "Open";
    EXPECT_TRUE(m->Link(toggle));
    // Execute sets the state's time and the following step lets the animator apply it to the
    // transform: 0.25 of the way gives x = 2.5.
    toggle->ExecuteNoCallbacks(0.25f);
    rt.Step();
    EXPECT_NEAR(host->transform()->localPosition().x, 2.5f, 1e-3f);
    toggle->ExecuteNoCallbacks(0.75f);
    rt.Step();
    EXPECT_NEAR(host->transform()->localPosition().x, 7.5f, 1e-3f);

    m->enabled = false;
    // If the module still acted, progress 0 would pull x back to the start.
    toggle->ExecuteNoCallbacks(0);
    rt.Step();
    EXPECT_GT(host->transform()->localPosition().x, 7.5f) << "disabled: the animator plays on by itself";
}

}  // namespace
