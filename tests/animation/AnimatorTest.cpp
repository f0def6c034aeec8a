/*
 * Drives Animator through whole frames and checks state, pose, events and root motion against
 * hand-computed times. The usual path is to build an AnimatorController from Slide clips or empty
 * states, hand it to Make, step frames of 1/60 s, then read the state info and the transform.
 * Slide's linear ramp lets a pose be read as a time: by default x is 10 times the clip fraction.
 * Children and receivers are added after Make, before the stepping that needs them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/Animator.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// Absorbs rounding from many small steps, yet is finer than one frame of a 2 s clip, which is
// 0.0083 of its length.
constexpr float kEps = 1e-3f;

// x goes 0 -> 10 over `seconds`, linearly.
std::shared_ptr<AnimationClip> Slide(const char* name, float seconds, bool loop, std::string path = "",
                                     float to = 10) {
    auto clip = AnimationClip::Create(name);
    clip->loop = loop;
    clip->SetLinearKeys(path, TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {seconds, {to, 0, 0}}});
    return clip;
}

// Keeps arrival order and repeats, so passes through a loop can be counted.
struct EventLog : Component, AnimationEventReceiver {
    std::vector<std::string> names;
    void OnAnimationEvent(const AnimationEvent& e) override { names.push_back(e.functionName); }
};

// Stands in for a component that handles root motion: it sums the deltas and leaves the transform
// alone. The Animator is looked up on its own object and used directly, so there must be one.
struct MoveLog : Component, AnimatorMoveReceiver {
    int calls = 0;
    Vector3 total;
    void OnAnimatorMove() override {
        ++calls;
        total += GetComponent<Animator>()->deltaPosition();
    }
};

class AnimatorTest : public RuntimeTest {
protected:
    Animator* Make(std::shared_ptr<AnimatorController> c, const char* name = "Figure") {
        auto* g = GameObject::Create(name);
        auto* a = g->AddComponent<Animator>();
        a->SetController(std::move(c));
        return a;
    }
    static float X(Animator* a) { return a->transform()->localPosition().x; }
};

}  // namespace

TEST_F(AnimatorTest, NormalisedTimeCountsLoopsAndPoseWraps) {
    auto c = AnimatorController::Create("c");
    c->AddState("Walk", Slide("walk", 2, true));
    Animator* a = Make(c);
    // 30 frames are 0.5 s, a quarter of the 2 s clip, hence x = 2.5. A further 120 frames add one
    // whole loop: the count goes to 1.25, while the pose uses just the fraction and is 2.5 again.
    rt.StepFrames(30);
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    EXPECT_TRUE(info.IsName("Base Layer.Walk"));
    EXPECT_NEAR(info.normalizedTime, 0.25f, kEps);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_TRUE(info.loop);
    EXPECT_NEAR(X(a), 2.5f, kEps);
    rt.StepFrames(120);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, kEps);
    EXPECT_NEAR(X(a), 2.5f, kEps);
}

TEST_F(AnimatorTest, ClipThatDoesNotLoopHoldsItsLastPose) {
    auto c = AnimatorController::Create("c");
    c->AddState("Open", Slide("open", 0.5f, false));
    Animator* a = Make(c);
    rt.StepFrames(60);
    // One second of a 0.5 s clip reads as 2: the time counts on past the end although the pose
    // stays on the last key.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f, kEps);
    EXPECT_NEAR(X(a), 10.0f, kEps);
}

TEST_F(AnimatorTest, PlayAtANormalisedTimeShowsExactlyThatTime) {
    // What a transition module does every frame: scrub a state on all layers.
    auto c = AnimatorController::Create("c");
    c->AddState("Idle", nullptr);
    c->AddState("Open", Slide("open", 2, false));
    c->AddState("Open", Slide("openArm", 2, false, "Arm", 4), 1);
    Animator* a = Make(c);
    GameObject* arm = GameObject::Create("Arm", a->gameObject());
    // The values go back as well as forward, so a scrub cannot lean on the time before it. The
    // frame after Play adds no time of its own: the pose matches t, not t plus 1/60 s.
    for (float t : {0.0f, 0.3f, 0.75f, 0.5f}) {
        a->Play("Open", -1, t);
        rt.Step();
        SCOPED_TRACE(t);
        EXPECT_NEAR(X(a), 10 * t, kEps);
        EXPECT_NEAR(arm->transform()->localPosition().x, 4 * t, kEps);
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t, kEps);
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(1).normalizedTime, t, kEps);
    }
    // Left alone it plays on from there.
    rt.StepFrames(12);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, kEps);
}

TEST_F(AnimatorTest, PlayWithoutATimeKeepsAStateThatIsPlaying) {
    auto c = AnimatorController::Create("c");
    c->AddState("Walk", Slide("walk", 2, true));
    c->AddState("Run", Slide("run", 1, true));
    Animator* a = Make(c);
    rt.StepFrames(30);
    a->Play("Walk");
    rt.StepFrames(30);
    // 60 frames in all give 1 s of 2. Had Play restarted the state, this would read about 0.25.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kEps);
    a->Play("Run");
    rt.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    // Entering a different state begins at 0, and the frame that enters it shows that start.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, kEps);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroFreezes) {
    auto c = AnimatorController::Create("c");
    c->AddParameter("Pace", AnimatorControllerParameterType::Float);
    auto& walk = c->AddState("Walk", Slide("walk", 2, true));
    walk.speedParameter = "Pace";
    Animator* a = Make(c);
    a->SetFloat("Pace", 1);
    a->speed = 2;
    rt.StepFrames(15);
    // Animator speed and the state's parameter multiply: 0.25 s at 2 x 1 is 0.5 s of the 2 s clip.
    // Further down, 1 s at 1 x 0.5 adds the same 0.25 again.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, kEps);
    a->speed = 0;
    rt.StepFrames(30);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, kEps);
    a->speed = 1;
    a->SetFloat("Pace", 0.5f);
    rt.StepFrames(60);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kEps);
}

TEST_F(AnimatorTest, TransitionsFollowParameters) {
    using M = AnimatorConditionMode;
    auto c = AnimatorController::Create("c");
    c->AddParameter("Walking", AnimatorControllerParameterType::Bool);
    c->AddParameter("ID", AnimatorControllerParameterType::Int);
    c->AddParameter("Change", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Forward", AnimatorControllerParameterType::Float);
    // The first state added is the one the layer starts in. With no clips, parameters alone cause
    // the changes here.
    for (const char* s : {"Idle", "Walk", "Wave", "Sprint"}) c->AddState(s, nullptr);
    c->AddTransition("Idle", "Walk").When("Walking");
    c->AddTransition("Walk", "Idle").When("Walking", M::IfNot);
    c->AddTransition("Walk", "Sprint").When("Forward", M::Greater, 0.8f);
    // An id picks the state, a trigger makes the change (as a state-by-id driver does).
    c->AddAnyStateTransition("Wave").When("Change").When("ID", M::Equals, 2);
    Animator* a = Make(c);
    auto is = [&](const char* s) { return a->GetCurrentAnimatorStateInfo(0).IsName(s); };
    rt.Step();
    EXPECT_TRUE(is("Idle"));
    a->SetBool("Walking", true);
    rt.Step();
    EXPECT_TRUE(is("Walk"));
    a->SetFloat("Forward", 0.5f);
    rt.Step();
    EXPECT_TRUE(is("Walk"));
    a->SetFloat("Forward", 0.9f);
    rt.Step();
    EXPECT_TRUE(is("Sprint"));

    // Chained conditions must hold together, so the trigger does not reach Wave while ID is 1. It
    // has to survive that frame, or the later change of ID could not complete the transition.
    a->SetInteger("ID", 1);
    a->SetTrigger("Change");
    rt.Step();
    EXPECT_TRUE(is("Sprint"));  // wrong id: the trigger stays set
    a->SetInteger("ID", 2);
    rt.Step();
    EXPECT_TRUE(is("Wave"));
    EXPECT_FALSE(a->GetBool("Change"));  // a trigger is used up by its transition
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheState) {
    auto c = AnimatorController::Create("c");
    c->AddState("Intro", Slide("intro", 1, false));
    c->AddState("Loop", Slide("loop", 1, true));
    auto& t = c->AddTransition("Intro", "Loop");
    t.hasExitTime = true;
    t.exitTime = 1;
    Animator* a = Make(c);
    // 59 frames are 0.983 s and 61 are 1.017 s; checking on both sides of frame 60 keeps rounding
    // at exactly 1 out of the result.
    rt.StepFrames(59);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Intro"));
    rt.StepFrames(2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Loop"));
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoses) {
    auto c = AnimatorController::Create("c");
    // Both keys hold the same x, so playback moves nothing and a change in X comes from the fade
    // weight.
    auto hold = [](const char* name, float x) {
        auto clip = AnimationClip::Create(name);
        clip->SetLinearKeys("", TransformProperty::LocalPosition, {{0, {x, 0, 0}}, {1, {x, 0, 0}}});
        clip->loop = true;
        return clip;
    };
    c->AddState("Left", hold("left", 0));
    c->AddState("Right", hold("right", 8));
    Animator* a = Make(c);
    rt.Step();
    a->CrossFade("Right", 0.5f);
    // The fade lasts 30 frames, so after 15 the weights are equal: 0 x 0.5 + 8 x 0.5 = 4. The 16
    // that follow go one frame past its end.
    rt.StepFrames(15);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Right"));
    EXPECT_NEAR(X(a), 4.0f, 0.01f);
    rt.StepFrames(16);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Right"));
    EXPECT_NEAR(X(a), 8.0f, kEps);
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingLoops) {
    auto c = AnimatorController::Create("c");
    auto clip = Slide("talk", 1, true);
    clip->AddEvent({0, "Start_Talking", 0, 0, ""});
    clip->AddEvent({0.5f, "Show_Prop", 0, 0, ""});
    c->AddState("Talk", clip);
    Animator* a = Make(c);
    auto* events = a->gameObject()->AddComponent<EventLog>();
    // Frame 29 is at 0.483 s, short of the event at 0.5; frame 31 is at 0.517 s, just past it. By
    // frame 91, at 1.517 s, the second pass has crossed both events again.
    rt.StepFrames(29);
    EXPECT_EQ(events->names, (std::vector<std::string>{"Start_Talking"}));
    rt.StepFrames(2);
    EXPECT_EQ(events->names, (std::vector<std::string>{"Start_Talking", "Show_Prop"}));
    rt.StepFrames(60);  // through the next loop
    EXPECT_EQ(events->names,
              (std::vector<std::string>{"Start_Talking", "Show_Prop", "Start_Talking", "Show_Prop"}));
    a->speed = 0;
    rt.StepFrames(60);
    EXPECT_EQ(events->names.size(), 4u);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectAlongItsFacing) {
    auto c = AnimatorController::Create("c");
    auto walk = AnimationClip::Create("walk");
    walk->loop = true;
    walk->SetLinearKeys("", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, 0, 2}}});
    c->AddState("Walk", walk);
    Animator* a = Make(c);
    a->applyRootMotion = true;
    a->transform()->SetPosition({1, 0, 0});
    a->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    rt.StepFrames(90);                            // one and a half loops: 3 units
    Vector3 p = a->transform()->position();
    // 2 units a second along local z make 3 units in 1.5 s, turned by the rotation onto world x: 1
    // + 3 = 4. The wrap to the first key must count as forward travel, or it would pull the object
    // 2 units back.
    EXPECT_NEAR(p.x, 4.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_NEAR(a->deltaPosition().x, 2.0f / 60, 1e-4);
}

TEST_F(AnimatorTest, RootMotionGoesToAReceiverWhenThereIsOne) {
    auto c = AnimatorController::Create("c");
    auto walk = AnimationClip::Create("walk");
    walk->loop = true;
    walk->SetLinearKeys("", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, 0, 2}}});
    c->AddState("Walk", walk);
    Animator* a = Make(c);
    a->applyRootMotion = true;
    auto* mover = a->gameObject()->AddComponent<MoveLog>();
    rt.StepFrames(30);
    // One call comes per frame, and 30 deltas of 2/60 add up to 1 unit.
    EXPECT_EQ(mover->calls, 30);
    EXPECT_NEAR(mover->total.z, 1.0f, 0.01f);
    EXPECT_NEAR(a->transform()->position().z, 0.0f, kEps);  // the receiver moves it, or not
}

TEST_F(AnimatorTest, DeactivationResetsUnlessStateIsKept) {
    using M = AnimatorConditionMode;
    auto c = AnimatorController::Create("c");
    c->AddParameter("Go", AnimatorControllerParameterType::Bool);
    c->AddState("Idle", nullptr);
    c->AddState("Walk", Slide("walk", 2, true));
    c->AddTransition("Idle", "Walk").When("Go", M::If);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Animator* a = Make(c);
        a->keepAnimatorStateOnDisable = keep;
        a->SetBool("Go", true);
        rt.StepFrames(10);
        a->gameObject()->SetActive(false);
        a->gameObject()->SetActive(true);
        // Read before another frame runs, so switching off and on must itself do the reset.
        // Comparing with keep covers both outcomes: false expects Walk left and Go cleared, true
        // expects both untouched.
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"), keep);
        EXPECT_EQ(a->GetBool("Go"), keep);
    }
}

TEST_F(AnimatorTest, ChildCurvesFollowTheirPathAndMissingChildrenAreSkipped) {
    auto c = AnimatorController::Create("c");
    auto clip = Slide("arm", 1, true, "Body/Arm");
    clip->SetLinearKeys("Nope", TransformProperty::LocalScale, {{0, {1, 1, 1}}, {1, {2, 2, 2}}});
    c->AddState("Wave", clip);
    Animator* a = Make(c);
    GameObject* body = GameObject::Create("Body", a->gameObject());
    GameObject* arm = GameObject::Create("Arm", body);
    rt.StepFrames(30);
    // Half of the 1 s clip puts the arm at 5; the curve for Nope finds no target and must not hold
    // this one up.
    EXPECT_NEAR(arm->transform()->localPosition().x, 5.0f, kEps);
    EXPECT_NEAR(X(a), 0.0f, kEps);
    Object::DestroyImmediate(arm);
    rt.StepFrames(3);  // the binding reads as none; nothing breaks
    GameObject* arm2 = GameObject::Create("Arm", body);
    rt.Step();
    // The new Arm did not exist when the clip began, so the path has to be looked up again once
    // the old target is gone.
    EXPECT_GT(arm2->transform()->localPosition().x, 0.0f);
}

TEST_F(AnimatorTest, UnknownParametersAndStatesAreLoggedOnce) {
    auto c = AnimatorController::Create("c");
    c->AddParameter("Flag", AnimatorControllerParameterType::Bool);
    c->AddState("Idle", nullptr);
    Animator* a = Make(c);
    a->SetBool("Nope", true);
    a->SetBool("Nope", true);
    a->SetFloat("Flag", 1);  // wrong kind
    a->Play("Missing", -1, 0.5f);
    a->Play("Missing", -1, 0.5f);
    EXPECT_FALSE(a->GetBool("Nope"));
    int nope = 0, missing = 0, kind = 0;
    for (auto& m : log.messages) {
        nope += m.message.find("'Nope' does not exist") != std::string::npos;
        missing += m.message.find("no state 'Missing'") != std::string::npos;
        kind += m.message.find("'Flag' is a bool, not a float") != std::string::npos;
    }
    EXPECT_EQ(nope, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(kind, 1);
}

TEST_F(AnimatorTest, DampedFloatApproachesItsTarget) {
    auto c = AnimatorController::Create("c");
    c->AddParameter("Forward", AnimatorControllerParameterType::Float);
    c->AddState("Idle", nullptr);
    Animator* a = Make(c);
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        // Damping advances by the delta passed here, so no frames are stepped. 30 calls of 1/60 s
        // cover 0.5 s, five times the 0.1 damp time: enough to pass 0.9, while the value must rise
        // at every call and not overshoot 1.
        a->SetFloat("Forward", 1, 0.1f, 1.0f / 60);
        EXPECT_GT(a->GetFloat("Forward"), last);
        last = a->GetFloat("Forward");
    }
    EXPECT_GT(last, 0.9f);
    EXPECT_LE(last, 1.0f);
}
